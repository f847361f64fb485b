// Failed-login counts as shared values "<count> <time of the last failure>"
// followed by the tries in flight, " <id>@<seconds taken>" each. A count is
// read halved once for every quiet period since its last failure; a value
// fades when its count, tries included, has halved to nothing, and the
// sweep removes it then, so the table holds only counts that still mean
// something however many addresses try.
#include "runtime/access/login_throttle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>

#include "platform/sys/random.h"
#include "platform/value/vb.h"
#include "platform/value/whole.h"
#include "runtime/access/known_browser.h"
#include "runtime/access/password.h"
#include "runtime/frame/shared_values.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::access {
namespace {

constexpr long long kDaySeconds = 86400;
// A try this old was never settled (its host went down while it was
// tested): it is kept as the failure it counts as.
constexpr long long kUnsettledSeconds = 3600;
// How often a host sweeps the faded counts.
constexpr long long kSweepSeconds = 60;

long long secondsOf(const Date& d) { return d.dayNumber() * kDaySeconds + d.hour * 3600 + d.minute * 60 + d.second; }

long long wholeSecondsUp(double seconds) { return static_cast<long long>(std::ceil(seconds)); }

Date dateOf(long long seconds) {
  Date d = Date::fromDayNumber(seconds / kDaySeconds);
  const long long rest = seconds % kDaySeconds;
  d.hour = static_cast<int>(rest / 3600);
  d.minute = static_cast<int>(rest / 60 % 60);
  d.second = static_cast<int>(rest % 60);
  return d;
}

struct Try {
  std::string id;
  long long taken = 0;
};

struct Tally {
  long long count = 0;
  long long last = 0;  // seconds of the last failure
  std::vector<Try> tries;
};

Tally parse(const std::optional<std::string>& v) {
  if (!v) return {};
  const std::vector<std::string> parts = vb::split(*v, " ");
  if (parts.size() < 3) return {};
  const std::optional<long long> count = whole::read(parts[0], whole::kExactKey);
  const std::optional<Date> last = Date::parse(parts[1] + " " + parts[2]);
  if (!count || !last) return {};
  Tally t{*count, secondsOf(*last), {}};
  for (std::size_t i = 3; i < parts.size(); ++i) {
    const auto at = parts[i].find('@');
    const std::optional<long long> taken =
        at == std::string::npos ? std::nullopt : whole::read(parts[i].substr(at + 1), whole::kExactKey);
    if (taken) t.tries.push_back({parts[i].substr(0, at), *taken});
  }
  return t;
}

std::string format(const Tally& t) {
  std::string out = std::to_string(t.count) + " " + dateOf(t.last).iso();
  for (const Try& x : t.tries) out += " " + x.id + "@" + std::to_string(x.taken);
  return out;
}

long long halved(long long count, long long seconds, long long quiet) {
  const long long halvings = std::max(0LL, seconds) / std::max(1LL, quiet);
  return halvings >= 62 ? 0 : count >> halvings;
}

// One failure at `at` added to the count as it stands then.
void fold(Tally& t, long long at, long long quiet) {
  t.count = halved(t.count, at - t.last, quiet) + 1;
  t.last = std::max(t.last, at);
}

// The count with each try in flight taken as a failure at its time.
Tally withTries(Tally t, long long quiet) {
  std::vector<Try> tries = std::move(t.tries);
  std::sort(tries.begin(), tries.end(), [](const Try& a, const Try& b) { return a.taken < b.taken; });
  for (const Try& x : tries) fold(t, x.taken, quiet);
  return t;
}

// Judged with the fraction of `now`: times are kept in whole seconds
// rounded up, so a wait is never shorter than its seconds.
bool waits(PageContext& ctx, const LoginAttempt::Count& c, const Tally& stored, double now) {
  if (c.limit <= 0) return false;
  const Tally t = withTries(stored, c.quietSeconds);
  const long long count = halved(t.count, static_cast<long long>(now) - t.last, c.quietSeconds);
  if (count < c.limit) return false;
  const long long longest = std::max(0, ctx.env.settings.loginLongestDelaySeconds);
  const long long doublings = count - c.limit;
  const long long wait = doublings >= 40 ? longest : std::min(longest, 1LL << doublings);
  return now - static_cast<double>(t.last) < static_cast<double>(wait);
}

Tally tallyOf(const SharedValues::Found& found, const std::string& key) {
  const auto it = found.find(key);
  return parse(it == found.end() ? std::nullopt : std::optional<std::string>(it->second));
}

bool paused(PageContext& ctx, const LoginAttempt& attempt, const SharedValues::Found& found, double now) {
  return std::any_of(attempt.counts.begin(), attempt.counts.end(),
                     [&](const LoginAttempt::Count& c) { return waits(ctx, c, tallyOf(found, c.key), now); });
}

// The value to store for the count, or none once it has faded to nothing:
// it fades when the count with its tries has halved to zero.
std::optional<SharedValues::Fading> stored(const LoginAttempt::Count& c, Tally t, long long now) {
  std::vector<Try> live;
  std::sort(t.tries.begin(), t.tries.end(), [](const Try& a, const Try& b) { return a.taken < b.taken; });
  for (Try& x : t.tries) {
    if (now - x.taken >= kUnsettledSeconds) {
      fold(t, x.taken, c.quietSeconds);
    } else {
      live.push_back(std::move(x));
    }
  }
  t.tries = std::move(live);
  if (t.tries.empty() && halved(t.count, now - t.last, c.quietSeconds) == 0) return std::nullopt;
  const Tally all = withTries(t, c.quietSeconds);
  const long long periods = std::bit_width(static_cast<unsigned long long>(all.count));
  return SharedValues::Fading{format(t), dateOf(all.last + periods * std::max(1, c.quietSeconds))};
}

std::vector<std::string> keysOf(const LoginAttempt& attempt) {
  std::vector<std::string> keys;
  for (const LoginAttempt::Count& c : attempt.counts) keys.push_back(c.key);
  return keys;
}

// At most once a minute on each host, the faded counts go.
void sweepFaded(PageContext& ctx, SharedValues& values) {
  const long long now = secondsOf(ctx.now());
  long long last = ctx.env.fadedSweptAt.load();
  if (now >= last && now - last < kSweepSeconds) return;
  if (!ctx.env.fadedSweptAt.compare_exchange_strong(last, now)) return;
  values.removeFaded(ctx.now());
}

// Whether the account proved its password from the address within a
// pass's lifetime.
bool provedFrom(PageContext& ctx, const std::string& provedKey) {
  const std::optional<std::string> v = sharedValues(ctx).get(provedKey);
  const std::optional<Date> at = v ? Date::parse(*v) : std::nullopt;
  return at && vb::dateAdd("d", ctx.env.settings.knownBrowserDays, *at) > ctx.now();
}

// The try taken, or nullopt when the attempt must wait.
std::optional<std::string> takeTries(PageContext& ctx, const LoginAttempt& attempt) {
  SharedValues& values = sharedValues(ctx);
  sweepFaded(ctx, values);
  const std::vector<std::string> keys = keysOf(attempt);
  const double at = ctx.env.clock->seconds();
  const long long now = wholeSecondsUp(at);
  // A read alone first: a flood that must wait writes nothing.
  if (paused(ctx, attempt, values.getMany(keys), at)) return std::nullopt;
  const std::string id = sys::randomHex(8);
  bool taken = false;
  values.updateTogether(keys, [&](const SharedValues::Found& current) {
    SharedValues::Changes out;
    if (paused(ctx, attempt, current, at)) return out;
    for (const LoginAttempt::Count& c : attempt.counts) {
      Tally t = tallyOf(current, c.key);
      t.tries.push_back({id, now});
      out[c.key] = stored(c, std::move(t), now);
    }
    taken = true;
    return out;
  });
  if (!taken) return std::nullopt;
  return id;
}

void settle(PageContext& ctx, const LoginAttempt& attempt, const std::string& id, bool passed) {
  const long long now = wholeSecondsUp(ctx.env.clock->seconds());
  std::vector<std::string> keys = keysOf(attempt);
  const bool proved = passed && !attempt.provedKey.empty();
  if (proved) keys.push_back(attempt.provedKey);
  sharedValues(ctx).updateTogether(keys, [&](const SharedValues::Found& current) {
    SharedValues::Changes out;
    for (const LoginAttempt::Count& c : attempt.counts) {
      Tally t = tallyOf(current, c.key);
      const auto mine = std::find_if(t.tries.begin(), t.tries.end(), [&](const Try& x) { return x.id == id; });
      // A try no longer there was kept as a failure already.
      const bool held = mine != t.tries.end();
      if (held) t.tries.erase(mine);
      if (!passed && held) fold(t, now, c.quietSeconds);
      if (passed && c.forgotten) t.count = 0;
      out[c.key] = stored(c, std::move(t), now);
    }
    if (proved)
      out[attempt.provedKey] =
          SharedValues::Fading{ctx.now().iso(), vb::dateAdd("d", ctx.env.settings.knownBrowserDays, ctx.now())};
    return out;
  });
}

std::string prefixOf(LoginKind kind) { return kind == LoginKind::Staff ? "LoginFailures." : "LoginFailures.customer."; }

}  // namespace

LoginAttempt loginAttempt(PageContext& ctx, LoginKind kind, std::string_view account) {
  const Settings& s = ctx.env.settings;
  const std::string address = clientNetwork(ctx.request.serverVariable("REMOTE_ADDR"));
  const std::string prefix = prefixOf(kind);
  const LoginAttempt::Count byAddress{prefix + "address " + address, s.loginAddressFailuresBeforeDelay,
                                      s.loginQuietSeconds, false};
  if (account.empty()) return {{byAddress}};
  if (const std::optional<std::string> pass = knownBrowser(ctx, kind, account))
    return {{{"LoginFailures.browser " + *pass, s.loginFailuresBeforeDelay, s.loginQuietSeconds, true}}, true};
  const std::string who = accountKey(account);
  LoginAttempt a{{{prefix + "pair " + address + " " + who, s.loginFailuresBeforeDelay, s.loginQuietSeconds, true},
                  byAddress},
                 false,
                 prefix + "proved " + address + " " + who};
  if (!provedFrom(ctx, a.provedKey))
    a.counts.push_back({prefix + "account " + who, s.loginAccountFailuresBeforeDelay, s.loginAccountQuietSeconds, false});
  return a;
}

LoginAttempt roomPasswordAttempt(PageContext& ctx, std::string_view account, long long room) {
  const Settings& s = ctx.env.settings;
  return {{{"LoginFailures.room " + std::to_string(room) + " " + accountKey(account), s.loginFailuresBeforeDelay,
            s.loginQuietSeconds, true}}};
}

Judged judgeAttempt(PageContext& ctx, const LoginAttempt& attempt, const std::function<bool()>& proves) {
  const std::optional<std::string> id = takeTries(ctx, attempt);
  if (!id) return Judged::Waits;
  bool passed = false;
  try {
    std::optional<HashesAhead> ahead;
    if (attempt.byPass) ahead.emplace();
    passed = proves();
  } catch (...) {
    settle(ctx, attempt, *id, false);
    throw;
  }
  settle(ctx, attempt, *id, passed);
  return passed ? Judged::Passes : Judged::Fails;
}

}  // namespace lumora::runtime::access
