// The customer session of the portal.
#include "runtime/access/customer_session.h"

#include "runtime/access/password.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/shared_values.h"
#include "runtime/frame/startup.h"
#include "runtime/text/account_lists.h"
#include "runtime/text/html.h"

namespace lumora::runtime::access {
namespace {

constexpr std::string_view kSignInFirst = "对不起，请首先登录系统。";

// The account's sign-in generation, shared by the hosts; none until the
// first reset.
std::string generationName(std::string_view account) { return "CustomerSignIns." + accountKey(account); }

std::string generationOf(PageContext& ctx, std::string_view account) {
  if (!ctx.conn) openPageConnection(ctx);  // the shared values may live in the database
  return sharedValues(ctx).get(generationName(account)).value_or("");
}

}  // namespace

std::string currentCustomer(PageContext& ctx) {
  const std::string account = ctx.session.get(kCustomerKey).toText();
  if (account.empty()) return account;
  if (generationOf(ctx, account) == ctx.session.get(kCustomerSignInKey).toText()) return account;
  dropCustomer(ctx);
  return "";
}

void requireCustomer(PageContext& ctx, std::string_view toRoot) {
  if (!currentCustomer(ctx).empty()) return;
  messageBoxURL(ctx, folderDepth(toRoot), kSignInFirst, "customerhome/systemfile/login.asp", {.page = "messageboxurl.asp"});
}

void signInCustomer(PageContext& ctx, const Value& storedAccount) {
  for (std::string_view key : kStaffSessionKeys) ctx.session.remove(key);
  ctx.session.set(kCustomerKey, storedAccount.toText());
  ctx.session.set(kCustomerSignInKey, generationOf(ctx, storedAccount.toText()));
  ctx.session.renewId();
}

void dropCustomer(PageContext& ctx) {
  ctx.session.remove(kCustomerKey);
  ctx.session.remove(kCustomerSignInKey);
}

void endCustomerSessions(PageContext& ctx, std::string_view account) {
  const bool mine = sameAccount(ctx.session.get(kCustomerKey).toText(), account);
  const std::string generation = randomPassword(16);
  if (!ctx.conn) openPageConnection(ctx);
  sharedValues(ctx).set(generationName(account), generation);
  if (mine) ctx.session.set(kCustomerSignInKey, generation);
}

}  // namespace lumora::runtime::access
