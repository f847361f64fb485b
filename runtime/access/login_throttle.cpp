// Failed-login counts as shared values "<count> <time of the last failure>"
// followed by the tries in flight, " <id>@<seconds taken>" each. A count is
// read halved once for every quiet period since its last failure; a value
// fades when its count, tries included, has halved to nothing, and the
// sweep removes it then, so the table holds only counts that still mean
// something however many addresses try.
//
// An attempt reads every count it may need at once, judges, and writes its
// tries in one step that holds only where no other attempt wrote between
// (each count's own revision); where one did, it judges again on what
// stands, taking its try back from the counts that now refuse it. Judging
// leaves the attempt's own try out, so a step repeated never takes two.
#include "runtime/access/login_throttle.h"


#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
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

using Count = LoginAttempt::Count;
using SteadyClock = WaitTicket::Clock;

constexpr long long kDaySeconds = 86400;
// A network's standing is judged over this period: the accounts that
// signed in right there within it, and its failures within it. A week, so
// that an office's history outlives a weekend.
constexpr long long kStandingSeconds = kStandingDays * kDaySeconds;
// The accounts a network's history counts at most, well above the floor
// of failures it allows beyond them: past this, an office's further
// colleagues write nothing.
constexpr std::size_t kHistoryKept = 64;
// A try this old was never settled (its host went down while it was
// tested): it is kept as the failure it counts as.
constexpr long long kUnsettledSeconds = 3600;
// How often a host sweeps the faded counts.
constexpr long long kSweepSeconds = 60;
// How soon, and at most how seldom, a waiting attempt looks again at counts
// another host may settle (this host's settling wakes it at once): each
// look is a read on the database server, so a wait of ten seconds costs
// four of them.
constexpr auto kFirstLook = std::chrono::milliseconds(1000);
constexpr auto kLongestLook = std::chrono::milliseconds(4000);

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

// A list of names, each with the second it was put there:
// "<name>@<seconds>" apart by spaces. One older than `keep` seconds is
// gone.
struct Stamped {
  std::string name;
  long long at = 0;
};

std::vector<Stamped> stampedOf(const std::optional<std::string>& v, long long now, long long keep) {
  std::vector<Stamped> out;
  if (!v) return out;
  for (const std::string& part : vb::split(*v, " ")) {
    const auto at = part.rfind('@');
    if (at == std::string::npos || at == 0) continue;
    const std::optional<long long> when = whole::read(part.substr(at + 1), whole::kExactKey);
    if (when && now - *when < keep) out.push_back({part.substr(0, at), *when});
  }
  return out;
}

std::vector<Stamped>::const_iterator findName(const std::vector<Stamped>& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(), [&](const Stamped& x) { return iequals(x.name, name); });
}
bool holdsName(const std::vector<Stamped>& list, std::string_view name) { return findName(list, name) != list.end(); }

// Whether a history needs the name written: not there yet (and room for
// it), or there with a date more than a day old, renewed once a day so
// that an account that keeps signing in there keeps counting.
bool wantsName(const std::vector<Stamped>& history, std::string_view name, long long now) {
  const auto there = findName(history, name);
  return there == history.end() ? history.size() < kHistoryKept : now - there->at > kDaySeconds;
}

// The list to store: it fades when its latest name does.
SharedValues::Fading storedStamped(const std::vector<Stamped>& list, long long keep) {
  std::string text;
  long long latest = 0;
  for (const Stamped& x : list) {
    if (!text.empty()) text += " ";
    text += x.name + "@" + std::to_string(x.at);
    latest = std::max(latest, x.at);
  }
  return {text, dateOf(latest + keep)};
}

// Events over a period, as a window that slides: "<count> <count before>
// <start>", those of the period that began at `start` and of the one
// before it. Read at a time, those of the period before count for the
// part of it still within one period of now.
struct Window {
  long long count = 0, before = 0, start = 0;
};

Window windowOf(const std::optional<std::string>& v, long long now, long long period) {
  Window w{0, 0, now};
  if (v) {
    const std::vector<std::string> parts = vb::split(*v, " ");
    if (parts.size() == 3) {
      const auto count = whole::read(parts[0], whole::kExactKey), before = whole::read(parts[1], whole::kExactKey),
                 start = whole::read(parts[2], whole::kExactKey);
      if (count && before && start && *start <= now) w = {*count, *before, *start};
    }
  }
  const long long periods = (now - w.start) / period;
  if (periods >= 2) w = {0, 0, w.start + periods * period};
  if (periods == 1) w = {0, w.count, w.start + period};
  return w;
}

long long eventsOf(const Window& w, long long now, long long period) {
  const long long into = std::clamp(now - w.start, 0LL, period);
  return w.count + w.before * (period - into) / period;
}

SharedValues::Fading storedWindow(const Window& w, long long period) {
  return {std::to_string(w.count) + " " + std::to_string(w.before) + " " + std::to_string(w.start),
          dateOf(w.start + 2 * period)};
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

void byTime(std::vector<Try>& tries) {
  std::sort(tries.begin(), tries.end(), [](const Try& a, const Try& b) { return a.taken < b.taken; });
}

// The count with each try in flight taken as a failure at its time.
Tally withTries(Tally t, long long quiet) {
  std::vector<Try> tries = std::move(t.tries);
  byTime(tries);
  for (const Try& x : tries) fold(t, x.taken, quiet);
  return t;
}

// The count with the tries never settled folded in as the failures they
// count as, and the others left in flight.
Tally keptSettled(Tally t, long long now, long long quiet) {
  std::vector<Try> live;
  byTime(t.tries);
  for (Try& x : t.tries) {
    if (now - x.taken >= kUnsettledSeconds) {
      fold(t, x.taken, quiet);
    } else {
      live.push_back(std::move(x));
    }
  }
  t.tries = std::move(live);
  return t;
}

bool holdsTry(const Tally& t, const std::string& id) {
  return std::any_of(t.tries.begin(), t.tries.end(), [&](const Try& x) { return x.id == id; });
}

bool dropTry(Tally& t, const std::string& id) {
  const auto mine = std::find_if(t.tries.begin(), t.tries.end(), [&](const Try& x) { return x.id == id; });
  if (mine == t.tries.end()) return false;
  t.tries.erase(mine);
  return true;
}

// The seconds left of the count's pause, judged with the fraction of
// `now`: times are kept in whole seconds rounded up, so a wait is never
// shorter than its seconds. 0: no pause.
double pauseLeft(PageContext& ctx, const Count& c, const Tally& t, double now) {
  if (c.limit <= 0) return 0;
  const long long count = halved(t.count, static_cast<long long>(now) - t.last, c.quietSeconds);
  if (count < c.limit) return 0;
  const long long longest = std::max(0, ctx.env.settings.loginLongestDelaySeconds);
  const long long doublings = count - c.limit;
  const long long wait = doublings >= 40 ? longest : std::min(longest, 1LL << doublings);
  return std::max(0.0, static_cast<double>(wait) - (now - static_cast<double>(t.last)));
}

// The count as it judges: a count of tries alone keeps no failures, and a
// try of it never settled is dropped, not kept as one.
Tally settledOf(const Count& c, Tally t, long long now) {
  if (!c.triesOnly) return keptSettled(std::move(t), now, c.quietSeconds);
  std::erase_if(t.tries, [&](const Try& x) { return now - x.taken >= kUnsettledSeconds; });
  t.count = 0;
  return t;
}

// Every count the attempt may take a try on, whichever judge it.
template <class F>
void forEachCount(const LoginAttempt& attempt, F&& f) {
  for (const std::vector<Count>* list : {&attempt.counts, &attempt.proven, &attempt.unproven, &attempt.parts})
    for (const Count& c : *list) f(c);
  if (!attempt.share.key.empty()) f(attempt.share);
}

std::optional<std::string> textOf(const SharedValues::Snapshot& seen, const std::string& key) {
  const auto it = seen.find(key);
  return it == seen.end() ? std::nullopt : it->second.text;
}

Tally tallyOf(const SharedValues::Snapshot& seen, const std::string& key) { return parse(textOf(seen, key)); }

// When the snapshot says the account last proved its password where the
// proof `key` names.
std::optional<Date> provedAt(const std::string& key, const SharedValues::Snapshot& seen) {
  if (key.empty()) return std::nullopt;
  const std::optional<std::string> text = textOf(seen, key);
  return text ? Date::parse(*text) : std::nullopt;
}
std::optional<Date> provedAt(const LoginAttempt& attempt, const SharedValues::Snapshot& seen) {
  return provedAt(attempt.provedKey, seen);
}

// Whether the snapshot says the account proved its password there within
// a pass's lifetime.
bool stillProven(PageContext& ctx, const std::optional<Date>& at) {
  return at && vb::dateAdd("d", ctx.env.settings.knownBrowserDays, *at) > ctx.now();
}
bool isProven(PageContext& ctx, const LoginAttempt& attempt, const SharedValues::Snapshot& seen) {
  return stillProven(ctx, provedAt(attempt, seen));
}

// The address's failures of late, at accounts and at names that are no
// account's (its counts, settled).
long long addressFailures(const LoginAttempt& attempt, const SharedValues::Snapshot& seen, long long now) {
  long long out = 0;
  for (const Count* c : {&attempt.address, &attempt.unknown}) {
    if (c->key.empty()) continue;
    const Tally settled = keptSettled(tallyOf(seen, c->key), now, c->quietSeconds);
    out += halved(settled.count, now - settled.last, c->quietSeconds);
  }
  return out;
}

// The client network's standing at the hashes: its recent failures (right
// sign-ins hand their tries back and never count against it; tries in
// flight, not yet tested, count for nothing), whether it keeps failing,
// and whether it has a history: staff accounts that signed in right there
// of late, its failures over that period at most as many as those plus a
// floor, the failures that make a network without a history keep failing.
// A network past that keeps failing whatever its history.
struct AtTheHashes {
  long long failures = 0;
  bool failing = false, known = false;
};
AtTheHashes networkStanding(PageContext& ctx, const LoginAttempt& attempt, const SharedValues::Snapshot& seen) {
  const long long now = wholeSecondsUp(ctx.env.clock->seconds());
  AtTheHashes out;
  out.failures = addressFailures(attempt, seen, now);
  const long long floor = std::max(1, ctx.env.settings.loginFailuresBeforeDelay);
  const auto right = attempt.historyKey.empty()
                         ? 0LL
                         : static_cast<long long>(stampedOf(textOf(seen, attempt.historyKey), now, kStandingSeconds).size());
  const long long failed =
      attempt.failedKey.empty() ? 0 : eventsOf(windowOf(textOf(seen, attempt.failedKey), now, kStandingSeconds), now,
                                               kStandingSeconds);
  out.known = right > 0 && failed <= right + floor;
  out.failing = !out.known && (right > 0 || out.failures >= floor);
  return out;
}

// The counts an attempt takes its tries on, and those of them that judge
// it: where the account is proven, the address's count of failures on
// proven accounts judges only an account that failed there itself within
// that count's quiet period, so that guesses at some colleagues pause
// only them; where a staff account is not, at a network that keeps its
// standing, the address's count of failures at accounts takes its failure
// but does not judge it, so that a colleague new there is judged as one
// proven there.
// An attempt that goes ahead takes a try on its share too.
struct Chosen {
  std::vector<Count> counts;
  std::set<std::string, ILess> notJudging;
  bool proven = false;
  bool ahead = false;  // a pass holder, or proven at the address
};

Chosen chosen(PageContext& ctx, const LoginAttempt& attempt, const SharedValues::Snapshot& seen,
              const std::string& id, long long now) {
  Chosen out{attempt.counts, {}, isProven(ctx, attempt, seen)};
  out.ahead = attempt.byPass || out.proven;
  if (out.ahead && !attempt.share.key.empty()) {
    out.counts.insert(out.counts.end(), attempt.parts.begin(), attempt.parts.end());
    out.counts.push_back(attempt.share);
  }
  if (attempt.provedKey.empty()) return out;
  const std::vector<Count>& more = out.proven ? attempt.proven : attempt.unproven;
  out.counts.insert(out.counts.end(), more.begin(), more.end());
  if (!out.proven) {
    // A colleague: one whom the network's history may count.
    if (!attempt.vouches.empty() && !attempt.address.key.empty() && networkStanding(ctx, attempt, seen).known)
      out.notJudging.insert(attempt.address.key);
    return out;
  }
  for (const Count& c : attempt.proven) {
    const bool failedHere = std::any_of(attempt.counts.begin(), attempt.counts.end(), [&](const Count& own) {
      Tally t = tallyOf(seen, own.key);
      dropTry(t, id);
      t = keptSettled(std::move(t), now, own.quietSeconds);
      return t.count > 0 && now - t.last < c.quietSeconds &&
             halved(t.count, now - t.last, own.quietSeconds) > 0;
    });
    if (!failedHere) out.notJudging.insert(c.key);
  }
  return out;
}

// What the counts say of an attempt, its own try left out.
struct Standing {
  bool paused = false;                      // by failures: told to wait
  double pausedFor = 0;                     // the seconds of that pause; 0: not known
  std::vector<std::string> pausedKeys;
  std::optional<Count> inFlight;            // else: waits for tries in flight there
  bool free() const { return !paused && !inFlight; }
};

// Whether the count, read at `now`, has reached the limit.
bool atLimit(const Count& c, const Tally& t, long long now) {
  return c.limit > 0 && halved(t.count, now - t.last, c.quietSeconds) >= c.limit;
}

// An attempt that has waited its turn takes a try only within a count's
// limit, its tries in flight counted as failures whatever their age: a
// pause those would make, or one their failures made, that ended while it
// waited (its look came late, the hashes queued long) does not let it in
// behind them.
Standing standingOf(PageContext& ctx, const Chosen& chosen, const SharedValues::Snapshot& seen,
                    const std::string& id, double now, bool waited) {
  Standing s;
  const auto whole = static_cast<long long>(now);
  for (const Count& c : chosen.counts) {
    if (chosen.notJudging.count(c.key)) continue;
    Tally t = tallyOf(seen, c.key);
    dropTry(t, id);
    const Tally settled = settledOf(c, t, whole);
    if (c.triesOnly) {
      if (!s.inFlight && c.limit > 0 && settled.tries.size() >= static_cast<std::size_t>(c.limit)) s.inFlight = c;
      continue;
    }
    const Tally all = withTries(t, c.quietSeconds);
    const double failures = pauseLeft(ctx, c, settled, now);
    if (failures > 0 || (waited && atLimit(c, settled, whole))) {
      s.paused = true;
      s.pausedFor = std::max(s.pausedFor, failures);
      s.pausedKeys.push_back(c.key);
    } else if (!s.inFlight && (pauseLeft(ctx, c, all, now) > 0 || (waited && atLimit(c, all, whole)))) {
      s.inFlight = c;
    }
  }
  return s;
}

// The value to store for the count, or none once it has faded to nothing:
// it fades when the count with its tries has halved to zero.
std::optional<SharedValues::Fading> stored(const Count& c, Tally t, long long now) {
  t = settledOf(c, std::move(t), now);
  if (t.tries.empty() && halved(t.count, now - t.last, c.quietSeconds) == 0) return std::nullopt;
  const Tally all = withTries(t, c.quietSeconds);
  const long long periods = std::bit_width(static_cast<unsigned long long>(all.count));
  return SharedValues::Fading{format(t), dateOf(all.last + periods * std::max(1, c.quietSeconds))};
}

std::vector<std::string> keysOf(const LoginAttempt& attempt) {
  std::vector<std::string> keys;
  forEachCount(attempt, [&](const Count& c) { keys.push_back(c.key); });
  for (const std::string* key : {&attempt.provedKey, &attempt.address.key, &attempt.unknown.key, &attempt.passesKey,
                                 &attempt.historyKey, &attempt.failedKey, &attempt.vouchedKey, &attempt.nobodiesKey})
    if (!key->empty() && std::find(keys.begin(), keys.end(), *key) == keys.end()) keys.push_back(*key);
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

// One look at the counts: the attempt's standing and, when free, its tries
// taken, on every count it is given, in one write; from counts that no
// longer take it, its try taken back (freed places wake their lines).
struct Look {
  Standing standing;
  Chosen chosen;
};

Look look(PageContext& ctx, const LoginAttempt& attempt, SharedValues& values, SharedValues::Snapshot& seen,
          const std::string& id, bool waited) {
  std::set<std::string, ILess> freed;
  for (;;) {
    const double at = ctx.env.clock->seconds();
    const long long now = wholeSecondsUp(at);
    Look out{{}, chosen(ctx, attempt, seen, id, now)};
    out.standing = standingOf(ctx, out.chosen, seen, id, at, waited);
    SharedValues::Changes changes;
    std::set<std::string, ILess> taking;
    if (out.standing.free())
      for (const Count& c : out.chosen.counts) {
        taking.insert(c.key);
        Tally t = tallyOf(seen, c.key);
        if (holdsTry(t, id)) continue;  // taken in a write before
        t.tries.push_back({id, now});
        changes[c.key] = stored(c, std::move(t), now);
      }
    forEachCount(attempt, [&](const Count& c) {
      Tally t = tallyOf(seen, c.key);
      if (taking.count(c.key) || !dropTry(t, id)) return;
      changes[c.key] = stored(c, std::move(t), now);
      freed.insert(c.key);
    });
    if (changes.empty() || values.writeSeen(seen, changes).empty()) {
      for (const std::string& key : freed) ctx.env.signInWaits.wakeFirst(key);
      return out;
    }
  }
}

// How the tries of a tested attempt settle: as a failure, as a success, or
// withdrawn untested (its hash was not run), as a wait counts nothing.
enum class Outcome { Failed, Passed, Withdrawn };

// Whether the snapshot holds a proof of the account at the address so
// recent that writing it anew would change nothing worth a write: made
// less than a day ago, or a tenth of a pass's lifetime when that is less.
bool provedLately(PageContext& ctx, const LoginAttempt& attempt, const SharedValues::Snapshot& seen) {
  const std::optional<Date> at = provedAt(attempt, seen);
  const long long lifetime = std::max(0, ctx.env.settings.knownBrowserDays) * kDaySeconds;
  return at && *at <= ctx.now() &&
         vb::dateAdd("s", static_cast<double>(std::min(kDaySeconds, lifetime / 10)), *at) > ctx.now();
}

// Whether a right sign-in adds its account to the network's history, and
// whether it must first take a place among the account's networks of the
// day: Claim, written with the settling, the history after it, so that
// one account's sign-ins at many networks at once take no more places than
// it has.
enum class Vouch { No, Add, Claim };

Vouch vouchOf(PageContext& ctx, const LoginAttempt& attempt, SharedValues& values, const SharedValues::Snapshot& seen,
              long long now) {
  if (attempt.vouches.empty() || attempt.historyKey.empty()) return Vouch::No;
  if (!wantsName(stampedOf(textOf(seen, attempt.historyKey), now, kStandingSeconds), attempt.vouches, now))
    return Vouch::No;
  const std::vector<Stamped> day = stampedOf(textOf(seen, attempt.vouchedKey), now, kDaySeconds);
  if (holdsName(day, attempt.network)) return Vouch::Add;
  if (day.size() >= static_cast<std::size_t>(kHistoryNetworksADay)) return Vouch::No;
  // A password right here proves it here; a pass only where a proof stands.
  if (!attempt.provedKey.empty()) return Vouch::Claim;
  if (attempt.provenHereKey.empty()) return Vouch::No;
  return stillProven(ctx, provedAt(attempt.provenHereKey, values.readForChange({attempt.provenHereKey})))
             ? Vouch::Claim
             : Vouch::No;
}

// The network's failures over the period as stored, raised to `recent`
// where it holds fewer; none when it holds as many.
std::optional<SharedValues::Fading> failuresAtLeast(const LoginAttempt& attempt, const SharedValues::Snapshot& seen,
                                                    long long now, long long recent) {
  Window w = windowOf(textOf(seen, attempt.failedKey), now, kStandingSeconds);
  const long long had = eventsOf(w, now, kStandingSeconds);
  if (had >= recent) return std::nullopt;
  w.count += recent - had;
  return storedWindow(w, kStandingSeconds);
}

// Adds the account to the network's history, or renews its date there, in
// a write of its own, unless it is counted there lately by now or the
// history is full. A history that
// begins here takes the network's failures of late before it (`recent`,
// its address's count) as its own, so that a network that has mostly
// failed does not start afresh with one right sign-in.
void addToHistory(const LoginAttempt& attempt, SharedValues& values, SharedValues::Snapshot& seen, long long now,
                  long long recent) {
  for (;;) {
    std::vector<Stamped> history = stampedOf(textOf(seen, attempt.historyKey), now, kStandingSeconds);
    if (!wantsName(history, attempt.vouches, now)) return;
    const bool begins = history.empty();
    std::erase_if(history, [&](const Stamped& x) { return iequals(x.name, attempt.vouches); });
    history.push_back({attempt.vouches, now});
    SharedValues::Changes changes{{attempt.historyKey, storedStamped(history, kStandingSeconds)}};
    if (begins)
      if (auto failures = failuresAtLeast(attempt, seen, now, recent)) changes[attempt.failedKey] = std::move(failures);
    const std::vector<std::string> missed = values.writeSeen(seen, changes);
    if (missed.empty()) return;
    if (std::none_of(missed.begin(), missed.end(), [&](const std::string& k) { return iequals(k, attempt.historyKey); })) {
      // The history stands; its failures of before are taken again on what
      // another wrote meanwhile.
      for (;;) {
        const auto failures = failuresAtLeast(attempt, seen, now, recent);
        if (!failures || values.writeSeen(seen, {{attempt.failedKey, failures}}).empty()) return;
      }
    }
  }
}

// Returns whether a page that leaves a pass may leave a new one. A proof
// the page writes with its own write (LoginAttempt::proofWithPage) goes to
// `carried` where the counts are the host's alone; elsewhere it is written
// with them.
bool settle(PageContext& ctx, const LoginAttempt& attempt, const std::vector<Count>& counts,
            SharedValues::Snapshot& seen, const std::string& id, Outcome outcome,
            std::optional<Proof>* carried = nullptr, bool servedWithAHistory = false) {
  SharedValues& values = sharedValues(ctx);
  const bool passed = outcome == Outcome::Passed;
  const bool failed = outcome == Outcome::Failed;
  // A proof made lately stands as it is.
  const bool proved = passed && !attempt.provedKey.empty() && !provedLately(ctx, attempt, seen);
  const SharedValues::Fading proof{ctx.now().iso(), vb::dateAdd("d", ctx.env.settings.knownBrowserDays, ctx.now())};
  const bool carries = proved && carried && attempt.proofWithPage && !valuesShareHosts(ctx);
  if (carries) *carried = Proof{attempt.provedKey, proof.text, proof.fades};
  const bool counting = passed && attempt.leavesPass && !attempt.byPass && !attempt.passesKey.empty();
  bool mints = passed && attempt.byPass;
  // A failure that one of the address's counts takes counts against the
  // network's standing too, in the same write, where it has a history (or had one
  // when its hash was given its turn, which the counts read before may not
  // show yet): elsewhere the address's count alone judges it, and a flood
  // from many networks leaves no value that outlives that count.
  const long long judgedAt = wholeSecondsUp(ctx.env.clock->seconds());
  const bool takenByAddress = std::any_of(counts.begin(), counts.end(), [&](const Count& c) {
    return (iequals(c.key, attempt.address.key) || iequals(c.key, attempt.unknown.key)) &&
           holdsTry(tallyOf(seen, c.key), id);
  });
  const bool againstNetwork =
      failed && !attempt.failedKey.empty() && takenByAddress &&
      (servedWithAHistory || !stampedOf(textOf(seen, attempt.historyKey), judgedAt, kStandingSeconds).empty());
  // A name that is no one's is one failure however often it comes: it adds
  // to the address's count of such names (the network's failures of late)
  // only the first time while its own count stands, and to the network's
  // week only where it is not among the week's names (listed while there
  // is room; past that, at its first time). Judged on what stood before
  // this failure; its first time afresh only where the write of its own
  // count missed (another failure of the name came between).
  const auto own = std::find_if(counts.begin(), counts.end(),
                                [&](const Count& c) { return iequals(c.key, attempt.nobodyKey); });
  const bool noOnes = failed && own != counts.end();
  bool first = true;
  std::optional<bool> listed, room;
  Vouch vouch = passed ? vouchOf(ctx, attempt, values, seen, judgedAt) : Vouch::No;
  // The lines this settling may let someone in at: a place handed back, or
  // a pause made real, which the first in line finds and passes on.
  std::set<std::string, ILess> letIn;
  // After a write another attempt came between, the values it missed
  // are settled again on what stands.
  std::optional<std::set<std::string, ILess>> pending;
  for (;;) {
    const double at = ctx.env.clock->seconds();
    const long long now = wholeSecondsUp(at);
    SharedValues::Changes changes;
    if (noOnes && (!pending || pending->count(own->key))) {
      Tally before = tallyOf(seen, own->key);
      dropTry(before, id);
      before = keptSettled(std::move(before), now, own->quietSeconds);
      first = halved(before.count, now - before.last, own->quietSeconds) == 0;
    }
    if (noOnes && !listed) {
      const std::vector<Stamped> week = stampedOf(textOf(seen, attempt.nobodiesKey), now, kStandingSeconds);
      listed = holdsName(week, attempt.nobody);
      room = week.size() < kHistoryKept;
    }
    const bool inTheWeek = !noOnes || (!*listed && (*room || first));
    for (const Count& c : counts) {
      if (pending && !pending->count(c.key)) continue;
      Tally t = tallyOf(seen, c.key);
      // A try no longer there was kept as a failure already.
      const bool held = dropTry(t, id);
      const bool repeated = noOnes && !first && iequals(c.key, attempt.unknown.key);
      const bool folds = failed && held && !c.triesOnly && !repeated;
      if (folds) fold(t, now, c.quietSeconds);
      if (passed && c.forgotten) t.count = 0;
      if ((held && !folds) || (passed && c.forgotten) ||
          (folds && pauseLeft(ctx, c, settledOf(c, t, now), at) > 0))
        letIn.insert(c.key);
      changes[c.key] = stored(c, std::move(t), now);
    }
    if (proved && !carries && (!pending || pending->count(attempt.provedKey))) changes[attempt.provedKey] = proof;
    if (againstNetwork && inTheWeek && (!pending || pending->count(attempt.failedKey))) {
      Window w = windowOf(textOf(seen, attempt.failedKey), now, kStandingSeconds);
      ++w.count;
      changes[attempt.failedKey] = storedWindow(w, kStandingSeconds);
    }
    if (againstNetwork && noOnes && !*listed && *room && (!pending || pending->count(attempt.nobodiesKey))) {
      std::vector<Stamped> week = stampedOf(textOf(seen, attempt.nobodiesKey), now, kStandingSeconds);
      if (!holdsName(week, attempt.nobody) && week.size() < kHistoryKept) {
        week.push_back({attempt.nobody, now});
        changes[attempt.nobodiesKey] = storedStamped(week, kStandingSeconds);
      }
    }
    // The account's place among its networks of the day; taken by another
    // of its sign-ins meanwhile, the history is written all the same.
    if (vouch == Vouch::Claim && (!pending || pending->count(attempt.vouchedKey))) {
      std::vector<Stamped> day = stampedOf(textOf(seen, attempt.vouchedKey), now, kDaySeconds);
      if (!holdsName(day, attempt.network)) {
        if (day.size() >= static_cast<std::size_t>(kHistoryNetworksADay)) {
          vouch = Vouch::No;
        } else {
          day.push_back({attempt.network, now});
          changes[attempt.vouchedKey] = storedStamped(day, kDaySeconds);
        }
      }
    }
    // The account's new passes of the day are counted in the same write.
    if (counting && (!pending || pending->count(attempt.passesKey))) {
      const Count minted{attempt.passesKey, kPassesADay, static_cast<int>(kDaySeconds), false};
      Tally t = tallyOf(seen, minted.key);
      mints = halved(t.count, now - t.last, minted.quietSeconds) < minted.limit;
      if (mints) {
        fold(t, now, minted.quietSeconds);
        changes[minted.key] = stored(minted, std::move(t), now);
      }
    }
    const std::vector<std::string> missed = values.writeSeen(seen, changes);
    if (missed.empty()) break;
    pending.emplace(missed.begin(), missed.end());
  }
  if (vouch != Vouch::No) {
    const long long at = wholeSecondsUp(ctx.env.clock->seconds());
    addToHistory(attempt, values, seen, at, addressFailures(attempt, seen, at));
  }
  // A failure that leaves a count as full as it was lets no one in, so it
  // wakes no one. A success may change which counts judge the account
  // here (it has now proved its password): every line it could be judged
  // at hears it, so that one who waits at a count this attempt no longer
  // takes is judged by the others' now.
  if (passed) forEachCount(attempt, [&](const Count& c) { letIn.insert(c.key); });
  for (const std::string& key : letIn) ctx.env.signInWaits.wakeFirst(key);
  return mints;
}

std::string prefixOf(LoginKind kind) { return kind == LoginKind::Staff ? "LoginFailures." : "LoginFailures.customer."; }

// The attempt waits its turn on the count: TooLong when it may not (too
// long waited, too many in line, or a pause it would wait out ends past the
// bound), else Again once woken or its time has come, or at once when the
// line was woken since `wakes` (read before the counts were), whose wake
// would otherwise pass it by. `looksAgain`: tries of another host are in
// flight there, whose settling wakes no one here.
enum class Turn { Again, TooLong };
Turn waitTurn(PageContext& ctx, const Count& count, SteadyClock::time_point& since, bool looksAgain,
              std::uint64_t wakes, std::optional<SteadyClock::duration> pause = std::nullopt) {
  const auto bound = std::chrono::seconds(std::max(0, ctx.env.settings.loginWaitSeconds));
  const SteadyClock::time_point now = SteadyClock::now();
  if (now - since >= bound || (pause && now + *pause > since + bound)) return Turn::TooLong;
  const std::size_t most = static_cast<std::size_t>(std::max(0, count.limit)) *
                           static_cast<std::size_t>(std::max(0, ctx.env.settings.loginWaitersPerLimit));
  // A line by turns holds that many of each turn, and as many in all as
  // the hashes may have waiting.
  const std::size_t inAll = passwordHashesWaiting() == 0 ? SIZE_MAX : passwordHashesWaiting();
  const std::shared_ptr<WaitTicket> ticket = ctx.env.signInWaits.join(count.key, most, since, wakes, count.turn, inAll);
  if (!ticket) return Turn::TooLong;
  if (ticket->woken()) return Turn::Again;
  SteadyClock::time_point until = pause ? now + *pause : since + bound;
  // Another host's settling wakes no one here: look again, less often the
  // longer the wait.
  if (looksAgain)
    until = std::min(until, now + std::clamp<SteadyClock::duration>(now - since, kFirstLook, kLongestLook));
  if (ctx.request.parkable()) ctx.response.park(ticket, until);
  ticket->waitUntil(until);
  return Turn::Again;
}

// Tries of this host's attempts carry its mark, so that one who waits for
// tries in flight knows whether a settling here will wake it.
const std::string& hostMark() {
  static const std::string mark = sys::randomHex(4);
  return mark;
}

bool othersInFlight(const SharedValues::Snapshot& seen, const Count& c) {
  const Tally t = tallyOf(seen, c.key);
  return std::any_of(t.tries.begin(), t.tries.end(), [](const Try& x) { return !x.id.starts_with(hostMark()); });
}

// The wakes of each line the attempt may wait in, read before its counts.
std::map<std::string, std::uint64_t, ILess> wakesBefore(PageContext& ctx, const LoginAttempt& attempt) {
  std::map<std::string, std::uint64_t, ILess> out;
  forEachCount(attempt, [&](const Count& c) { out[c.key] = ctx.env.signInWaits.wakes(c.key); });
  return out;
}

// How a network's history names an account: a short digest, so that
// every account takes as much room whatever its name.
std::string historyNameOf(const std::string& who) { return sys::digestHex("history|" + who, 8); }

// A part of a bound that leaves the rest to others, rounded up; a bound
// of none (0) is none.
int halfOf(int limit) { return limit <= 0 ? limit : limit - limit / 2; }

}  // namespace

std::string signInNetwork(std::string_view address) { return clientNetwork(address, 48); }

LoginAttempt loginAttempt(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view typed) {
  const Settings& s = ctx.env.settings;
  const std::string address = signInNetwork(ctx.request.serverVariable("REMOTE_ADDR"));
  const std::string prefix = prefixOf(kind);
  const Count byAddress{prefix + "address " + address, s.loginAddressFailuresBeforeDelay, s.loginQuietSeconds, false};
  // Names that are no account's count apart from the failures at
  // accounts, and pause only such names from there.
  const Count byUnknown{prefix + "unknown " + address, s.loginAddressFailuresBeforeDelay, s.loginQuietSeconds, false};
  LoginAttempt a;
  a.address = byAddress;
  a.unknown = byUnknown;
  a.network = address;
  // A network's standing is one, whoever signs in from it; its history is
  // its staff's: a customer's success adds to no network's place.
  a.historyKey = "LoginFailures.history " + address;
  a.failedKey = "LoginFailures.failed " + address;
  if (account.empty()) {
    // Its own count from there, as an account's pair, pauses it alone; the
    // name by its keyed digest, never as typed.
    a.nobody = nameDigest(ctx, kind, typed);
    a.nobodyKey = prefix + "nobody " + address + " " + a.nobody;
    a.nobodiesKey = "LoginFailures.nobodies " + address;
    a.counts = {{a.nobodyKey, s.loginFailuresBeforeDelay, s.loginQuietSeconds, false}, byUnknown};
    return a;
  }
  const std::string who = accountKey(account);
  if (kind == LoginKind::Staff) {
    a.vouches = historyNameOf(who);
    a.vouchedKey = "LoginFailures.vouched " + who;
  }
  // What the account's tries ahead hold in flight at once, over all its
  // passes and addresses; customers, whose accounts anyone may make, share
  // one such bound, by network in turn and within a network by account,
  // each holding a part of it.
  if (kind == LoginKind::Staff) {
    a.share = {prefix + "ahead " + who, s.loginFailuresBeforeDelay, s.loginQuietSeconds, false, true};
  } else {
    const int share = s.loginFailuresBeforeDelay, network = halfOf(share), own = halfOf(network);
    a.share = {prefix + "ahead", share, s.loginQuietSeconds, false, true, address};
    a.parts = {{prefix + "ahead account " + who, own, s.loginQuietSeconds, false, true},
               {prefix + "ahead network " + address, network, s.loginQuietSeconds, false, true, who}};
  }
  if (const std::optional<std::string> pass = knownBrowser(ctx, kind, account)) {
    // Its own failures judge it.
    a.counts = {{"LoginFailures.browser " + *pass, s.loginFailuresBeforeDelay, s.loginQuietSeconds, true}};
    a.byPass = true;
    if (kind == LoginKind::Staff) a.provenHereKey = prefix + "proved " + address + " " + who;
    return a;
  }
  a.passesKey = prefix + "minted " + who;
  a.counts = {{prefix + "pair " + address + " " + who, s.loginFailuresBeforeDelay, s.loginQuietSeconds, true}};
  a.provedKey = prefix + "proved " + address + " " + who;
  a.proven = {{prefix + "proven " + address, s.loginProvenAddressFailuresBeforeDelay, s.loginQuietSeconds, false}};
  a.unproven = {byAddress,
                {prefix + "account " + who, s.loginAccountFailuresBeforeDelay, s.loginAccountQuietSeconds, false}};
  return a;
}

LoginAttempt roomPasswordAttempt(PageContext& ctx, std::string_view account, long long room) {
  const Settings& s = ctx.env.settings;
  LoginAttempt a;
  a.counts = {{"LoginFailures.room " + std::to_string(room) + " " + accountKey(account), s.loginFailuresBeforeDelay,
               s.loginQuietSeconds, true}};
  return a;
}

Verdict judgeAttempt(PageContext& ctx, const LoginAttempt& attempt, const std::function<bool()>& proves,
                     bool waitsOutPause) {
  SharedValues& values = sharedValues(ctx);
  sweepFaded(ctx, values);
  const bool onServer = valuesShareHosts(ctx);
  const std::optional<SteadyClock::time_point> parkedSince = ctx.request.waitingSince();
  SteadyClock::time_point since = parkedSince.value_or(SteadyClock::now());
  // One that waits out pauses is judged afresh after each wait: the pause
  // it waited for has ended, though its count stays at the limit.
  bool waited = parkedSince.has_value() && !waitsOutPause;
  // The helpers are shared by the client's network in turn, in the unit
  // its counts use.
  const std::string network = signInNetwork(ctx.request.serverVariable("REMOTE_ADDR"));
  const std::string id = hostMark() + sys::randomHex(8);
  auto wakes = wakesBefore(ctx, attempt);
  SharedValues::Snapshot seen = values.readForChange(keysOf(attempt));
  const std::function<bool()>& clientGone = ctx.request.clientGone();
  // One woken in a line that leaves without taking a try passes the wake
  // on, so that the place it was woken for is not left to no one.
  bool woken = parkedSince.has_value();
  const auto leaves = [&](Verdict v) {
    if (woken) forEachCount(attempt, [&](const Count& c) { ctx.env.signInWaits.wakeFirst(c.key); });
    return v;
  };
  for (;;) {
    // A client that has gone reads no answer: as a wait, it counts nothing.
    if (clientGone && clientGone()) return leaves({Judged::Waits, 0});
    // Ahead: a pass holder, or the account where it proved its password.
    const bool ahead = attempt.byPass || isProven(ctx, attempt, seen);
    const auto [failures, failing, known] = networkStanding(ctx, attempt, seen);
    // Past the bound of hashes waiting, one in turn tests nothing and
    // takes no try.
    if (!ahead && wouldRefuseHashOf(network, failures, failing, known)) return leaves({Judged::Waits, 0});
    const Look l = look(ctx, attempt, values, seen, id, waited);
    if (l.standing.paused) {
      // The pause is real: whoever waits in its lines is told so too.
      for (const std::string& key : l.standing.pausedKeys) ctx.env.signInWaits.wakeFirst(key);
      const Verdict told{Judged::Waits, wholeSecondsUp(l.standing.pausedFor)};
      if (!waitsOutPause || l.standing.pausedFor <= 0) return told;
      // It waits in a line of its own at the count, which no settling
      // wakes: a pause ends at its time, and those who wait for tries in
      // flight there pass on no wake to it.
      Count line = *std::find_if(l.chosen.counts.begin(), l.chosen.counts.end(),
                                 [&](const Count& c) { return iequals(c.key, l.standing.pausedKeys[0]); });
      line.key += " pause";
      const auto pause = std::chrono::duration_cast<SteadyClock::duration>(
          std::chrono::duration<double>(l.standing.pausedFor));
      if (waitTurn(ctx, line, since, false, ctx.env.signInWaits.wakes(line.key), pause) == Turn::TooLong) return told;
    } else if (l.standing.free()) {
      Outcome outcome = Outcome::Failed;
      bool servedWithAHistory = false;
      try {
        HashTurn turn(l.chosen.ahead ? HashTurn::Place::Ahead : HashTurn::Place::InTurn, network, clientGone, failures,
                      failing, attempt.share.key, known);
        const bool right = proves();
        servedWithAHistory = turn.servedWithAHistory;
        outcome = right ? Outcome::Passed : Outcome::Failed;
      } catch (const HashNotRun&) {
        // Its client went, too many wait, or its turn did not come in
        // time: as a wait, it counts nothing.
        settle(ctx, attempt, l.chosen.counts, seen, id, Outcome::Withdrawn);
        return {Judged::Waits, 0};
      } catch (...) {
        settle(ctx, attempt, l.chosen.counts, seen, id, Outcome::Failed);
        throw;
      }
      std::optional<Proof> proof;
      const bool newPass = settle(ctx, attempt, l.chosen.counts, seen, id, outcome, &proof, servedWithAHistory);
      // Its network's others waiting in turn take the place it now has,
      // read afresh: what this attempt read before its hash may be older
      // than what others settled since (a history begun meanwhile).
      if (!attempt.address.key.empty() && networkWaitsInTurn(network)) {
        const AtTheHashes now = networkStanding(
            ctx, attempt,
            values.readForChange({attempt.address.key, attempt.unknown.key, attempt.historyKey, attempt.failedKey}));
        networkStandsAt(network, now.failures, now.failing, now.known);
      }
      return {outcome == Outcome::Passed ? Judged::Passes : Judged::Fails, 0, newPass, std::move(proof)};
    } else {
      const Count& line = *l.standing.inFlight;
      if (waitTurn(ctx, line, since, onServer && othersInFlight(seen, line), wakes[line.key]) == Turn::TooLong)
        return leaves({Judged::Waits, 0});
      waited = !waitsOutPause;
      woken = true;
    }
    wakes = wakesBefore(ctx, attempt);
    seen = values.readForChange(keysOf(attempt));
  }
}

void keepProof(PageContext& ctx, const Verdict& verdict) {
  if (!verdict.proof) return;
  DatabaseSharedValues(ctx.db()).setHere(verdict.proof->key, {verdict.proof->at, verdict.proof->fades});
}

void nameProvenAddressesByNetwork(db::Connection& conn) {
  for (const LoginKind kind : {LoginKind::Staff, LoginKind::Customer}) {
    const std::string prefix = prefixOf(kind) + "proved ";
    struct Proof {
      std::string at;  // the time of the latest proof, as stored
      Value fades = Value::null();
    };
    std::map<std::string, Proof> proofs;  // by the network's name
    std::vector<Value> replaced;
    for (const db::Row& r : conn.query("SELECT ValueName, ValueText, FadeTime FROM OA_SharedValue WHERE ValueName LIKE ?",
                                       {prefix + "%"})) {
      const std::string name = r["ValueName"].toText();
      const std::string rest = name.substr(std::min(name.size(), prefix.size()));
      const std::size_t space = rest.find(' ');
      if (space == std::string::npos) continue;
      const std::string address = rest.substr(0, space);
      if (!address.ends_with("/64")) continue;
      const std::string network = signInNetwork(address.substr(0, address.size() - 3));
      if (network == address.substr(0, address.size() - 3)) continue;  // not an IPv6 address
      const std::string key = prefix + network + rest.substr(space);
      replaced.push_back(r["ValueName"]);
      Proof& p = proofs[key];
      const std::string at = r["ValueText"].toText();
      if (at > p.at) p.at = at;
      if (!r["FadeTime"].isNull() && (p.fades.isNull() || r["FadeTime"].toDate() > p.fades.toDate()))
        p.fades = r["FadeTime"];
    }
    for (const Value& name : replaced) conn.execute("DELETE FROM OA_SharedValue WHERE ValueName = ?", {name});
    for (auto& [key, p] : proofs) {
      // A proof of the network itself, stored since, counts too.
      const db::Recordset there = conn.query("SELECT ValueText, FadeTime FROM OA_SharedValue WHERE ValueName = ?", {key});
      if (!there.eof()) {
        if (there["ValueText"].toText() > p.at) p.at = there["ValueText"].toText();
        if (!there["FadeTime"].isNull() && (p.fades.isNull() || there["FadeTime"].toDate() > p.fades.toDate()))
          p.fades = there["FadeTime"];
        conn.execute("DELETE FROM OA_SharedValue WHERE ValueName = ?", {key});
      }
      conn.execute("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime, FadeTime) VALUES (?, ?, 0, ?, ?)",
                   {key, p.at, db::databaseNow(), p.fades});
    }
  }
}

std::string nobodysRequest(PageContext& ctx, LoginKind kind, std::string_view name, std::string_view unknown) {
  const Verdict verdict = judgeAttempt(ctx, loginAttempt(ctx, kind, "", name), [] { return false; });
  return verdict.judged == Judged::Waits ? waitText(verdict, kind) : std::string(unknown);
}

long long waitMinutes(const Verdict& verdict) {
  if (verdict.judged != Judged::Waits || verdict.waitSeconds < 60) return 0;
  return (verdict.waitSeconds + 59) / 60;
}

std::string waitText(const Verdict& verdict, LoginKind kind) {
  const long long minutes = waitMinutes(verdict);
  const std::string text = minutes > 0 ? "对不起,登录尝试过于频繁,请" + std::to_string(minutes) + "分钟后再试"
                                       : std::string("对不起,登录尝试过于频繁,请稍后再试");
  return kind == LoginKind::Staff ? text + "!" : text;
}

}  // namespace lumora::runtime::access
