// One-time login tokens kept as shared values "LoginToken.<token>" with the
// value "<expiry> <account>".
#include "runtime/access/login_token.h"

#include "platform/value/vb.h"
#include "runtime/access/password.h"
#include "runtime/frame/shared_values.h"

namespace lumora::runtime::access {
namespace {

std::string keyOf(std::string_view token) { return "LoginToken." + std::string(token); }

}  // namespace

std::string issueLoginToken(PageContext& ctx, std::string_view account) {
  const std::string token = randomPassword(32);
  const Date expiry = vb::dateAdd("s", kLoginTokenSeconds, ctx.now());
  sharedValues(ctx).set(keyOf(token), expiry.iso() + " " + std::string(account));
  return token;
}

std::optional<std::string> takeLoginToken(PageContext& ctx, std::string_view token) {
  if (token.size() != 32) return std::nullopt;
  std::optional<std::string> stored;
  // Read and removed as one step: two posts of one token log in once.
  sharedValues(ctx).update(keyOf(token), [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    stored = v;
    return std::nullopt;
  });
  if (!stored || stored->size() < 20) return std::nullopt;
  const std::optional<Date> expiry = Date::parse(stored->substr(0, 19));
  if (!expiry || *expiry < ctx.now()) return std::nullopt;
  return stored->substr(20);
}

}  // namespace lumora::runtime::access
