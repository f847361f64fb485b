// Failed-login throttling shared by the sign-in pages, the staff
// forgotten-password request and the chat rooms' password check. Failures
// are counted in the shared values (all hosts): past a count's limit, each
// further attempt it judges waits twice as long as the one before. An
// attempt that must wait tests no password and counts nothing, so a flood
// never lengthens a wait. A name that is no account counts as an
// account's does from the address, by a keyed digest of the name (nothing
// of what was typed is kept), and under its address apart from the
// failures at accounts: sent again while its own count stands it is the
// one failure it was, and a pause for such names pauses only such names.
//
// Guesses sent at once are held as those sent one by one: each attempt
// takes a try in every count that judges it, in one step before its
// password is tested, and the rule applies to the failures plus the tries
// in flight. A failure then counts at its own time; a success hands its try
// back and leaves each count as it was (clearing those a success clears);
// a try never settled, its host gone, counts as a failure. An attempt that
// would wait only for tries in flight waits its turn instead, up to
// Settings::loginWaitSeconds, holding no thread of the host (the request
// is parked): a try that settles wakes the first in line, which is then
// judged again, and takes a try only within each count's limit, its tries
// in flight counted as failures. Past that bound, or with too many in line
// already, it is told to wait. On a database server, where another host's
// tries settle unseen here, a waiting attempt looks again now and then.
//
// The password test waits for a hash helper (password.h): a pass holder's
// and an account's at an address where it proved its password go ahead of
// the others, the accounts in rotation, each holding at most
// Settings::loginFailuresBeforeDelay tries in flight ahead over all its
// passes and addresses (its others wait their turn at that count, as any
// try beyond a count's bound does); the portal's customers, whose accounts
// anyone may make, share one such bound, held by network in turn and,
// within a network, by account: a network holds at most about half of it,
// an account about half of its network's part, their others waiting their
// turn there, so that one customer or one network of them leaves the rest
// to the others. The others take turns by client network, one with a
// standing before those without, then those that failed least of late
// first. A network's standing is earned by many accounts: the staff
// accounts that signed in right there of late, each counted once from its
// latest sign-in there (its date renewed once a day), and one account
// writing itself to a few networks a day at most, where it proved its
// password; it is lost only by mostly failing: while the network's
// failures of late are at most those accounts plus a floor (over the same
// period), a few typos or guesses behind its address leave it its place.
// Past that it goes behind the networks never seen. One whose client
// has gone before its turn, that finds too many waiting, or whose turn does
// not come within the wait bound, is not tested: as a wait, it counts
// nothing. A settling wakes a line only where it may let one in: a try
// handed back, or a pause made real; one woken that leaves untested passes
// its wake on.
//
// Which counts judge a sign-in is chosen before its password is tested: a
// browser with a valid known-browser pass for the account (known_browser.h)
// by that pass's own failures alone; any other by the account's failures
// from the address (Settings::loginFailuresBeforeDelay) and, where the
// account proved its password from that address within a pass's lifetime
// and failed there itself within the quiet period, the address's failures
// on such accounts (Settings::loginProvenAddressFailuresBeforeDelay), to
// which its failures there count in any case; elsewhere the
// address's failures at accounts (Settings::loginAddressFailuresBeforeDelay,
// a password sprayer's; a staff account at a network that keeps its
// standing is spared it) and the account's over all addresses
// (Settings::loginAccountFailuresBeforeDelay). A name that is no
// account's is judged by a count of its own from the address, as an
// account's pair (Settings::loginFailuresBeforeDelay), and by the
// address's count of such names (the address's limit), to which it adds,
// as to the network's failures of late, only the first time while its own
// count stands, and to the network's failures of the week once a week.
// The owner signing in where he has before never waits for a stranger's
// failures, nor does anyone for names tried there that are no colleague's,
// nor a colleague with a pass behind the same address. An address counts by its
// client network (signInNetwork): an IPv6 client by its /48, over all its
// /64s, as its turn at the hashes does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// Customers of the portal are counted apart from staff: a customer's
// failures pause neither a staff account of the same name nor the staff
// sign-in from the same address.
enum class LoginKind { Staff, Customer };

// The counts that judge one attempt.
struct LoginAttempt {
  // The client network its counts by address name (signInNetwork).
  std::string network;
  struct Count {
    std::string key;         // the shared value
    int limit = 0;           // failures before the waits begin; 0: never waits
    int quietSeconds = 1;    // without a failure for this long, the count halves
    bool forgotten = false;  // cleared by a success
    // Bounds the tries in flight only (limit: how many at once); its
    // failures are not counted.
    bool triesOnly = false;
    // Its line goes by turns, this attempt's being this one's (a network,
    // an account); "" for a line in order of waiting.
    std::string turn = {};
  };
  std::vector<Count> counts;
  // Judged by a valid known-browser pass: its hash goes ahead of others'.
  bool byPass = false;
  // Where a success records that the account proved its password from the
  // address; "" for none. While that stands, `proven` judges the attempt
  // beside `counts`, else `unproven` does.
  std::string provedKey;
  std::vector<Count> proven, unproven;
  // The address's counts, of failures at accounts and at names that are no
  // account's: each judges only its own kind, and both are read for the
  // network's turn at the hashes (the networks that failed least go
  // first); "" for none.
  Count address, unknown;
  // The bound of the tries in flight the attempt shares when it goes ahead
  // (a pass holder, or proven at the address), and its rotation's name in
  // the ahead line; "" for none. Within a share of several accounts, the
  // parts of it the attempt holds too, narrowest first (its account's
  // within its network's), each bounding what one holds of the next.
  Count share;
  std::vector<Count> parts;
  // The client network's standing at the hashes: the staff accounts that
  // signed in right there of late (`historyKey`) and its failures over the
  // same period (`failedKey`), those the address's counts take while it
  // has such a history. A staff
  // sign-in's success adds its account (`vouches`, a digest of it) where it
  // is not counted yet, or renews its date there once that is more than a
  // day old, within the networks it writes itself to in a day
  // (`vouchedKey`), and only where it proved its password: by this
  // sign-in, or for a pass by a proof that stands (`provenHereKey`, read
  // only when it decides). A customer's reads it only.
  std::string historyKey, failedKey;
  std::string vouches, vouchedKey, provenHereKey;
  // A name that is no one's: the key of its own count among `counts`, its
  // digest, and the network's names of the week that counted against it
  // (`nobodiesKey`, digests as the history keeps accounts); "" for an
  // account.
  std::string nobodyKey, nobody, nobodiesKey;
  // Where an account's new passes are counted, so that it mints only so
  // many a day; a page whose success leaves a pass sets `leavesPass`.
  std::string passesKey;
  bool leavesPass = false;
  // A page that writes the proof of a success with its own write, in one
  // transaction (keepProof), sets `proofWithPage`: where the counts are
  // the host's alone (the embedded engine), the proof is then not written
  // with them.
  bool proofWithPage = false;
};

// The most new passes an account's sign-ins leave in a day; past it a
// sign-in gets in and leaves no new pass.
inline constexpr int kPassesADay = 20;
// The most client networks one staff account adds itself to the history
// of, or renews its date in, within a day, and the days over which a
// network's history and its failures are counted.
inline constexpr int kHistoryNetworksADay = 3;
inline constexpr int kStandingDays = 7;

// The client network an address counts as at the sign-ins: an IPv4
// address whole, an IPv6 one by its /48 ("2001:db8:1::/48"), which one
// customer may be handed whole.
std::string signInNetwork(std::string_view address);

// A sign-in to the account (lower-cased as stored) from the request's
// address and with its known-browser cookie; with `account` "", the name
// as posted, `typed`, is no account that may sign in (the reset pages ask
// so too for such a name).
LoginAttempt loginAttempt(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view typed);
// A guess at one chat room's password by the account: counted per account
// and room, apart from every sign-in.
LoginAttempt roomPasswordAttempt(PageContext& ctx, std::string_view account, long long room);

// The one order of every throttled password check: an attempt that must
// wait tests nothing and counts nothing; otherwise it takes its tries,
// `proves` (the password test) decides, and the tries settle as a failure
// or a success. A `proves` that throws settles as a failure. An attempt
// that waits its turn on a parkable request ends the page here and runs
// again later (Response::park): everything the page did before must bear
// being done again.
enum class Judged { Waits, Fails, Passes };
// That the account proved its password from the address, at `at`, and
// when that stops counting: the shared value `key`.
struct Proof {
  std::string key;
  std::string at;
  Date fades;
};
struct Verdict {
  Judged judged = Judged::Waits;
  // Waits: the seconds until the pause ends, rounded up; 0 when that is
  // not known (the tries in flight did not settle in time).
  long long waitSeconds = 0;
  // Passes: whether a page that leaves a pass may leave a new one.
  bool newPass = false;
  // Passes, for a page that writes it (LoginAttempt::proofWithPage): the
  // proof it is to write, where the counts did not take it; none when a
  // proof made lately stands (a proof is written again at most once a
  // day, sooner only when a pass lives less than ten days).
  std::optional<Proof> proof;
};

// Writes the verdict's proof on the page's connection, inside the
// transaction the page holds for its own writes if it has more, so that a
// sign-in on the embedded engine takes the write lock once.
void keepProof(PageContext& ctx, const Verdict& verdict);
// With `waitsOutPause`, a pause that ends within the wait bound is waited
// out (parked, as a wait for tries in flight is), and the attempt is then
// judged afresh.
Verdict judgeAttempt(PageContext& ctx, const LoginAttempt& attempt, const std::function<bool()>& proves,
                     bool waitsOutPause = false);

// The schema step that names the addresses where accounts proved their
// passwords by the client network their sign-ins now count by: what a
// stored IPv6 /64 proved holds for its /48, the latest proof of the /64s
// of one /48 kept.
void nameProvenAddressesByNetwork(db::Connection& conn);

// A reset page's request for a name that is no one's, counted as the
// sign-in counts it: what the page answers, the sign-in's wait text while
// such names are paused there, else `unknown`. A real account's request
// never comes here: it is judged by its own bounds alone.
std::string nobodysRequest(PageContext& ctx, LoginKind kind, std::string_view name, std::string_view unknown);

// The whole minutes a sign-in is told to wait, rounded up; 0 when not known
// or under a minute.
long long waitMinutes(const Verdict& verdict);

// What one who must wait is told, and for how long where that is known,
// whatever the name and password: the answer tells nothing of either. The
// portal's texts end without "!".
std::string waitText(const Verdict& verdict, LoginKind kind);

}  // namespace lumora::runtime::access
