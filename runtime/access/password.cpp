// Password hashing over libsodium, in helper processes when the server
// started them.
#include "runtime/access/password.h"

#include <signal.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/db/statement_count.h"
#include "platform/http/host.h"
#include "platform/sys/helper_process.h"
#include "platform/sys/random.h"
#include "platform/value/value.h"
#include "runtime/frame/page_runner.h"

namespace lumora::runtime::access {
namespace {

std::atomic<HashCost> gCost{HashCost::Interactive};

// ---- the helper processes' protocol: one request, one answer ----
// Request: op ('H' hash, 'V' verify), opslimit, memlimit, then two texts
// (the lower-cased password, and for 'V' the stored hash), each as a
// 32-bit length and its bytes. Answer: the libsodium result code and, for
// 'H', the stored form.

bool writeAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool readAll(int fd, void* data, std::size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool writeText(int fd, std::string_view s) {
  const auto n = static_cast<std::uint32_t>(s.size());
  return writeAll(fd, &n, sizeof n) && writeAll(fd, s.data(), s.size());
}

bool readText(int fd, std::string& s, std::size_t limit) {
  std::uint32_t n = 0;
  if (!readAll(fd, &n, sizeof n) || n > limit) return false;
  s.resize(n);
  return readAll(fd, s.data(), n);
}

struct HashRequest {
  char op = 'H';
  unsigned long long ops = 0;
  std::size_t mem = 0;
  std::string password, stored;
};

struct HashAnswer {
  int rc = -1;
  std::string out;
};

HashAnswer compute(const HashRequest& q) {
  HashAnswer a;
  if (q.op == 'H') {
    char out[crypto_pwhash_STRBYTES];
    a.rc = crypto_pwhash_str_alg(out, q.password.data(), q.password.size(), q.ops, q.mem,
                                 crypto_pwhash_ALG_ARGON2ID13);
    if (a.rc == 0) a.out = out;
  } else {
    a.rc = crypto_pwhash_str_verify(q.stored.c_str(), q.password.data(), q.password.size());
  }
  return a;
}

// What a helper reads of one text; the server never sends more (a longer
// text would end the helper).
constexpr std::size_t kTextLimit = 1 << 20;

bool fitsHelper(const HashRequest& q) { return q.password.size() <= kTextLimit && q.stored.size() <= kTextLimit; }

[[noreturn]] void serveHashes(int fd) {
  // The server's signals are not the helper's: it ends when the server
  // goes, as its socket closes, or with it at once.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  if (sodium_init() < 0 || !sys::announceHelperReady(fd)) ::_exit(1);
  for (;;) {
    HashRequest q;
    std::uint64_t mem = 0;
    if (!readAll(fd, &q.op, 1) || !readAll(fd, &q.ops, sizeof q.ops) || !readAll(fd, &mem, sizeof mem) ||
        !readText(fd, q.password, kTextLimit) || !readText(fd, q.stored, kTextLimit))
      ::_exit(0);
    q.mem = static_cast<std::size_t>(mem);
    const HashAnswer a = compute(q);
    sodium_memzero(q.password.data(), q.password.size());
    if (!writeAll(fd, &a.rc, sizeof a.rc) || !writeText(fd, a.out)) ::_exit(0);
  }
}

// One exchange with a helper; nothing when the helper is gone.
std::optional<HashAnswer> askHelper(int fd, const HashRequest& q) {
  const std::uint64_t mem = q.mem;
  if (!writeAll(fd, &q.op, 1) || !writeAll(fd, &q.ops, sizeof q.ops) || !writeAll(fd, &mem, sizeof mem) ||
      !writeText(fd, q.password) || !writeText(fd, q.stored))
    return std::nullopt;
  HashAnswer a;
  if (!readAll(fd, &a.rc, sizeof a.rc) || !readText(fd, a.out, crypto_pwhash_STRBYTES)) return std::nullopt;
  return a;
}

// A helper's socket, closed once the last hash that uses it lets go.
struct HelperLink {
  HelperLink(int p, int f) : pid(p), fd(f) {}
  ~HelperLink() { ::close(fd); }
  HelperLink(const HelperLink&) = delete;
  HelperLink& operator=(const HelperLink&) = delete;
  const int pid, fd;
};

// The HashTurn living on this thread, innermost first.
thread_local HashTurn* tTurn = nullptr;

// Hashing is memory-hard and slow on purpose: without a bound, a burst of
// sign-ins takes every core and every page thread. Each running hash holds
// a slot; a slot may have a helper process, whose memory churn then stays
// out of the server's own address space. Waiting hashes take free slots
// ahead first within their share, by account in rotation, then in turn by
// network (HashTurn).
class HashGate {
 public:
  explicit HashGate(int limit) { setLimit(limit); }
  void setLimit(int limit) {
    std::lock_guard lock(m_);
    limit_ = std::max(1, limit);
    while (slots_.size() < static_cast<std::size_t>(limit_)) slots_.emplace_back();
    passTurns();
  }
  void setMostWaiting(std::size_t most) {
    std::lock_guard lock(m_);
    mostInTurn_ = most;
  }
  void setLongestWait(std::chrono::milliseconds longest) {
    std::lock_guard lock(m_);
    longestWait_ = std::max(std::chrono::milliseconds(0), longest);
  }
  // The keeper's: a helper that serves, and one that has ended.
  void addHelper(int pid, int fd) {
    std::lock_guard lock(m_);
    auto it = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.helper; });
    if (it == slots_.end()) it = slots_.insert(slots_.end(), Slot{});
    it->helper = std::make_shared<HelperLink>(pid, fd);
    ++helpers_;
  }
  // By its process id: its socket's number may already serve another.
  void helperEnded(int pid) {
    std::lock_guard lock(m_);
    for (Slot& s : slots_)
      if (s.helper && s.helper->pid == pid) s.helper.reset();
    --helpers_;
  }
  HashLoad load() {
    std::lock_guard lock(m_);
    return {limit_, peak_, helpers_, static_cast<int>(ahead_.waiting + networks_.waiting), run_};
  }
  void resetPeak() {
    std::lock_guard lock(m_);
    peak_ = busy_;
    run_ = 0;
    turns_.clear();
  }
  std::vector<std::string> turns() {
    std::lock_guard lock(m_);
    return {turns_.begin(), turns_.end()};
  }
  bool wouldRefuse(std::string_view network, long long failures, bool failing, bool known) {
    std::lock_guard lock(m_);
    return !roomFor(network, failures, failing, known, Room::Look);
  }
  std::size_t mostWaiting() {
    std::lock_guard lock(m_);
    return mostInTurn_;
  }
  bool waitsInTurn(std::string_view network) {
    std::lock_guard lock(m_);
    return networks_.byName.count(std::string(network)) > 0;
  }
  void standsAt(std::string_view network, long long failures, bool failing, bool known) {
    std::lock_guard lock(m_);
    const auto it = networks_.byName.find(std::string(network));
    if (it == networks_.byName.end()) return;
    Line& line = it->second;
    // The waiters that count against the failing budget move with it.
    for (Waiter* w : line.waiters) {
      if (w->failing == failing) continue;
      if (failing) {
        ++failingInTurn_;
      } else {
        --failingInTurn_;
      }
      w->failing = failing;
    }
    line.failures = std::max(0LL, failures);
    line.failing = failing;
    line.known = known;
  }
  HashAnswer run(const HashRequest& q) {
    http::SlowWork aside;
    // The page's database handle serves other pages while this one waits.
    frame::handBackPageConnection();
    const auto [slot, helper] = take();
    std::optional<HashAnswer> a;
    bool failed = false;
    if (helper && fitsHelper(q)) {
      a = askHelper(helper->fd, q);
      // The helper died, or its answer is out of step: it is ended (the
      // keeper replaces it) and this hash is done here.
      if (!a) {
        ::shutdown(helper->fd, SHUT_RDWR);
        failed = true;
      }
    }
    if (!a) a = compute(q);
    release(slot, failed ? helper : nullptr);
    return *a;
  }

 private:
  struct Slot {
    std::shared_ptr<HelperLink> helper;  // none: the slot hashes here
    bool busy = false;
  };
  struct Waiter {
    enum class State { Waiting, Granted, Dropped, Refused };
    bool ahead = false;
    bool mayBeRefused = false;
    bool failing = false, known = false;
    bool servedKnown = false;  // given a helper while its network had a history
    long long failures = 0;
    std::string network;
    std::string share;  // ahead: whose share of the ahead line
    const std::function<bool()>* clientGone = nullptr;
    State state = State::Waiting;
    std::size_t slot = 0;
    std::condition_variable cv;
    bool gone() const { return clientGone && *clientGone && (*clientGone)(); }
  };
  // The hashes of one network in turn (or of one share ahead), in order of
  // arrival, and what the latest of them knew of the network's failures
  // and of its other tries in flight.
  struct Line {
    std::deque<Waiter*> waiters;
    long long failures = 0;
    bool failing = false, known = false;
  };
  // A network's place in turn, lower first: those that keep failing last,
  // then those without a history of right sign-ins, then by failures.
  using Rank = std::tuple<bool, bool, long long>;
  static Rank placeOf(bool failing, bool known, long long failures) { return {failing, !known, failures}; }
  static Rank placeOf(const Line& line) { return placeOf(line.failing, line.known, line.failures); }
  // Lines by name and the order in which they take their turns: a line
  // without waiters leaves the turns, so that it takes one turn again when
  // it next has one.
  struct Lines {
    std::unordered_map<std::string, Line> byName;
    std::deque<std::string> order;
    std::size_t waiting = 0;
    Line& add(const std::string& name, Waiter* w) {
      Line& line = byName[name];
      if (line.waiters.empty()) order.push_back(name);
      line.waiters.push_back(w);
      ++waiting;
      return line;
    }
    // The first waiter of the line at `at`, whose line then goes to the back.
    Waiter* take(std::deque<std::string>::iterator at) {
      const std::string name = std::move(*at);
      order.erase(at);
      const auto it = byName.find(name);
      Waiter* w = it->second.waiters.front();
      it->second.waiters.pop_front();
      --waiting;
      if (it->second.waiters.empty()) {
        byName.erase(it);
      } else {
        order.push_back(name);
      }
      return w;
    }
    // Those for which `out` holds leave; `out` may end them.
    template <class F>
    void remove(Line& line, F&& out) {
      waiting -= std::erase_if(line.waiters, out);
    }
    void dropEmpty() {
      for (auto it = byName.begin(); it != byName.end();) {
        if (!it->second.waiters.empty()) {
          ++it;
          continue;
        }
        std::erase(order, it->first);
        it = byName.erase(it);
      }
    }
  };

  // Waits for a free slot, one with a helper where there is one.
  std::pair<std::size_t, std::shared_ptr<HelperLink>> take() {
    Waiter w;
    if (const HashTurn* turn = tTurn) {
      w.ahead = turn->place == HashTurn::Place::Ahead;
      w.mayBeRefused = !w.ahead;
      w.network = turn->network;
      w.share = turn->share;
      w.clientGone = &turn->clientGone;
      w.failures = std::max(0LL, turn->failures);
      w.failing = turn->failing;
      w.known = turn->known;
    } else {
      // A password being set waits in a turn of its own.
      w.network = std::string(1, '\0');
    }
    std::unique_lock lock(m_);
    if (w.mayBeRefused && !roomFor(w.network, w.failures, w.failing, w.known, Room::Make))
      throw HashNotRun(HashNotRun::Why::TooMany);
    if (w.ahead) {
      ahead_.add(w.share, &w);
    } else {
      Line& line = networks_.add(w.network, &w);
      if (w.failing) ++failingInTurn_;
      line.failures = w.failures;
      line.failing = w.failing;
      line.known = w.known;
    }
    passTurns();
    const auto deadline = std::chrono::steady_clock::now() + longestWait_;
    if (!w.cv.wait_until(lock, deadline, [&] { return w.state != Waiter::State::Waiting; })) {
      // Not run within the bound: it leaves its line untested.
      leave(w);
      throw HashNotRun(HashNotRun::Why::TooLong);
    }
    if (w.state == Waiter::State::Dropped) throw HashNotRun(HashNotRun::Why::ClientGone);
    if (w.state == Waiter::State::Refused) throw HashNotRun(HashNotRun::Why::TooMany);
    if (tTurn) tTurn->servedWithAHistory = w.servedKnown;
    return {w.slot, slots_[w.slot].helper};
  }

  void release(std::size_t i, const std::shared_ptr<HelperLink>& failed) {
    std::lock_guard lock(m_);
    if (failed && slots_[i].helper == failed) slots_[i].helper.reset();
    slots_[i].busy = false;
    --busy_;
    passTurns();
  }

  // Under m_: a waiter still waiting leaves its line.
  void leave(Waiter& w) {
    Lines& lines = w.ahead ? ahead_ : networks_;
    const auto it = lines.byName.find(w.ahead ? w.share : w.network);
    if (it == lines.byName.end()) return;
    bool left = false;
    lines.remove(it->second, [&](const Waiter* x) { return x == &w && (left = true); });
    if (left) forget(w);
    lines.dropEmpty();
  }

  // Under m_: what a waiter that has left its line counted.
  void forget(const Waiter& w) {
    if (!w.ahead && w.failing) --failingInTurn_;
  }

  // Under m_: whether a hash in turn of the network may wait. At the bound
  // (for the networks that keep failing, at their half of it) the waiters
  // whose clients have gone leave first; then the network whose place is
  // worst, if worse than this one's, gives up its latest, else the one with
  // the most waiting of those placed as this one or worse, if it has more
  // than one more (with Look, only whether one would).
  enum class Room { Look, Make };
  bool roomFor(std::string_view network, long long failures, bool failing, bool known, Room room) {
    const auto full = [&] {
      return mostInTurn_ > 0 &&
             (networks_.waiting >= mostInTurn_ || (failing && failingInTurn_ >= failingBudget()));
    };
    if (!full()) return true;
    dropGone();
    if (!full()) return true;
    const bool allFull = networks_.waiting >= mostInTurn_;
    const Rank place = placeOf(failing, known, failures);
    const auto mine = networks_.byName.find(std::string(network));
    const std::size_t own = mine == networks_.byName.end() ? 0 : mine->second.waiters.size();
    // Who may give way: any network when the whole bound is full, else
    // (only the failing budget is) the networks that keep failing.
    Line* worst = nullptr;
    Line* most = nullptr;
    for (auto& [name, line] : networks_.byName) {
      if (name == network || !(allFull || line.failing) || !refusable(line)) continue;
      if (!worst || placeOf(line) > placeOf(*worst)) worst = &line;
      // A network gives way for its many waiting only to one placed no
      // worse: many waiting, which may be right, never give a worse placed
      // network an office's place.
      if (placeOf(line) >= place && (!most || line.waiters.size() > most->waiters.size())) most = &line;
    }
    Line* victim = worst && placeOf(*worst) > place               ? worst
                   : most && most->waiters.size() > own + 1 ? most
                                                            : nullptr;
    if (!victim) return false;
    if (room == Room::Look) return true;
    for (auto it = victim->waiters.end(); it != victim->waiters.begin();) {
      --it;
      if (!(*it)->mayBeRefused) continue;
      Waiter& refused = **it;
      victim->waiters.erase(it);
      --networks_.waiting;
      forget(refused);
      end(refused, Waiter::State::Refused);
      networks_.dropEmpty();
      return true;
    }
    return false;
  }

  static bool refusable(const Line& line) {
    return std::any_of(line.waiters.begin(), line.waiters.end(), [](const Waiter* w) { return w->mayBeRefused; });
  }

  std::size_t failingBudget() const { return std::max<std::size_t>(1, mostInTurn_ / 2); }

  // Under m_: the waiters in turn whose clients have gone leave. A look
  // at every client costs a call each, so at the bound, where each new
  // hash asks, it is made a few times a second at most.
  void dropGone() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastSweep_ < kSweepEvery) return;
    lastSweep_ = now;
    for (Lines* lines : {&networks_, &ahead_}) {
      for (auto& [name, line] : lines->byName)
        lines->remove(line, [&](Waiter* w) {
          if (!w->gone()) return false;
          forget(*w);
          end(*w, Waiter::State::Dropped);
          return true;
        });
      lines->dropEmpty();
    }
  }

  static void end(Waiter& w, Waiter::State state) {
    w.state = state;
    w.cv.notify_one();
  }

  // Under m_: the next waiter. Ahead first, one of each share in turn,
  // but while hashes in turn wait only kAheadTurns in a row, and no share
  // twice in a row of them: one account's crowd delays those in turn by
  // one turn at most, as it delays another account's. Then the network
  // placed best, of those alike in the order of their turns.
  Waiter* next() {
    if (ahead_.waiting > 0) {
      if (networks_.waiting == 0) {
        ++aheadInARow_;
        aheadRun_.clear();
        return ahead_.take(ahead_.order.begin());
      }
      // The first share in the rotation that has had no turn in this row.
      const auto share = std::find_if(ahead_.order.begin(), ahead_.order.end(), [&](const std::string& s) {
        return std::find(aheadRun_.begin(), aheadRun_.end(), s) == aheadRun_.end();
      });
      if (aheadInARow_ < kAheadTurns && share != ahead_.order.end()) {
        ++aheadInARow_;
        aheadRun_.push_back(*share);
        return ahead_.take(share);
      }
    }
    aheadInARow_ = 0;
    aheadRun_.clear();
    if (networks_.waiting == 0) return nullptr;
    auto pick = networks_.order.end();
    Rank best;
    for (auto it = networks_.order.begin(); it != networks_.order.end(); ++it) {
      const auto line = networks_.byName.find(*it);
      assert(line != networks_.byName.end() && !line->second.waiters.empty() && "a network in turn has waiters");
      if (line == networks_.byName.end()) continue;
      const Rank place = placeOf(line->second);
      if (pick == networks_.order.end() || place < best) {
        pick = it;
        best = place;
      }
    }
    if (pick == networks_.order.end()) return nullptr;
    Waiter* w = networks_.take(pick);
    w->servedKnown = !std::get<1>(best);
    forget(*w);
    return w;
  }

  // Under m_: free slots go to waiters whose clients are still there.
  void passTurns() {
    while (busy_ < limit_) {
      Waiter* w = next();
      if (!w) return;
      if (w->gone()) {
        end(*w, Waiter::State::Dropped);
        continue;
      }
      std::size_t i = slots_.size();
      for (std::size_t j = 0; j < slots_.size(); ++j) {
        if (slots_[j].busy) continue;
        if (i == slots_.size()) i = j;
        if (slots_[j].helper) {
          i = j;
          break;
        }
      }
      assert(i < slots_.size() && "the limit never passes the slots");
      slots_[i].busy = true;
      ++busy_;
      ++run_;
      peak_ = std::max(peak_, busy_);
      turns_.push_back(w->ahead                              ? w->share + "@" + w->network
                       : w->network == std::string(1, '\0') ? std::string()
                                                            : w->network);
      if (turns_.size() > kTurnsKept) turns_.pop_front();
      w->slot = i;
      end(*w, Waiter::State::Granted);
    }
  }

  // Turns in a row the ahead line takes while hashes in turn wait.
  static constexpr int kAheadTurns = 3;
  std::mutex m_;
  int limit_ = 0;
  std::vector<Slot> slots_;  // never fewer than the limit
  int busy_ = 0;
  int peak_ = 0, helpers_ = 0;
  long long run_ = 0;
  // The shares with hashes waiting ahead, and the networks with hashes in
  // turn waiting.
  Lines ahead_;
  int aheadInARow_ = 0;
  std::vector<std::string> aheadRun_;  // the shares served in that row
  Lines networks_;
  std::size_t failingInTurn_ = 0;
  std::size_t mostInTurn_ = kDefaultPasswordHashesWaiting;
  std::chrono::milliseconds longestWait_ = kDefaultPasswordHashWait;
  static constexpr auto kSweepEvery = std::chrono::milliseconds(100);
  std::chrono::steady_clock::time_point lastSweep_{};
  static constexpr std::size_t kTurnsKept = 4096;
  std::deque<std::string> turns_;
};

// Never destroyed: at exit its helpers' sockets would close, and the
// keeper would see the helpers end and start others.
HashGate& gate() {
  static auto* g = new HashGate(std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2)));
  return *g;
}

std::atomic<std::size_t> gCheckBytes{kDefaultPasswordCheckBytes};

}  // namespace

void setPasswordHashCost(HashCost cost) { gCost = cost; }

void setPasswordHashLimit(int limit) { gate().setLimit(limit); }

void setPasswordCheckBytes(std::size_t bytes) { gCheckBytes = std::min(bytes, kTextLimit); }

void servePasswordHashesWhenAsked(int argc, char** argv) {
  if (const auto fd = sys::helperSocketOf(argc, argv, kPasswordHasherMode)) serveHashes(*fd);
}

int startPasswordHashers(int count, sys::EventLog& log) {
  sys::startSodium();
  static sys::HelperKeeper* keeper = new sys::HelperKeeper(
      std::string(kPasswordHasherMode), "lumora-hasher", log,
      {[](int pid, int fd) { gate().addHelper(pid, fd); }, [](int pid) { gate().helperEnded(pid); }});
  gate().setLimit(0);  // read as 1 while they start
  const int started = keeper->start(count);
  // With helpers, the slots that hash here are only for when one is gone;
  // without, as many hash here.
  gate().setLimit(started > 0 ? started : count);
  return started;
}

HashTurn::HashTurn(Place p, std::string n, std::function<bool()> gone, long long f, bool fails, std::string sh,
                   bool k)
    : place(p),
      network(std::move(n)),
      clientGone(std::move(gone)),
      failures(f),
      failing(fails),
      share(std::move(sh)),
      known(k),
      outer_(tTurn) {
  tTurn = this;
}
HashTurn::~HashTurn() { tTurn = outer_; }

HashNotRun::HashNotRun(Why w)
    : std::runtime_error(w == Why::ClientGone ? "the client went before its password was checked"
                         : w == Why::TooMany  ? "too many password checks wait"
                                              : "the password check waited too long for its turn"),
      why(w) {}

void setPasswordHashesWaiting(std::size_t most) { gate().setMostWaiting(most); }

std::size_t passwordHashesWaiting() { return gate().mostWaiting(); }

bool wouldRefuseHashOf(std::string_view network, long long failures, bool failing, bool known) {
  return gate().wouldRefuse(network, failures, failing, known);
}

void networkStandsAt(std::string_view network, long long failures, bool failing, bool known) {
  gate().standsAt(network, failures, failing, known);
}

bool networkWaitsInTurn(std::string_view network) { return gate().waitsInTurn(network); }

void setPasswordHashWait(std::chrono::milliseconds longest) { gate().setLongestWait(longest); }

HashLoad passwordHashLoad() { return gate().load(); }

void resetPasswordHashPeak() { gate().resetPeak(); }

std::vector<std::string> passwordHashTurns() { return gate().turns(); }

namespace {

// Every hash waits its turn at the gate: never while the thread holds a
// transaction open, which would keep the database's other writers waiting
// as long.
HashAnswer runHash(const HashRequest& q) {
  db::waitOutsideTheDatabase("a password hash");
  return gate().run(q);
}

// A password past the bound is refused before it is copied: it is a wrong
// password at once, as cheap for an account as for none.
bool isPastTheBound(std::string_view password) { return password.size() > gCheckBytes; }

// The digest the hasher stores after the salt.
constexpr std::size_t kStoredDigestBytes = 32;

// What a new hash costs now: passes, and memory in bytes.
std::pair<unsigned long long, std::size_t> costNow() {
  if (gCost == HashCost::Minimal) return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

std::string hashText(std::string text) {
  sys::startSodium();
  HashRequest q;
  q.op = 'H';
  q.password = std::move(text);
  std::tie(q.ops, q.mem) = costNow();
  const HashAnswer a = runHash(q);
  sodium_memzero(q.password.data(), q.password.size());
  if (a.rc != 0) throw std::runtime_error("out of memory while hashing a password");
  return a.out;
}

// A new password past the bound could never be checked: it is not stored.
void refusePastTheBound(std::string_view password) {
  if (isPastTheBound(password)) throw std::length_error("a password longer than the longest one checked is not stored");
}

bool verifyText(std::string text, std::string_view stored) {
  sys::startSodium();
  if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
  HashRequest q;
  q.op = 'V';
  q.password = std::move(text);
  q.stored = std::string(stored);
  const HashAnswer a = runHash(q);
  sodium_memzero(q.password.data(), q.password.size());
  return a.rc == 0;
}

}  // namespace

std::string hashOfNoPassword() {
  sys::startSodium();
  const auto [ops, mem] = costNow();
  const auto base64 = [](std::size_t n) {
    std::vector<unsigned char> bytes(n);
    randombytes_buf(bytes.data(), n);
    std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
  };
  return "$argon2id$v=19$m=" + std::to_string(mem / 1024) + ",t=" + std::to_string(ops) + ",p=1$" +
         base64(crypto_pwhash_SALTBYTES) + "$" + base64(kStoredDigestBytes);
}

std::string hashPassword(std::string_view password) {
  refusePastTheBound(password);
  return hashText(toLowerAscii(password));
}
bool verifyPassword(std::string_view password, std::string_view stored) {
  return !isPastTheBound(password) && verifyText(toLowerAscii(password), stored);
}
bool verifyPasswordOfNoAccount(std::string_view password) {
  if (isPastTheBound(password)) return false;
  verifyText(toLowerAscii(password), hashOfNoPassword());
  return false;
}
std::string hashExactPassword(std::string_view password) {
  refusePastTheBound(password);
  return hashText(std::string(password));
}
bool verifyExactPassword(std::string_view password, std::string_view stored) {
  return !isPastTheBound(password) && verifyText(std::string(password), stored);
}

std::string randomPassword(std::size_t length) {
  sys::startSodium();
  static constexpr char kChars[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789";
  std::string out;
  for (std::size_t i = 0; i < length; ++i)
    out += kChars[randombytes_uniform(sizeof kChars - 1)];
  return out;
}

}  // namespace lumora::runtime::access
