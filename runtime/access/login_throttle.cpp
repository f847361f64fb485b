// Failed-login counts as shared values "<count> <time of the last
// failure>". A count is read halved once for every quiet period since its
// last failure, so the values need no sweeping to forget.
#include "runtime/access/login_throttle.h"

#include <algorithm>
#include <string>

#include "platform/value/vb.h"
#include "runtime/access/known_browser.h"
#include "runtime/frame/shared_values.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::access {
namespace {

struct Failures {
  long long count = 0;
  Date last;
};

std::string prefixOf(LoginKind kind) { return kind == LoginKind::Staff ? "LoginFailures." : "LoginFailures.customer."; }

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

}  // namespace

LoginAttempt loginAttempt(PageContext& ctx, LoginKind kind, std::string_view account) {
  const Settings& s = ctx.env.settings;
  const std::string address = ctx.request.serverVariable("REMOTE_ADDR");
  const std::string prefix = prefixOf(kind);
  if (account.empty()) return {{{prefix + "address " + address, s.loginAddressFailuresBeforeDelay, false}}};
  if (const std::optional<std::string> pass = knownBrowser(ctx, kind, account))
    return {{{"LoginFailures.browser " + *pass, s.loginFailuresBeforeDelay, true}}};
  return {{{prefix + "pair " + address + " " + accountKey(account), s.loginFailuresBeforeDelay, true},
           {prefix + "address " + address, s.loginAddressFailuresBeforeDelay, false}}};
}

LoginAttempt roomPasswordAttempt(PageContext& ctx, std::string_view account, long long room) {
  return {{{"LoginFailures.room " + std::to_string(room) + " " + accountKey(account),
            ctx.env.settings.loginFailuresBeforeDelay, true}}};
}

bool loginPaused(PageContext& ctx, const LoginAttempt& attempt) {
  std::vector<std::string> keys;
  for (const LoginAttempt::Count& c : attempt.counts) keys.push_back(c.key);
  const SharedValues::Found found = sharedValues(ctx).getMany(keys);
  for (const LoginAttempt::Count& c : attempt.counts) {
    const auto it = found.find(c.key);
    if (waits(ctx, it == found.end() ? std::nullopt : std::optional<std::string>(it->second), c.limit)) return true;
  }
  return false;
}

void recordLoginFailure(PageContext& ctx, const LoginAttempt& attempt) {
  const std::string now = ctx.now().iso();
  for (const LoginAttempt::Count& c : attempt.counts) {
    // Two failures at once, on one host or two, both count.
    sharedValues(ctx).update(c.key, [&](const std::optional<std::string>& v) {
      return std::to_string(fadedCount(ctx, parse(v)) + 1) + " " + now;
    });
  }
}

void clearLoginFailures(PageContext& ctx, const LoginAttempt& attempt) {
  for (const LoginAttempt::Count& c : attempt.counts)
    if (c.forgotten) sharedValues(ctx).remove(c.key);
}

Judged judgeAttempt(PageContext& ctx, const LoginAttempt& attempt, const std::function<bool()>& proves) {
  if (loginPaused(ctx, attempt)) return Judged::Waits;
  if (!proves()) {
    recordLoginFailure(ctx, attempt);
    return Judged::Fails;
  }
  clearLoginFailures(ctx, attempt);
  return Judged::Passes;
}

}  // namespace lumora::runtime::access
