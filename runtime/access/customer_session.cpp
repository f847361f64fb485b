// The customer session of the portal.
#include "runtime/access/customer_session.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::runtime::access {
namespace {

constexpr std::string_view kSignInFirst = "对不起，请首先登录系统。";
// Where a customer's link from elsewhere goes on to: where the sign-in lands.
constexpr std::string_view kPortalHome = "customerhome/first.htm";

}  // namespace

// The account key alone is not enough: the session must also hold the account's current sign-in.
// If it does not, both keys are dropped, so the next call stops at the empty test.
std::string currentCustomer(PageContext& ctx) {
  const std::string account = ctx.session.get(kCustomerKey).toText();
  if (account.empty()) return account;
  if (holdsCurrentSignIn(ctx, kCustomerSignIns, account)) return account;
  dropCustomer(ctx);
  return "";
}

void requireCustomer(PageContext& ctx, std::string_view toRoot) {
  if (!currentCustomer(ctx).empty()) return;
  if (isLinkFromElsewhere(ctx)) sendOnFromSite(ctx, kPortalHome);
  messageBoxURL(ctx, folderDepth(toRoot), kSignInFirst, "customerhome/systemfile/login.asp", {.page = "messageboxurl.asp"});
}

// The staff keys go before the customer key is set, so the session never holds both kinds.
void signInCustomer(PageContext& ctx, const Value& storedAccount, std::string_view generation) {
  for (std::string_view key : kStaffSessionKeys) ctx.session.remove(key);
  ctx.session.set(kCustomerKey, storedAccount.toText());
  takeSignIn(ctx, kCustomerSignIns, generation);
  ctx.session.renewId();
}

// Account and generation go together, so no generation is left behind without its account.
void dropCustomer(PageContext& ctx) {
  ctx.session.remove(kCustomerKey);
  ctx.session.remove(kCustomerSignInKey);
}

// Other sessions are not touched here; each is turned out when currentCustomer next tests its
// sign-in.
void endCustomerSessions(PageContext& ctx, std::string_view account, OwnSession own) {
  startNewSignIn(ctx, kCustomerSignIns, account, own);
}

}  // namespace lumora::runtime::access
