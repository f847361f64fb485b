// Sign-in generations in the shared values.
#include "runtime/frame/sign_ins.h"

#include "platform/sys/random.h"
#include "runtime/frame/shared_values.h"
#include "runtime/frame/startup.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::frame {
namespace {

std::string valueName(const SignInKind& kind, std::string_view account) {
  return std::string(kind.valuePrefix) + accountKey(account);
}

// Random, so a generation never comes back, not even after the values of
// a host that kept them in memory are gone.
std::string freshGeneration() { return sys::randomHex(12); }

}  // namespace

std::string currentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account) {
  if (!ctx.conn) openPageConnection(ctx);
  return sharedValues(ctx).get(valueName(kind, account)).value_or("");
}

bool holdsCurrentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account) {
  return currentSignIn(ctx, kind, account) == ctx.session.get(kind.sessionKey).toText();
}

void takeCurrentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account) {
  ctx.session.set(kind.sessionKey, currentSignIn(ctx, kind, account));
}

void startNewSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account) {
  const std::string generation = freshGeneration();
  if (!ctx.conn) openPageConnection(ctx);
  sharedValues(ctx).set(valueName(kind, account), generation);
  if (sameAccount(ctx.session.get(kind.accountKey).toText(), account)) ctx.session.set(kind.sessionKey, generation);
}

}  // namespace lumora::runtime::frame
