// One-time link tokens kept as shared values "<kind>.<digest>" with the
// value "<expiry> <account>"; "<kind>.latest.<account>" names the digest of
// the account's newest token.
#include "runtime/access/link_tokens.h"


#include "platform/sys/random.h"
#include "platform/value/vb.h"
#include "runtime/access/password.h"
#include "runtime/frame/shared_values.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::access {
namespace {

constexpr std::size_t kTokenLength = 32;

std::string keyOf(std::string_view kind, std::string_view token) {
  return std::string(kind) + "." + sys::digestHex(token, 32);
}

// The account of a stored value that has not expired.
std::optional<std::string> liveAccount(PageContext& ctx, const std::optional<std::string>& stored) {
  if (!stored || stored->size() < 21) return std::nullopt;
  const std::optional<Date> expiry = Date::parse(stored->substr(0, 19));
  if (!expiry || *expiry < ctx.now()) return std::nullopt;
  return stored->substr(20);
}

bool isTokenShape(std::string_view token) {
  if (token.size() != kTokenLength) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

}  // namespace

std::string issueLinkToken(PageContext& ctx, std::string_view kind, std::string_view account, int seconds) {
  const std::string token = randomPassword(kTokenLength);
  const Date expiry = vb::dateAdd("s", seconds, ctx.now());
  SharedValues& values = sharedValues(ctx);
  const std::string key = keyOf(kind, token);
  values.set(key, expiry.iso() + " " + std::string(account));
  // The newest link alone works: the one it replaces goes.
  std::optional<std::string> previous;
  values.update(std::string(kind) + ".latest." + accountKey(account), [&](const std::optional<std::string>& v) {
    previous = v;
    return std::optional<std::string>(key);
  });
  if (previous && *previous != key) values.remove(*previous);
  return token;
}

std::optional<std::string> peekLinkToken(PageContext& ctx, std::string_view kind, std::string_view token) {
  if (!isTokenShape(token)) return std::nullopt;
  return liveAccount(ctx, sharedValues(ctx).get(keyOf(kind, token)));
}

std::optional<std::string> takeLinkToken(PageContext& ctx, std::string_view kind, std::string_view token) {
  if (!isTokenShape(token)) return std::nullopt;
  std::optional<std::string> stored;
  // Read and removed as one step: two posts of one token, one wins.
  sharedValues(ctx).update(keyOf(kind, token), [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    stored = v;
    return std::nullopt;
  });
  return liveAccount(ctx, stored);
}

}  // namespace lumora::runtime::access
