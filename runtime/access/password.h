// Passwords are kept as a salted slow hash (argon2id) of the lower-cased
// password, which keeps the login's case-insensitive match.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/eventlog.h"
#include "runtime/access/namespace.h"

namespace lumora::runtime::access {

// The cost of new hashes; the tests lower it.
enum class HashCost { Interactive, Minimal };
void setPasswordHashCost(HashCost cost);

// At most this many hashes (new or checked) run at once; more wait their
// turn. A page thread that waits or hashes stands aside for the host, so a
// storm of sign-ins leaves the other pages their threads. Defaults to half
// the cores; the server sets half its page threads.
void setPasswordHashLimit(int limit);

// The helper processes that do the hashing once started, so that the
// memory each hash takes and gives back never touches the server's own
// address space (threads that wait on it would stall every page). Each is
// the program's own file started afresh with kPasswordHasherMode, never a
// fork of the server, so it may be started at any time; one that dies is
// reaped, logged to `log` and replaced, its slot hashing in the process
// meanwhile.
inline constexpr std::string_view kPasswordHasherMode = "password-hasher";
// First thing in the main of a program that starts helpers: in a helper it
// serves hashes until the server goes and never returns; elsewhere it
// returns at once.
void servePasswordHashesWhenAsked(int argc, char** argv);
// Starts `count` helpers, kept from then on; the limit becomes the number
// started, which it returns. `log` lives as long as the process.
int startPasswordHashers(int count, sys::EventLog& log);
// The limit, the most hashes seen running at once since the last reset,
// the helper processes alive, the hashes waiting for their turn and those
// run since the last reset.
struct HashLoad {
  int limit = 0;
  int peak = 0;
  int helpers = 0;
  int waiting = 0;
  long long run = 0;
};
HashLoad passwordHashLoad();
void resetPasswordHashPeak();
// The turns the hashes run since that reset took, in the order they were
// given a helper: for each, its share and "@" its network when it went
// ahead, else its network ("" for a password being set); the latest few
// thousand.
std::vector<std::string> passwordHashTurns();

// How the hashes of a sign-in's password check wait for a helper while one
// lives on the thread. Ahead: a pass holder, or an account at an address
// where it proved its password; they go first, one of each share (`share`,
// an account's or what several accounts share) after another, so that one
// account's crowd delays another's by one turn at most, but only for three
// turns in four while others wait, and no share twice in those three, so
// that no busy ahead line keeps the others out and one account's crowd
// delays them too by one turn at most. In turn: by the client's network,
// one hash of each waiting network after another. Its place is what the
// network did here: those that keep failing (`failing`) go last; of the
// others, one with a
// history of right staff sign-ins that its failures do not outweigh
// (`known`, login_throttle.h) goes before one without, then those that
// failed least first
// (`failures`: the recent failures of the client's network, in the unit
// of its turn, where right sign-ins never count); alike, in rotation. A
// network's place is what the latest of its sign-ins to settle told
// (networkStandsAt), or to join, whichever came last.
// Tries not yet tested are no history: they never lower a network's
// place, so an office behind one address with hundreds waiting takes its
// turns as a network with one does. A hash waits at most
// the wait bound (setPasswordHashWait); one not run by then, or whose
// client has gone before its turn, is dropped. One in turn that finds the
// hashes waiting at their bound (setPasswordHashesWaiting) is refused
// unless a network whose place is worse gives up its latest waiting place
// in its place, or one as placed with more than one more waiting does; the
// networks that keep failing share half the bound. A hash not run so
// throws HashNotRun. Hashes without one (a password being set) wait in
// turn in a network of their own that has never failed; never refused,
// they too wait at most the wait bound.
class HashTurn {
 public:
  enum class Place { Ahead, InTurn };
  HashTurn(Place place, std::string network, std::function<bool()> clientGone, long long failures = 0,
           bool failing = false, std::string share = {}, bool known = false);
  ~HashTurn();
  HashTurn(const HashTurn&) = delete;
  HashTurn& operator=(const HashTurn&) = delete;

  Place place;
  std::string network;
  std::function<bool()> clientGone;
  long long failures;
  bool failing;
  std::string share;
  bool known;
  // Set once a helper is given it in turn: whether its network was placed
  // as one with a history then, so that its failure counts against that.
  bool servedWithAHistory = false;

 private:
  HashTurn* outer_;
};

class HashNotRun : public std::runtime_error {
 public:
  enum class Why { ClientGone, TooMany, TooLong };
  explicit HashNotRun(Why why);
  Why why;
};

// The most hashes in turn that may wait for a helper at once; 0 for no
// bound. Whether a hash in turn of `network`, with its standing, would be
// refused now (a sign-in asks before it takes its tries).
inline constexpr std::size_t kDefaultPasswordHashesWaiting = 200;
void setPasswordHashesWaiting(std::size_t most);
std::size_t passwordHashesWaiting();
bool wouldRefuseHashOf(std::string_view network, long long failures = 0, bool failing = false, bool known = false);
// What a sign-in just settled says of its network: its hashes waiting in
// turn take that place from now on. Whether any of its hashes wait in turn
// now, whose place that would change.
void networkStandsAt(std::string_view network, long long failures, bool failing, bool known);
bool networkWaitsInTurn(std::string_view network);
// The longest a hash waits for its turn.
inline constexpr std::chrono::milliseconds kDefaultPasswordHashWait{10000};
void setPasswordHashWait(std::chrono::milliseconds longest);

// The longest password that is checked: a longer one is a wrong password at
// once, without a hash, and none longer is hashed to be stored (it could
// never be checked). Bounded by what a helper takes.
inline constexpr std::size_t kDefaultPasswordCheckBytes = 4096;
void setPasswordCheckBytes(std::size_t bytes);

// The stored form of a password; throws std::length_error for one longer
// than the check bound.
std::string hashPassword(std::string_view password);
// Whether the password (any letter case) matches the stored form. A stored
// value that is no hash never matches.
bool verifyPassword(std::string_view password, std::string_view stored);
// Checks the password against the hash of a password nobody has, for a
// sign-in whose account does not exist, so that its answer takes the time
// of a real check. Always false.
bool verifyPasswordOfNoAccount(std::string_view password);
// A stored hash of no password at the current cost, in the form the hasher
// writes, with a random salt and digest: testing a password against it
// costs one check, as an account's does, and making it costs none.
std::string hashOfNoPassword();
// The same for a password whose letter case counts (room passwords): the
// exact text is hashed and compared.
std::string hashExactPassword(std::string_view password);
bool verifyExactPassword(std::string_view password, std::string_view stored);
// A new random password of letters and digits (shown once, never stored).
std::string randomPassword(std::size_t length = 10);

}  // namespace lumora::runtime::access
