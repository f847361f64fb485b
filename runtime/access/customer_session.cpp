// The customer session of the portal.
#include "runtime/access/customer_session.h"

#include "runtime/text/html.h"

namespace lumora::runtime::inline access {
namespace {

constexpr std::string_view kSignInFirst = "对不起，请首先登录系统。";

}  // namespace

std::string currentCustomer(PageContext& ctx) { return ctx.session.get(kCustomerKey).toText(); }

void requireCustomer(PageContext& ctx, std::string_view toRoot) {
  if (!currentCustomer(ctx).empty()) return;
  ctx.response.redirect(std::string(toRoot) + "messageboxurl.asp?msg=" + url::param(kSignInFirst) +
                        "&url=customerhome/systemfile/login.asp");
}

void signInCustomer(PageContext& ctx, const Value& storedAccount) {
  for (std::string_view key : kStaffSessionKeys) ctx.session.remove(key);
  ctx.session.set(kCustomerKey, storedAccount.toText());
  ctx.session.renewId();
}

void dropCustomer(PageContext& ctx) { ctx.session.remove(kCustomerKey); }

}  // namespace lumora::runtime::inline access
