// Failed-login counts as shared values "<count> <time of the last
// failure>", one per account and address and one per address. A count is
// read halved once for every quiet period since its last failure, so the
// values need no sweeping to forget.
#include "runtime/access/login_throttle.h"

#include <algorithm>
#include <string>

#include "platform/value/vb.h"
#include "runtime/frame/shared_values.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::access {
namespace {

struct Failures {
  long long count = 0;
  Date last;
};

std::string prefixOf(LoginKind kind) { return kind == LoginKind::Staff ? "LoginFailures." : "LoginFailures.customer."; }

std::string addressKey(LoginKind kind, std::string_view address) {
  return prefixOf(kind) + "address " + std::string(address);
}

std::string pairKey(LoginKind kind, std::string_view account, std::string_view address) {
  return prefixOf(kind) + "pair " + std::string(address) + " " + accountKey(account);
}

Failures parse(const std::optional<std::string>& v) {
  if (!v) return {};
  const std::string& t = *v;
  const auto blank = t.find(' ');
  if (blank == std::string::npos) return {};
  const std::optional<Date> last = Date::parse(t.substr(blank + 1));
  if (!last) return {};
  try {
    return {std::stoll(t.substr(0, blank)), *last};
  } catch (const std::exception&) {
    return {};
  }
}

long long secondsSince(PageContext& ctx, const Failures& f) { return vb::dateDiff("s", f.last, ctx.now()); }

// The count as it stands now: halved for each quiet period gone by.
long long fadedCount(PageContext& ctx, const Failures& f) {
  const long long quiet = std::max(1, ctx.env.settings.loginQuietSeconds);
  const long long halvings = std::max(0LL, secondsSince(ctx, f)) / quiet;
  return halvings >= 62 ? 0 : f.count >> halvings;
}

bool waits(PageContext& ctx, const std::optional<std::string>& value, int limit) {
  if (limit <= 0) return false;
  const Failures f = parse(value);
  const long long count = fadedCount(ctx, f);
  if (count < limit) return false;
  const long long longest = std::max(0, ctx.env.settings.loginLongestDelaySeconds);
  const long long doublings = count - limit;
  const long long wait = doublings >= 40 ? longest : std::min(longest, 1LL << doublings);
  return secondsSince(ctx, f) < wait;
}

void count(PageContext& ctx, const std::string& key) {
  const std::string now = ctx.now().iso();
  // Two failures at once, on one host or two, both count.
  sharedValues(ctx).update(key, [&](const std::optional<std::string>& v) {
    return std::to_string(fadedCount(ctx, parse(v)) + 1) + " " + now;
  });
}

}  // namespace

bool loginPaused(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view address) {
  const Settings& s = ctx.env.settings;
  const std::string byAddress = addressKey(kind, address);
  if (account.empty()) return waits(ctx, sharedValues(ctx).get(byAddress), s.loginAddressFailuresBeforeDelay);
  const std::string byPair = pairKey(kind, account, address);
  const SharedValues::Found found = sharedValues(ctx).getMany({byPair, byAddress});
  const auto valueOf = [&](const std::string& key) -> std::optional<std::string> {
    const auto it = found.find(key);
    return it == found.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  return waits(ctx, valueOf(byPair), s.loginFailuresBeforeDelay) ||
         waits(ctx, valueOf(byAddress), s.loginAddressFailuresBeforeDelay);
}

void recordLoginFailure(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view address) {
  if (!account.empty()) count(ctx, pairKey(kind, account, address));
  count(ctx, addressKey(kind, address));
}

void clearLoginFailures(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view address) {
  sharedValues(ctx).remove(pairKey(kind, account, address));
}

}  // namespace lumora::runtime::access
