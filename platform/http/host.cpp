// The HTTP host. Each socket thread runs an io_context of its own, so the
// handlers of one connection never run at once. Pages run one request of a
// session at a time: on the connection's own socket thread while the pages
// answer without waiting on another server (the embedded database), else on
// the worker pool, whose worker writes the response itself. A page that
// runs long on a socket thread hands that thread's other connections to
// another thread, so no connection waits behind it. A page that must wait
// for other requests parks its request (Response::park): the host keeps it
// with no thread until its ticket is woken or its time comes, then runs
// the page again.
// Beast speaks std::string_view, as the rest of the system does.
#define BOOST_BEAST_USE_STD_STRING_VIEW
#include "platform/http/host.h"

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/http/folder_calls.h"
#include "platform/http/http_util.h"
#include "platform/http/public_files.h"
#include "platform/http/source_names.h"
#include "platform/sys/local_files.h"
#include "platform/sys/restore_room.h"
#include "platform/http/origin.h"

namespace lumora::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bh = boost::beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// A client silent this long, while we wait for or send a request, is dropped.
constexpr auto kIdleLimit = std::chrono::seconds(60);
// After refusing a body we still read what the client sends for a while, so
// that it sees the answer instead of a reset connection.
constexpr auto kDrainLimit = std::chrono::seconds(5);
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
// A body's bytes are counted in this many slices of its rate window.
constexpr std::size_t kRateSlices = 10;
constexpr std::size_t kFileChunk = 64 * 1024;

const std::string& currentDate() {
  thread_local std::time_t cachedAt = -1;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != cachedAt) {
    cachedAt = now;
    text = detail::httpDate(now);
  }
  return text;
}

// The date of an Expires header; most pages give the same minutes, so the
// text is kept for the second it stands for.
const std::string& dateOf(std::time_t at) {
  thread_local std::time_t cachedAt = -1;
  thread_local std::string text;
  if (at != cachedAt) {
    cachedAt = at;
    text = detail::httpDate(at);
  }
  return text;
}

// Fetch destinations that are not a document: a page loaded as one of these
// was placed in someone else's markup.
bool isSubresourceDest(std::string_view dest) {
  static constexpr std::string_view kDests[] = {
      "audio",  "audioworklet", "embed",         "font",   "image",        "manifest",
      "object", "paintworklet", "report",        "script", "serviceworker", "sharedworker",
      "style",  "track",        "video",         "worker", "xslt"};
  for (const auto d : kDests)
    if (iequals(dest, d)) return true;
  return false;
}

// The answer to a post from another origin's page.
constexpr std::string_view kOtherOriginRefused = "对不起,请在本系统的页面中提交!";

// A script page loaded by <script src> of one of this site's pages.
bool isOwnScriptLoad(std::string_view dest, std::string_view site, bool servesScript) {
  return servesScript && iequals(dest, "script") && iequals(site, "same-origin");
}

std::string_view cookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const auto semi = header.find(';');
    std::string_view part = header.substr(0, semi);
    header = semi == std::string_view::npos ? std::string_view{} : header.substr(semi + 1);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    const auto eq = part.find('=');
    if (eq != std::string_view::npos && part.substr(0, eq) == name) {
      std::string_view v = part.substr(eq + 1);
      while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
      return v;
    }
  }
  return {};
}

// A value for a header line: line breaks would start a header of their own.
void appendHeaderSafe(std::string& out, std::string_view v) {
  for (const char c : v)
    if (c != '\r' && c != '\n' && c != '\0') out += c;
}

std::string headerSafe(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  appendHeaderSafe(out, v);
  return out;
}

bool isToken(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

// Cookie values may only hold cookie-octets; anything else is percent-encoded
// (the request side decodes it again).
std::string cookieSafe(std::string_view v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : v) {
    const auto u = static_cast<unsigned char>(c);
    const bool ok = u >= 0x21 && u <= 0x7E && c != '"' && c != ',' && c != ';' && c != '\\' && c != '%';
    if (ok) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string_view reasonFor(int code) {
  const auto r = bh::obsolete_reason(bh::int_to_status(static_cast<unsigned>(code)));
  if (r.empty() || r.front() == '<') return "Status";
  return r;
}

bool etagMatches(std::string_view header, std::string_view etag) {
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view tag = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    if (tag == "*") return true;
    if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
    if (tag == etag) return true;
  }
  return false;
}

using detail::ByteRange;
using detail::parseByteRange;

// If-Range: the range holds only while the file is the one the client has
// (its tag, or its modification time); anything else gets the whole file.
bool rangeStillCurrent(std::string_view ifRange, const char* etag, const struct stat& st) {
  if (ifRange.empty()) return true;
  if (ifRange.front() == '"' || ifRange.substr(0, 2) == "W/") return ifRange == etag;
  const auto since = detail::parseHttpDate(ifRange);
  return since && st.st_mtim.tv_sec <= *since;
}

bool isPicture(const std::string& mime) {
  return mime.rfind("image/", 0) == 0 && mime != "image/svg+xml";
}

// The folders the static branch answers from, and the upload folder.
std::vector<fs::path> servedRoots(const HostOptions& o) {
  std::vector<fs::path> roots = o.staticRoots;
  roots.insert(roots.begin(), o.webRoot);
  return roots;
}
fs::path uploadFolderOf(const HostOptions& o) {
  return o.uploadRoot.empty() && !o.webRoot.empty() ? o.webRoot / "file" : o.uploadRoot;
}

// The site prefix's parts ("/quellin/": 1), which the target as sent loses
// with them when the decoded path starts with the prefix.
std::size_t partsOf(std::string_view prefix) {
  return static_cast<std::size_t>(std::count(prefix.begin(), prefix.end(), '/')) - 1;
}

using detail::logError;

// Gives the system back the memory that threads of a storm freed: the
// allocator keeps it in the arenas of threads that have ended.
std::function<void()> gAfterStorm;  // HostOptions::afterStorm of the process's host

void releaseFreedMemory() {
  if (gAfterStorm) gAfterStorm();
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

}  // namespace

// The host's own types, kept out of the names others use.
namespace wire {

struct Conn;
struct HostCore;

struct Loop {
  std::mutex connsMutex;
  std::unordered_set<Conn*> conns;  // before ioc: the ioc's handlers hold connections
  asio::io_context ioc{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
  asio::steady_timer ticker{ioc};
  // Which thread runs the loop's handlers: the runner's generation, shifted
  // left once, with the low bit set while that runner is inside a page.
  // Only one runner at a time owns a generation; a newer one takes the loop
  // over (by a compare-and-swap while the page runs) and the older leaves
  // when its page is done.
  std::atomic<std::uint64_t> owner{0};
  std::atomic<SteadyClock::rep> pageSince{0};  // when the page inside began
  // Whether that is a static answer's call (handed on only past
  // kStaticRescueAfter) rather than a page (past kRescueAfter).
  std::atomic<bool> staticMark{false};
};

// The socket thread running a loop, and the generation it owns.
thread_local Loop* tLoop = nullptr;
thread_local std::uint64_t tGeneration = 0;

// The socket thread's loop marked as inside a page (or a static answer's
// call that may wait on a file server: `staticCall`) while this lives: past
// its bound the watcher hands the loop's other connections to another
// thread.
class InsidePage {
 public:
  explicit InsidePage(Loop& loop, bool staticCall = false) : loop_(loop), mine_(tGeneration << 1) {
    loop.staticMark.store(staticCall, std::memory_order_relaxed);
    loop.pageSince.store(SteadyClock::now().time_since_epoch().count(), std::memory_order_relaxed);
    loop.owner.store(mine_ | 1, std::memory_order_release);
  }
  // Fails when the loop was taken over meanwhile: this thread then leaves it.
  ~InsidePage() {
    std::uint64_t inPage = mine_ | 1;
    loop_.owner.compare_exchange_strong(inPage, mine_);
  }
  InsidePage(const InsidePage&) = delete;
  InsidePage& operator=(const InsidePage&) = delete;

 private:
  Loop& loop_;
  std::uint64_t mine_;
};

struct Exchange;

// A page request waiting for, or running on, the worker pool.
struct PageJob {
  std::shared_ptr<Conn> conn;
  std::shared_ptr<Session> session;
  bh::request<bh::string_body> req;
  bool newSession = false;
  // The visitor session of a request from another origin: never held and
  // its id never sent. A top-level navigation's Set-Cookie is stored even
  // when the request went without the Strict cookie, and would sign the
  // browser out of every window.
  bool detached = false;
  // Work that is no page (the upload guard's check): runs outside the
  // session's lane, which only pages keep.
  std::function<void()> task;
  // A request whose page parked it, run again: its request as first read.
  std::shared_ptr<Exchange> resumed;
};

// What a page produced, kept alive until it is written.
struct Exchange {
  std::optional<Request> request;
  Response response;
  std::string head;
};

// The page threads. A worker that runs out of work spins a little before it
// sleeps: under load the next page is usually a few microseconds away, and
// waking a sleeping thread costs more than the page. A job is claimed by
// counting `unclaimed_` down, so that spinning workers do not all rush the
// lock for one job. A worker that waits on slow work (a password hash)
// stands aside and a new thread takes its place, so a storm of sign-ins
// cannot hold every page thread; the extra threads end when the waits do.
class WorkerPool;
thread_local WorkerPool* tPool = nullptr;

class WorkerPool {
 public:
  template <class Run>
  void start(std::size_t threads, Run run) {
    run_ = std::move(run);
    {
      std::lock_guard lock(m_);
      base_ = threads;
      live_ = threads;
    }
    for (std::size_t i = 0; i < threads; ++i) spawn();
  }
  void post(PageJob job) {
    bool wake;
    {
      std::lock_guard lock(m_);
      queue_.push_back(std::move(job));
      unclaimed_.fetch_add(1);
      // Spinning workers see the jobs; a sleeper is woken only for jobs
      // beyond them. One that stops spinning looks again under the lock.
      wake = sleeping_ > 0 && unclaimed_.load() > static_cast<std::size_t>(spinning_.load());
    }
    if (wake) cv_.notify_one();
  }
  void enterSlow() {
    {
      std::lock_guard lock(m_);
      ++parked_;
      if (live_ - parked_ >= base_ || live_ >= base_ + kMaxExtra || stopping_) return;
      ++live_;  // counted now, started outside the lock: a new thread can take long
    }
    spawn();
  }
  void leaveSlow() {
    std::lock_guard lock(m_);
    --parked_;
  }
  void stop() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    cv_.notify_all();
  }
  void join() {
    std::unique_lock lock(m_);
    done_.wait(lock, [this] { return live_ == 0; });
  }

 private:
  // Beyond this many threads standing aside, waits hold page threads again.
  static constexpr std::size_t kMaxExtra = kMaxExtraPageThreads;
  static constexpr auto kLinger = std::chrono::seconds(30);

  // Starts a thread already counted in live_.
  void spawn() {
    try {
      std::thread([this] { work(); }).detach();
    } catch (const std::system_error& e) {
      logError(std::string("no page thread could be started: ") + e.what());
      std::lock_guard lock(m_);
      retireLocked();
    }
  }

  void work() {
    tPool = this;
    while (auto job = take()) run_(std::move(*job));
  }

  void retireLocked() {
    --live_;
    done_.notify_all();
  }

  bool claim() {
    std::size_t n = unclaimed_.load();
    while (n > 0)
      if (unclaimed_.compare_exchange_weak(n, n - 1)) return true;
    return false;
  }

  std::optional<PageJob> take() {
    constexpr auto kSpin = std::chrono::microseconds(20);
    constexpr int kMaxSpinning = 2;  // more would only burn the cores the sockets need
    bool claimed = claim();
    const bool spin = !claimed && spinning_.fetch_add(1) < kMaxSpinning;
    if (!claimed && !spin) spinning_.fetch_sub(1);
    const auto spinUntil = SteadyClock::now() + kSpin;
    for (int i = 0; spin && !stopping_.load(std::memory_order_relaxed); ++i) {
      if (claim()) {
        claimed = true;
        break;
      }
      if ((i & 63) == 63 && SteadyClock::now() > spinUntil) break;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (spin) spinning_.fetch_sub(1);
    std::unique_lock lock(m_);
    while (!claimed && !stopping_) {
      if (claim()) {
        claimed = true;
        break;
      }
      ++sleeping_;
      // A thread beyond the page threads (one took the place of a waiter)
      // ends after it has slept a while: a storm that comes back finds it.
      const bool timedOut = cv_.wait_for(lock, kLinger) == std::cv_status::timeout;
      --sleeping_;
      if (timedOut && live_ - parked_ > base_ && !claimed) {
        retireLocked();
        const bool last = live_ - parked_ == base_;
        lock.unlock();
        if (last) releaseFreedMemory();
        return std::nullopt;
      }
    }
    if (stopping_) {
      retireLocked();
      return std::nullopt;
    }
    PageJob job = std::move(queue_.front());
    queue_.pop_front();
    return job;
  }

  std::function<void(PageJob)> run_;
  std::mutex m_;
  std::condition_variable cv_, done_;
  std::deque<PageJob> queue_;
  std::atomic<std::size_t> unclaimed_{0};
  std::atomic<int> spinning_{0};
  int sleeping_ = 0;
  std::atomic<bool> stopping_{false};
  std::size_t base_ = 0, live_ = 0, parked_ = 0;
};

// The socket threads. Each runs one loop while it owns the loop's
// generation. A page that runs on a socket thread and waits (slow work, or
// longer than kRescueAfter) is overtaken: the loop passes to a spare thread
// and the waiting one leaves when its page is done, parking as a spare for
// a while; a static answer's call is overtaken only past kStaticRescueAfter,
// which a file server that answers does not reach. A watcher looks at the
// loops every millisecond while pages run on them, every
// kStaticRescueAfter while only static answers' calls do, and every
// kWatchIdle when none has lately; at each look it counts the calls of the
// file system that have waited past their bound (folder_calls.h).
class Runners;
thread_local Runners* tRunners = nullptr;

class Runners {
 public:
  static constexpr auto kRescueAfter = std::chrono::milliseconds(1);
  static constexpr auto kStaticRescueAfter = std::chrono::milliseconds(20);

  void start(const std::vector<std::unique_ptr<Loop>>& loops) {
    loops_ = &loops;
    // The tests' bound of a static answer's call (milliseconds).
    if (const char* ms = std::getenv("LUMORA_TEST_STATIC_RESCUE_MS"); ms && *ms)
      staticRescueAfter_ = std::chrono::milliseconds(std::atoll(ms));
    for (const auto& l : loops) hand(*l, 0);
    detail::watcherRuns(true);
    watcher_ = std::thread([this] { watchLoops(); });
  }

  // Takes the loop from the runner of `expected` (generation << 1 | 1: the
  // runner is inside a page) and hands it to another thread. False when the
  // page ended or another took the loop first.
  bool overtake(Loop& loop, std::uint64_t expected) {
    const std::uint64_t next = ((expected >> 1) + 1) << 1;
    if (!loop.owner.compare_exchange_strong(expected, next)) return false;
    hand(loop, next >> 1);
    return true;
  }

  void stop() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    cv_.notify_all();
    watchCv_.notify_all();
    if (watcher_.joinable()) {
      watcher_.join();
      detail::watcherRuns(false);
    }
  }

  void join() {
    std::unique_lock lock(m_);
    done_.wait(lock, [this] { return live_ == 0; });
  }

 private:
  static constexpr auto kLinger = std::chrono::seconds(30);
  static constexpr auto kWatchIdle = std::chrono::milliseconds(20);
  static constexpr auto kWatchBusyFor = std::chrono::milliseconds(100);

  struct Hand {
    Loop* loop;
    std::uint64_t generation;
  };

  // Gives the loop's generation to a spare thread, or to a new one.
  void hand(Loop& loop, std::uint64_t generation) {
    {
      std::lock_guard lock(m_);
      // Stopping: the loop ends anyway, and a thread started now could
      // outlive the host.
      if (stopping_) return;
      if (spares_ > 0) {
        handed_.push_back({&loop, generation});
        --spares_;
        cv_.notify_one();
        return;
      }
      ++live_;
    }
    try {
      std::thread([this, h = Hand{&loop, generation}] { runner(h); }).detach();
    } catch (const std::system_error& e) {
      // The page that waits finishes all the same; its loop resumes then.
      logError(std::string("no socket thread could be started: ") + e.what());
      std::lock_guard lock(m_);
      --live_;
      done_.notify_all();
    }
  }

  void runner(Hand h) {
    for (;;) {
      run(*h.loop, h.generation);
      std::unique_lock lock(m_);
      if (h.loop->ioc.stopped() || stopping_) break;
      ++spares_;
      const bool got = cv_.wait_for(lock, kLinger, [this] { return !handed_.empty() || stopping_; });
      if (!got || handed_.empty()) {
        --spares_;
        // The last spare of a storm to go: what the storm's threads freed goes back.
        if (!stopping_ && spares_ == 0) {
          lock.unlock();
          releaseFreedMemory();
        }
        break;
      }
      h = handed_.front();
      handed_.pop_front();
    }
    std::lock_guard lock(m_);
    --live_;
    done_.notify_all();
  }

  void run(Loop& loop, std::uint64_t generation) {
    tRunners = this;
    tLoop = &loop;
    tGeneration = generation;
    while ((loop.owner.load(std::memory_order_acquire) >> 1) == generation && !loop.ioc.stopped()) {
      try {
        loop.ioc.run_one();
      } catch (const std::exception& e) {
        logError(std::string("socket thread: ") + e.what());
      }
    }
    tLoop = nullptr;
    // What the page started (the next read) may wait in the loop's queue
    // without a wake-up, kept for the thread that left: wake the new one.
    if (!loop.ioc.stopped()) asio::post(loop.ioc, [] {});
  }

  void watchLoops() {
    std::unique_lock lock(m_);
    while (!stopping_) {
      const auto now = SteadyClock::now();
      bool busy = false, staticBusy = false;
      for (const auto& l : *loops_) {
        const std::uint64_t w = l->owner.load(std::memory_order_acquire);
        const auto since = SteadyClock::time_point(SteadyClock::duration(l->pageSince.load()));
        const bool isStatic = l->staticMark.load(std::memory_order_relaxed);
        if (now - since < kWatchBusyFor) (isStatic ? staticBusy : busy) = true;
        if ((w & 1) && now - since > (isStatic ? staticRescueAfter_ : SteadyClock::duration(kRescueAfter))) {
          lock.unlock();
          overtake(*l, w);
          lock.lock();
        }
      }
      lock.unlock();
      detail::lookForLateCalls();
      lock.lock();
      const SteadyClock::duration next =
          busy ? SteadyClock::duration(kRescueAfter) : staticBusy ? staticRescueAfter_ : SteadyClock::duration(kWatchIdle);
      watchCv_.wait_for(lock, next, [this] { return stopping_; });
    }
  }

  const std::vector<std::unique_ptr<Loop>>* loops_ = nullptr;
  SteadyClock::duration staticRescueAfter_ = kStaticRescueAfter;
  std::mutex m_;
  std::condition_variable cv_, done_, watchCv_;
  std::deque<Hand> handed_;
  std::size_t live_ = 0, spares_ = 0;
  bool stopping_ = false;
  std::thread watcher_;
};

struct HostCore {
  HostOptions opt;
  PageHandler& pages;
  SessionStore& store;
  // What the static branch may answer.
  PublicFiles served;
  // Server-side source asked for: never answered, each served folder that
  // holds some said once.
  SourceNotices sourceNotices{servedRoots(opt)};
  void sourceAsked(std::string_view path, const std::function<void()>& mayWait) {
    if (sourceNotices.allSaid()) return;
    const PublicFiles::Found found = served.find(path, false, mayWait);
    if (found || found.isSource()) sourceNotices.asked(found.path());
  }
  // The upload folder as its calls are counted: by its path until the
  // start has judged it (uploadRootJudgedLater), then where it really lies,
  // written once before uploadsJudged.
  std::string uploadsGiven, uploadsReal;
  std::atomic<bool> uploadsJudged{false};
  const std::string& uploads() const {
    return uploadsJudged.load(std::memory_order_acquire) ? uploadsReal : uploadsGiven;
  }
  // Set once a stop that ends the process has begun: nothing more is accepted.
  std::atomic<bool> closing{false};
  // Declared before the loops: connections that go with the loops still
  // settle their counts here.
  // Connections held per client address (the socket's peer).
  std::mutex perAddressMutex;
  std::unordered_map<std::string, std::size_t> perAddress;
  // Connections held, of connectionBound; of them, shedPending are chosen
  // to be shed and not yet gone.
  std::atomic<std::size_t> liveConns{0}, shedPending{0};
  std::size_t connectionBound = 0;
  SteadyClock::time_point lastShedNote{};  // the accept thread's
  std::atomic<bool> notedMalformed{false};
  std::vector<std::unique_ptr<Loop>> loops;
  // Declared after the loops: these hold sockets and timers of the loops.
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> sweepTimer;
  std::optional<asio::steady_timer> acceptRetry;
  WorkerPool pool;
  Runners runners;
  // Sessions with a request on the pool or a socket thread; a session is present while one
  // runs. Split by session so that workers seldom meet on one lock.
  struct LaneShard {
    std::mutex m;
    std::unordered_map<Session*, std::deque<PageJob>> lanes;
  };
  static constexpr std::size_t kLaneShards = 32;
  std::array<LaneShard, kLaneShards> laneShards;
  LaneShard& shardOf(const Session* s) {
    return laneShards[(reinterpret_cast<std::uintptr_t>(s) / alignof(Session)) % kLaneShards];
  }
  std::atomic<std::size_t> nextLoop{0};
  unsigned short boundPort = 0;
  std::size_t pageThreads = 0;
  std::mutex stopMutex;
  bool started = false, stopped = false, joined = false;

  HostCore(HostOptions o, PageHandler& p, SessionStore& s)
      : opt(std::move(o)), pages(p), store(s), served(servedRoots(opt), uploadFolderOf(opt), opt.privateFolders, opt.privatePlaces, opt.placesFolder) {
    gAfterStorm = opt.afterStorm;
    if (const fs::path u = uploadFolderOf(opt); !u.empty()) {
      std::error_code ec;
      const fs::path given = fs::absolute(u, ec);
      uploadsGiven = (ec ? u : given).lexically_normal().string();
      while (uploadsGiven.size() > 1 && uploadsGiven.back() == '/') uploadsGiven.pop_back();
      if (!opt.uploadRootJudgedLater) {
        uploadsReal = sys::realPath(u).string();
        uploadsJudged.store(true, std::memory_order_release);
      }
    }
  }

  void accept();
  bool makeRoom();
  bool admit(const std::string& address);
  void release(const std::string& address);
  void tick(Loop& loop);
  void sweep();
  void submit(PageJob job);
  void runNext(PageJob job);
  bool runsHere(const PageJob& job) const;
  void runHere(PageJob job);
  void runJob(PageJob job);
  // False when the page parked the request (it has taken the job).
  bool executePage(PageJob& job);
  Request::Init requestOf(Conn& conn, bh::request<bh::string_body>& req, bool balancer);
  // Requests whose pages wait for other requests (Response::park), held
  // with no thread until their ticket is woken or their time has come;
  // they keep their session's lane meanwhile.
  struct ParkedJob {
    PageJob job;
    std::shared_ptr<Exchange> ex;
    std::optional<asio::steady_timer> timer;
  };
  void park(PageJob& job, std::shared_ptr<Exchange> ex);
  void resume(const std::shared_ptr<ParkedJob>& held, WaitTicket* ticket);
  // When the host goes: the parked requests go with it, never run again.
  void closeParking();
  std::mutex parkedMutex;
  std::unordered_map<WaitTicket*, std::shared_ptr<WaitTicket>> parkedTickets;
  bool parkingClosed = false;
  std::string settleSession(PageJob& job);
  std::string clientAddress(const std::string& peer, bool balancer, const bh::request<bh::string_body>& req);
  // bodySize nullopt: the body is streamed (chunked, or to the close).
  std::string buildHead(const Response& resp, const std::string* sessionId, bool keepAlive,
                        bool http10, std::optional<std::size_t> bodySize, bool secure);
};

struct Conn : std::enable_shared_from_this<Conn> {
  enum class State { Reading, Busy, Writing, Draining, Closed };

  HostCore& host;
  Loop& loop;
  tcp::socket sock;
  // The socket's descriptor, which a page thread looks at while the page
  // runs (nothing closes the socket then but the host's stop).
  const int fd;
  beast::flat_buffer buf;
  std::optional<bh::request_parser<bh::string_body>> parser;
  // The ticker reads these from the connection's thread while a worker may
  // be finishing a page on it.
  std::atomic<State> state{State::Reading};
  std::atomic<SteadyClock::rep> lastActiveTicks{SteadyClock::now().time_since_epoch().count()};
  // When the first byte of the request head came; 0 while none has.
  std::atomic<SteadyClock::rep> headSince{0};
  // Set while startRead runs, which a page thread may call: the socket is
  // not the loop's to close until it has returned.
  std::atomic<bool> handingOver{false};
  // Chosen to be shed (counted in the host's shedPending until it is gone).
  std::atomic<bool> shedMarked{false};
  // The body being read: when it began (0: none), and its bytes per slice
  // of the rate window, the last slice counted being bodySlice.
  std::atomic<SteadyClock::rep> bodySince{0};
  std::array<std::uint32_t, kRateSlices> bodySlices{};
  std::uint64_t bodySlice = 0;
  bool bodyTooSlow = false;
  bool keepAlive = true;
  bool http10 = false;
  bool drainAfter = false;
  std::string remoteAddr;
  bool counted = false;  // among its address's connections
  unsigned short localPort = 0;

  // The response being written: head, then body, then the rest of the file.
  std::string out;
  std::string_view outBody;
  std::size_t outPos = 0;
  std::shared_ptr<void> outHold;
  std::string chunk;
  int fileFd = -1;
  std::uint64_t fileLeft = 0;
  // The site prefix as the request sent it, when its address had one.
  std::string prefixSent;
  // The folder the file being sent lies in, where its reads are counted
  // when the kernel does not tell of its changes (fileSlow).
  std::string fileFolder;
  bool fileSlow = false;

  Conn(HostCore& h, Loop& l, tcp::socket s, std::string peer, bool inCount)
      : host(h), loop(l), sock(std::move(s)), fd(sock.native_handle()), remoteAddr(std::move(peer)),
        counted(inCount) {
    ++host.liveConns;
    beast::error_code ec;
    const auto local = sock.local_endpoint(ec);
    if (!ec) localPort = local.port();
    std::lock_guard lock(loop.connsMutex);
    loop.conns.insert(this);
  }

  ~Conn() {
    closeServed(fileFd);
    if (counted) host.release(remoteAddr);
    if (shedMarked) --host.shedPending;
    --host.liveConns;
    std::lock_guard lock(loop.connsMutex);
    loop.conns.erase(this);
  }

  void touch() { lastActiveTicks = SteadyClock::now().time_since_epoch().count(); }

  // While its page runs: whether the client has closed its connection, and
  // so reads no answer. One that has only closed its sending side may still
  // read: an HTTP/1.1 client is sent an interim "100 Continue" once, which
  // one that has closed whole answers with a reset, seen at once on a near
  // link and by a later look on a far one. An HTTP/1.0 client may be sent
  // no interim answer, so a half-close cannot be told from a close there:
  // it is answered, as one still reading would be.
  bool clientGone(bool interimAllowed) {
    if (state == State::Closed) return true;
    pollfd p{fd, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if ((p.revents & (POLLHUP | POLLERR)) != 0) return true;
    if ((p.revents & POLLRDHUP) == 0) return false;
    if (!interimAllowed) return false;
    if (probed.exchange(true)) return false;
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    if (::send(fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(kContinue.size()))
      return true;
    pollfd reset{fd, 0, 0};
    return ::poll(&reset, 1, kResetWaitMs) > 0 && (reset.revents & (POLLHUP | POLLERR)) != 0;
  }
  // How long a look waits for the reset of a client that has closed whole.
  static constexpr int kResetWaitMs = 20;
  std::atomic<bool> probed{false};
  SteadyClock::duration quietFor(SteadyClock::time_point now) const {
    return now - SteadyClock::time_point(SteadyClock::duration(lastActiveTicks.load()));
  }

  // Waiting on its client, and so free to be shed: in a head, in a body,
  // idle between requests, or draining a refused body.
  bool sheddable() const {
    const State s = state;
    return (s == State::Reading || s == State::Draining) && !handingOver;
  }

  // On the connection's own loop: closes it if it is still as quiet as when
  // it was chosen (`since`, its last activity then) and may still be shed.
  void shed(SteadyClock::rep since) {
    if (sheddable() && lastActiveTicks.load() == since) return close();
    shedMarked = false;
    --host.shedPending;
  }

  void close() {
    if (state == State::Closed) return;
    state = State::Closed;
    beast::error_code ec;
    sock.shutdown(tcp::socket::shutdown_both, ec);
    sock.close(ec);
  }

  // ---- reading ----

  void startRead() {
    // Touched before it reads as waiting, so that a shed chosen before can
    // tell the connection has been busy since.
    handingOver = true;
    touch();
    state = State::Reading;
    headSince = 0;
    parser.emplace();
    parser->header_limit(kHeaderLimit);
    parser->body_limit(host.opt.maxBodyBytes);
    readHead();
    handingOver = false;
  }

  // The head, read and parsed piece by piece so that its deadline runs
  // from its first byte (a pipelined request's is in the buffer already).
  void readHead() {
    if (buf.size() > 0) {
      if (headSince.load(std::memory_order_relaxed) == 0) headSince = SteadyClock::now().time_since_epoch().count();
      beast::error_code ec;
      buf.consume(parser->put(buf.data(), ec));
      if (ec != bh::error::need_more) {
        if (!ec) headSince = 0;
        return onHeader(ec);
      }
    }
    sock.async_read_some(buf.prepare(beast::read_size(buf, 65536)), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->buf.commit(n);
      if (ec == asio::error::eof) {
        if (!self->parser->got_some()) return self->onReadError(bh::error::end_of_stream);
        return self->onReadError(bh::error::partial_message);
      }
      if (ec) return self->onReadError(ec);
      self->readHead();
    });
  }

  void onHeader(beast::error_code ec) {
    if (ec) return onReadError(ec);
    touch();
    if (parser->is_done()) return onRequest();
    if (iequals(parser->get()[bh::field::expect], "100-continue")) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(sock, asio::buffer(kContinue),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                          if (ec) return self->close();
                          self->readBody();
                        });
      return;
    }
    readBody();
  }

  void readBody() {
    if (bodySince.load(std::memory_order_relaxed) == 0) {
      bodySlices.fill(0);
      bodySlice = 0;
      bodyTooSlow = false;
      bodySince.store(SteadyClock::now().time_since_epoch().count(), std::memory_order_release);
    }
    // Piece by piece, so that a long upload that keeps moving is not idle.
    bh::async_read_some(sock, buf, *parser, [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      // Judged too slow meanwhile: the verdict stands.
      if (ec || self->bodyTooSlow) return self->onReadError(ec);
      self->touch();
      if (self->parser->is_done()) {
        self->bodySince = 0;
        return self->onRequest();
      }
      const auto now = SteadyClock::now();
      self->countBody(now, n);
      if (self->bodyBelowRate(now)) {
        self->bodyTooSlow = true;
        return self->onReadError(asio::error::timed_out);
      }
      self->readBody();
    });
  }

  // ---- the body's least rate ----

  SteadyClock::duration sliceLength() const {
    return std::max<SteadyClock::duration>(host.opt.bodyWindow / kRateSlices, std::chrono::milliseconds(1));
  }

  // Moves the slices on to now: the ones passed since the last bytes are empty.
  std::uint64_t advanceSlices(SteadyClock::time_point now) {
    const auto began = SteadyClock::time_point(SteadyClock::duration(bodySince.load(std::memory_order_relaxed)));
    const std::uint64_t at = static_cast<std::uint64_t>((now - began) / sliceLength());
    for (std::uint64_t i = bodySlice + 1; i <= at && i <= bodySlice + kRateSlices; ++i) bodySlices[i % kRateSlices] = 0;
    bodySlice = std::max(bodySlice, at);
    return at;
  }

  void countBody(SteadyClock::time_point now, std::size_t n) {
    const std::uint64_t at = advanceSlices(now);
    std::uint32_t& slice = bodySlices[at % kRateSlices];
    slice = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(slice) + n, UINT32_MAX));
  }

  // Whether the body, read for its window at least, brought less than its
  // share in the slices that cover the last window.
  bool bodyBelowRate(SteadyClock::time_point now) {
    const HostOptions& o = host.opt;
    const SteadyClock::rep since = bodySince.load(std::memory_order_acquire);
    if (o.bodyMinBytes == 0 || since == 0) return false;
    const auto elapsed = now - SteadyClock::time_point(SteadyClock::duration(since));
    if (elapsed < o.bodyWindow) return false;
    const std::uint64_t at = advanceSlices(now);
    std::uint64_t got = 0;
    for (const std::uint32_t b : bodySlices) got += b;
    // The slices reach back to the start of the oldest one still counted.
    const auto dropped = static_cast<SteadyClock::rep>(at + 1 < kRateSlices ? 0 : at + 1 - kRateSlices);
    const SteadyClock::duration covered = elapsed - dropped * sliceLength();
    const double need = double(o.bodyMinBytes) * std::chrono::duration<double>(covered).count() /
                        std::chrono::duration<double>(o.bodyWindow).count();
    return double(got) < need;
  }

  void onReadError(beast::error_code ec) {
    if (state == State::Closed) return;
    bodySince = 0;
    if (bodyTooSlow) {
      // Whatever it still sends is read for a while, so that it sees the answer.
      keepAlive = false;
      return sendSimple(408, "408 Request Timeout", {}, /*drain=*/true);
    }
    static const auto& httpCategory = bh::make_error_code(bh::error::bad_method).category();
    if (ec == bh::error::body_limit) {
      keepAlive = false;
      return sendSimple(413, "413 Request Entity Too Large", {}, /*drain=*/true);
    }
    if (ec == bh::error::header_limit) {
      keepAlive = false;
      return sendSimple(431, "431 Request Header Fields Too Large");
    }
    if (ec.category() == httpCategory && ec != bh::error::end_of_stream && ec != bh::error::partial_message) {
      keepAlive = false;
      return sendSimple(400, "400 Bad Request");
    }
    close();
  }

  void onRequest() {
    state = State::Busy;
    bh::request<bh::string_body> req = parser->release();
    parser.reset();
    keepAlive = req.keep_alive();
    http10 = req.version() < 11;
    const std::string_view sent = req.target();
    if (sent.empty() || sent.front() != '/') {
      keepAlive = false;
      return sendSimple(400, "400 Bad Request");
    }
    prefixSent.clear();
    // The one reading of the address that every decision below judges.
    std::optional<DecodedPath> path = decodePath(sent.substr(0, sent.find('?')));
    if (!path) return sendSimple(404, "404 Not Found");
    try {
      const std::string& prefix = host.opt.sitePrefix;
      if (!prefix.empty() && path->text.size() > prefix.size() &&
          iequals(std::string_view(path->text).substr(0, prefix.size()), prefix)) {
        path->text.erase(1, prefix.size() - 1);
        // The page reads the target as sent, without the prefix's parts.
        std::size_t at = 0;
        for (std::size_t i = 0; i < partsOf(prefix); ++i) at = sent.find('/', at + 1);
        prefixSent = std::string(sent.substr(0, at));
        req.target(std::string(sent.substr(at)));
      }
      if (host.pages.isPage(path->text)) return servePage(std::move(req), path->text);
      serveStatic(req, *path);
    } catch (const std::exception& e) {
      // The connection must not be left waiting for an answer that never comes.
      logError("request " + headerSafe(path->text) + ": " + e.what());
      keepAlive = false;
      sendSimple(500, "500 Internal Server Error");
    }
  }

  // ---- pages ----

  void servePage(bh::request<bh::string_body> req, const std::string& path) {
    if (isSubresourceDest(req["Sec-Fetch-Dest"]) && !host.pages.servesMedia(path) &&
        !isOwnScriptLoad(req["Sec-Fetch-Dest"], req["Sec-Fetch-Site"], host.pages.servesScript(path)))
      return sendSimple(403, "403 Forbidden");
    // A page of another origin may send the browser here with the session
    // cookie (another port, a sibling host name): its posts are refused
    // before any page runs, but for the sign-in pages, which answer them
    // with their own boxes; its GETs run as if no one were signed in, since
    // some pages change data on a plain GET.
    const bool own = isOwnOrigin(req);
    const bool reads = req.method() == bh::verb::get || req.method() == bh::verb::head;
    if (!own && !reads && !host.pages.answersOtherOrigins(path)) return sendSimple(403, kOtherOriginRefused);
    PageJob job;
    if (own) job.session = sessionOf(req);
    if (!job.session) {
      job.session = host.store.visitor();
      job.newSession = true;
      job.detached = !own;
    }
    job.conn = shared_from_this();
    job.req = std::move(req);
    host.submit(std::move(job));
  }

  // Called on the worker that ran the page. Until the next read starts,
  // nothing else touches this socket, so the worker writes the response
  // itself and, when it all went out, starts the next read: no hop back to
  // the connection's thread for the usual small page.
  void finishPage(std::shared_ptr<Exchange> ex, bool headOnly) {
    const std::string_view body = headOnly ? std::string_view{} : std::string_view(ex->response.body());
    const std::size_t total = ex->head.size() + body.size();
    const std::array<asio::const_buffer, 2> bufs{asio::buffer(ex->head), asio::buffer(body.data(), body.size())};
    beast::error_code ec;
    const std::size_t n = sock.write_some(bufs, ec);  // the socket does not block
    if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return close();
    if (!ec && n == total) {
      ex.reset();
      if (!keepAlive) return close();
      return startRead();
    }
    asio::post(sock.get_executor(), [self = shared_from_this(), ex = std::move(ex), body, n = ec ? 0 : n]() mutable {
      self->out = std::move(ex->head);
      self->outBody = body;
      self->outHold = std::move(ex);
      self->beginWrite(n);
    });
  }

  // ---- static files ----

  // The word a static answer's call gives before it may wait on a file
  // server: on the connection's own socket thread, the busy mark, so that
  // the loop's other connections go on without this thread past its bound.
  std::function<void()> markWord(std::optional<InsidePage>& inside) {
    return [this, &inside] {
      if (tLoop == &loop && tRunners && !inside) inside.emplace(loop, true);
    };
  }

  // One call of an answer counted in `folder`, under the busy mark on the
  // connection's socket thread (elsewhere, a page thread, inside a
  // SlowWork) when it may wait.
  class CountedCall {
   public:
    CountedCall(Conn& conn, const std::string& folder, bool mayBeSlow) : word_(conn.markWord(inside_)) {
      if (tLoop == &conn.loop) told_.emplace(word_);
      calls_.in(folder, mayBeSlow);
    }

   private:
    std::optional<InsidePage> inside_;
    std::function<void()> word_;
    std::optional<MayWait> told_;
    FolderCalls calls_;
  };

  // The one close of a served file's descriptor (the one being sent, or
  // one opened for an answer that sends none): a file server's close is a
  // call that may wait (FUSE's flush), counted in its folder as its reads
  // are (fileSlow); a local disk's is a plain close.
  void closeServed(int& served) {
    if (served < 0) return;
    if (fileSlow) {
      // On a page thread, inside a SlowWork only where the folder's changes are not told.
      const CountedCall call(*this, fileFolder, tLoop == &loop || !foldersChangesTold(fileFolder));
      ::close(served);
    } else {
      ::close(served);
    }
    served = -1;
  }

  void serveStatic(bh::request<bh::string_body>& req, const DecodedPath& path) {
    const auto method = req.method();
    if (method != bh::verb::get && method != bh::verb::head)
      return sendSimple(405, "405 Method Not Allowed", "Allow: GET, HEAD\r\n");
    if (!inUploadFolder(path)) {
      // A folder another machine serves may keep the answer waiting: the
      // loop's other connections then go on without this thread.
      std::optional<InsidePage> inside;
      const std::function<void()> mayWait = markWord(inside);
      if (isServerSideSource(path.text)) {
        host.sourceAsked(path.text, mayWait);
        inside.reset();
        return sendSimple(404, "404 Not Found");
      }
      PublicFiles::Found found = host.served.find(path.text, method != bh::verb::head, mayWait);
      inside.reset();
      // Only a file found holds a descriptor: every other answer here holds none.
      if (found.notAnswering()) return sendSimple(503, "503 Service Unavailable");
      if (found.isSource()) {
        // Named so by the file opened (a link's target, a folder's default.htm).
        if (!host.sourceNotices.allSaid()) host.sourceNotices.asked(found.path());
        return sendSimple(404, "404 Not Found");
      }
      if (!found) return sendSimple(404, "404 Not Found");
      fileFolder = found.folder();
      fileSlow = !found.told();
      int fd = found.release();
      if (found.wantsSlash()) {
        // The folder's default.htm, opened and not sent.
        closeServed(fd);
        // A folder is asked with its "/": the relative addresses of its page lean on it.
        const std::string_view sent = req.target();
        const std::size_t q = sent.find('?');
        std::string to = prefixSent + std::string(sent.substr(0, q));
        to += '/';
        if (q != std::string_view::npos) to += sent.substr(q);
        return sendSimple(301, "301 Moved Permanently", "Location: " + headerSafe(to) + "\r\n");
      }
      return sendOpened(req, fd, found.status(), mimeTypeFor(found.path()), false);
    }
    const std::string& uploads = host.uploads();
    // The one reading of an upload address, which the listings share.
    const std::optional<std::string> stored = uploadStoredPath(path);
    if (!stored || uploads.empty() || !host.opt.mayFetchUpload) return sendSimple(404, "404 Not Found");
    const std::string asked = uploads + "/" + *stored;
    if (notAnswering(asked)) return sendSimple(503, "503 Service Unavailable");
    fs::path file;
    {
      // Its file server (or one mounted below it) may keep the lookup
      // waiting, as any static answer's: the mark costs two stores.
      std::optional<InsidePage> inside;
      const std::function<void()> word = markWord(inside);
      const MayWait told(word);
      file = resolveUpload(uploads, *stored, true);
    }
    if (file.empty() && notAnswering(asked)) return sendSimple(503, "503 Service Unavailable");
    // What a restore keeps inside the folder is no upload.
    if (const fs::path rel = file.lexically_relative(uploads);
        !file.empty() && (rel.empty() || sys::isRestoreRoomName(rel.begin()->string())))
      file.clear();
    // A name outside the folder, one that is not there and one the guard
    // refuses all answer alike, so that names cannot be probed.
    if (file.empty()) return sendSimple(404, "404 Not Found");
    checkUpload(std::move(req), file, file.lexically_relative(uploads).generic_string());
  }

  // Asks the guard, on a page thread unless it answers at once, and starts
  // the answer from there: until it is written nothing else touches this
  // connection, and a hop back to the connection's thread would only add a
  // wake-up.
  void checkUpload(bh::request<bh::string_body> req, fs::path file, std::string storedName) {
    PageJob job;
    // Another origin's request fetches as no one's.
    if (isOwnOrigin(req)) job.session = sessionOf(req);
    job.task = [self = shared_from_this(), session = job.session, req = std::move(req), file = std::move(file),
                storedName = std::move(storedName)]() mutable {
      bool allowed = false;
      try {
        allowed = self->host.opt.mayFetchUpload(session.get(), storedName);
      } catch (const std::exception& e) {
        logError("upload guard " + storedName + ": " + e.what());
      }
      try {
        if (!allowed) return self->sendSimple(404, "404 Not Found");
        self->sendUpload(req, file);
      } catch (const std::exception& e) {
        logError("upload " + storedName + ": " + e.what());
        self->close();
      }
    };
    if (host.opt.uploadGuardIsQuick && host.opt.uploadGuardIsQuick()) return job.task();
    host.pool.post(std::move(job));
  }

  // An upload's status and open, each counted in its folder: under the
  // busy mark on the socket thread, and inside a SlowWork on a page thread
  // where the kernel does not tell of the folder's changes.
  void sendUpload(const bh::request<bh::string_body>& req, const fs::path& file) {
    if (file.empty()) return sendSimple(404, "404 Not Found");
    if (notAnswering(file.native())) return sendSimple(503, "503 Service Unavailable");
    const std::string folder = folderOfCallOn(file.native());
    // A folder mounted below the upload folder is judged by itself.
    const CountedCall call(*this, folder, tLoop == &loop || !foldersChangesTold(folder));
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return sendSimple(404, "404 Not Found");
    fileFolder = folder;
    // Its reads come on the socket thread, where the mark costs two stores.
    fileSlow = true;
    sendOpened(req, -1, st, mimeTypeFor(file), true, file);
  }

  // The file whose status is `st`: read from `fd` when given (taken
  // over), else opened at `file` when the body is sent. What is not sent
  // is closed before the answer goes (fileFolder and fileSlow set).
  void sendOpened(const bh::request<bh::string_body>& req, int fd, const struct stat& st, std::string mime,
                  bool upload, const fs::path& file = {}) {
    struct Held {
      Conn& conn;
      int& fd;
      ~Held() { conn.closeServed(fd); }
    } held{*this, fd};

    char etag[64];
    std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec));
    bool notModified = false;
    const std::string_view inm = req[bh::field::if_none_match];
    if (!inm.empty()) {
      notModified = etagMatches(inm, etag);
    } else if (const auto since = detail::parseHttpDate(req[bh::field::if_modified_since])) {
      notModified = st.st_mtim.tv_sec <= *since;
    }

    std::string extra = "Last-Modified: " + detail::httpDate(st.st_mtim.tv_sec) + "\r\nETag: " + etag + "\r\n";
    if (upload) {
      // Uploaded files are the users': never sniffed, and only pictures inline.
      extra += "X-Content-Type-Options: nosniff\r\n";
      // The guard decided for this session: no shared cache keeps it, and
      // a browser asks again, through the guard, before using its copy.
      extra += "Cache-Control: private, no-cache\r\n";
      if (!isPicture(mime)) extra += "Content-Disposition: attachment\r\n";
      extra += "Accept-Ranges: bytes\r\n";
    } else if (mime.rfind("text/", 0) == 0 || mime == "application/javascript") {
      mime += "; charset=utf-8";
    }
    if (notModified) {
      closeServed(fd);
      return sendHead(304, extra, std::nullopt);
    }

    const auto size = static_cast<std::uint64_t>(st.st_size);
    // Uploads (media, large attachments) may be asked for in part.
    std::optional<ByteRange> range;
    if (upload && !req[bh::field::range].empty() && rangeStillCurrent(req[bh::field::if_range], etag, st)) {
      range = parseByteRange(req[bh::field::range], size);
      if (range && range->unsatisfiable) {
        closeServed(fd);
        return sendSimple(416, "416 Range Not Satisfiable", "Content-Range: bytes */" + std::to_string(size) + "\r\n");
      }
    }

    const bool headOnly = req.method() == bh::verb::head;
    const std::uint64_t first = range ? range->first : 0;
    const std::uint64_t length = range ? range->last - range->first + 1 : size;
    if (!headOnly) {
      // An upload's open: counted by sendUpload, which called here.
      fileFd = fd >= 0 ? std::exchange(fd, -1) : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fileFd < 0) return sendSimple(404, "404 Not Found");
      if (first > 0 && ::lseek(fileFd, static_cast<off_t>(first), SEEK_SET) < 0) {
        closeServed(fileFd);
        return sendSimple(404, "404 Not Found");
      }
      fileLeft = length;
    } else {
      closeServed(fd);
    }
    extra = "Content-Type: " + mime + "\r\n" + extra;
    if (range)
      extra += "Content-Range: bytes " + std::to_string(range->first) + "-" + std::to_string(range->last) + "/" +
               std::to_string(size) + "\r\n";
    sendHead(range ? 206 : 200, extra, length);
  }

  bool isOwnOrigin(const bh::request<bh::string_body>& req) const {
    const std::string_view sentHost = req[bh::field::host];
    return http::isOwnOrigin(req["Sec-Fetch-Site"], req[bh::field::origin],
                             sentHost.empty() ? std::string_view(host.opt.address) : sentHost, host.opt.siteURL);
  }

  // The session a request names, if the store holds it; never a new one.
  std::shared_ptr<Session> sessionOf(const bh::request<bh::string_body>& req) {
    std::string_view sid;
    const auto cookies = req.equal_range(bh::field::cookie);
    for (auto f = cookies.first; f != cookies.second && sid.empty(); ++f)
      sid = cookieValue(f->value(), host.opt.cookieName);
    if (sid.empty()) return nullptr;
    return host.store.find(sid);
  }

  // ---- writing ----

  // A response with no body of its own (304, or a file that follows).
  void sendHead(int status, const std::string& extra, std::optional<std::uint64_t> length) {
    out.clear();
    out += "HTTP/1.1 " + std::to_string(status) + ' ';
    out += reasonFor(status);
    out += "\r\nDate: ";
    out += currentDate();
    out += "\r\n";
    out += extra;
    if (length) out += "Content-Length: " + std::to_string(*length) + "\r\n";
    appendConnection();
    out += "\r\n";
    outBody = {};
    beginWrite();
  }

  void sendSimple(int status, std::string_view text, std::string_view extra = {}, bool drain = false) {
    if (status >= 400 && status != 404 && status != 403 && status != 405 && status != 416) keepAlive = false;
    drainAfter = drain;
    out.clear();
    out += "HTTP/1.1 " + std::to_string(status) + ' ';
    out += reasonFor(status);
    out += "\r\nDate: ";
    out += currentDate();
    out += "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
    out += std::to_string(text.size());
    out += "\r\n";
    out += extra;
    appendConnection();
    out += "\r\n";
    out += text;
    outBody = {};
    beginWrite();
  }

  void appendConnection() {
    if (!keepAlive)
      out += "Connection: close\r\n";
    else if (http10)
      out += "Connection: keep-alive\r\n";
  }

  void beginWrite(std::size_t alreadyWritten = 0) {
    state = State::Writing;
    touch();
    outPos = alreadyWritten;
    if (outPos >= out.size() + outBody.size()) return onWrite({}, 0);
    writeSome();
  }

  void writeSome() {
    std::array<asio::const_buffer, 2> bufs;
    if (outPos < out.size()) {
      bufs[0] = asio::buffer(out.data() + outPos, out.size() - outPos);
      bufs[1] = asio::buffer(outBody.data(), outBody.size());
    } else {
      const std::size_t at = outPos - out.size();
      bufs[0] = asio::buffer(outBody.data() + at, outBody.size() - at);
    }
    sock.async_write_some(bufs, [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->onWrite(ec, n);
    });
  }

  void onWrite(beast::error_code ec, std::size_t n) {
    if (ec) return close();
    touch();
    outPos += n;
    if (outPos < out.size() + outBody.size()) return writeSome();
    if (fileFd >= 0 && fileLeft > 0) {
      chunk.resize(std::min<std::uint64_t>(kFileChunk, fileLeft));
      ssize_t got = 0;
      if (fileSlow) {
        // Its file server may stop in the middle of the file: then this
        // answer alone waits, and the loop's others go on.
        const CountedCall call(*this, fileFolder, true);
        got = ::read(fileFd, chunk.data(), chunk.size());
      } else {
        got = ::read(fileFd, chunk.data(), chunk.size());
      }
      if (got <= 0) return close();  // the file shrank under us: the length sent is wrong now
      fileLeft -= static_cast<std::uint64_t>(got);
      out.clear();
      outBody = std::string_view(chunk.data(), static_cast<std::size_t>(got));
      outPos = 0;
      return writeSome();
    }
    finishWrite();
  }

  void finishWrite() {
    closeServed(fileFd);
    fileLeft = 0;
    fileSlow = false;
    outHold.reset();
    out.clear();
    outBody = {};
    if (chunk.capacity() > 0) std::string().swap(chunk);
    if (drainAfter) return drain();
    if (!keepAlive) return close();
    startRead();
  }

  void drain() {
    state = State::Draining;
    beast::error_code ec;
    sock.shutdown(tcp::socket::shutdown_send, ec);
    if (chunk.size() < 4096) chunk.resize(4096);
    sock.async_read_some(asio::buffer(chunk), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      self->drain();
    });
  }
};

// ---- the host ----

void HostCore::accept() {
  Loop& target = *loops[nextLoop++ % loops.size()];
  acceptor->async_accept(target.ioc, [this, &target](beast::error_code ec, tcp::socket s) {
    if (ec == asio::error::operation_aborted || closing.load()) return;
    if (ec) {
      // Out of descriptors, most likely: try again shortly instead of spinning.
      logError("accept: " + ec.message());
      acceptRetry->expires_after(std::chrono::milliseconds(100));
      acceptRetry->async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
      return;
    }
    beast::error_code ignored;
    std::string peer;
    const auto remote = s.remote_endpoint(ignored);
    if (!ignored) {
      const auto a = remote.address();
      peer = a.is_v6() && a.to_v6().is_v4_mapped()
                 ? asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string()
                 : a.to_string();
    }
    // A client at its bound is not served more connections; a balancer
    // speaks for many clients and is not counted.
    const bool balancer =
        std::find(opt.trustedProxies.begin(), opt.trustedProxies.end(), peer) != opt.trustedProxies.end();
    const bool counted = !balancer && opt.connectionsPerAddress > 0;
    if (counted && !admit(peer)) {
      s.close(ignored);
      return accept();
    }
    // At the bound of connections the quietest make room, or the new one goes.
    if (liveConns.load() - shedPending.load() >= connectionBound && !makeRoom()) {
      if (counted) release(peer);
      s.close(ignored);
      return accept();
    }
    s.set_option(tcp::no_delay(true), ignored);
    s.non_blocking(true, ignored);
    auto conn = std::make_shared<Conn>(*this, target, std::move(s), std::move(peer), counted);
    asio::post(target.ioc, [conn] { conn->startRead(); });
    accept();
  });
}

// Chooses the connections quiet longest among those waiting on their
// client, a batch at a time so that a flood of new connections does not
// walk them all for each, and has their loops close them. False when not
// one could be chosen.
bool HostCore::makeRoom() {
  const std::size_t held = liveConns.load() - shedPending.load();
  const std::size_t needed = held >= connectionBound ? held - connectionBound + 1 : 0;
  const std::size_t batch = std::max<std::size_t>(needed, connectionBound / 128);
  struct Quiet {
    SteadyClock::rep since;
    std::shared_ptr<Conn> conn;
  };
  std::vector<Quiet> quiet;
  for (auto& loop : loops) {
    std::lock_guard lock(loop->connsMutex);
    for (Conn* c : loop->conns) {
      // Its last activity, read on both sides of its state: a connection
      // that moved meanwhile is passed over.
      const SteadyClock::rep since = c->lastActiveTicks.load();
      if (c->shedMarked.load() || !c->sheddable() || c->lastActiveTicks.load() != since) continue;
      if (auto p = c->weak_from_this().lock()) quiet.push_back({since, std::move(p)});
    }
  }
  const std::size_t n = std::min(batch, quiet.size());
  std::nth_element(quiet.begin(), quiet.begin() + static_cast<std::ptrdiff_t>(n), quiet.end(),
                   [](const Quiet& a, const Quiet& b) { return a.since < b.since; });
  for (std::size_t i = 0; i < n; ++i) {
    Conn& c = *quiet[i].conn;
    if (c.shedMarked.exchange(true)) continue;
    ++shedPending;
    asio::post(c.loop.ioc, [conn = std::move(quiet[i].conn), since = quiet[i].since] { conn->shed(since); });
  }
  quiet.clear();
  const auto now = SteadyClock::now();
  if (now - lastShedNote > std::chrono::minutes(1)) {
    lastShedNote = now;
    logError("at the bound of " + std::to_string(connectionBound) + " connections: " + std::to_string(n) +
             " waiting longest on their clients shed" + (n < needed ? ", a new one refused" : ""));
  }
  return n >= needed;
}

bool HostCore::admit(const std::string& address) {
  std::lock_guard lock(perAddressMutex);
  std::size_t& n = perAddress[address];
  if (n >= opt.connectionsPerAddress) {
    if (n == 0) perAddress.erase(address);
    return false;
  }
  ++n;
  return true;
}

void HostCore::release(const std::string& address) {
  std::lock_guard lock(perAddressMutex);
  const auto it = perAddress.find(address);
  if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
}

void HostCore::tick(Loop& loop) {
  loop.ticker.expires_after(std::chrono::seconds(1));
  loop.ticker.async_wait([this, &loop](beast::error_code ec) {
    if (ec) return;
    const auto now = SteadyClock::now();
    std::vector<std::shared_ptr<Conn>> idle, slowBodies;
    {
      std::lock_guard lock(loop.connsMutex);
      for (Conn* c : loop.conns) {
        if (c->state == Conn::State::Reading && c->bodyBelowRate(now)) {
          if (auto p = c->weak_from_this().lock()) slowBodies.push_back(std::move(p));
          continue;
        }
        const auto quiet = c->quietFor(now);
        const bool waiting = c->state == Conn::State::Reading || c->state == Conn::State::Writing;
        const auto headSince = c->headSince.load(std::memory_order_relaxed);
        const bool headLate = c->state == Conn::State::Reading && headSince != 0 &&
                              now - SteadyClock::time_point(SteadyClock::duration(headSince)) > opt.headDeadline;
        if ((waiting && quiet > kIdleLimit) || headLate ||
            (c->state == Conn::State::Draining && quiet > kDrainLimit))
          if (auto p = c->weak_from_this().lock()) idle.push_back(std::move(p));
      }
    }
    for (auto& c : idle) c->close();
    idle.clear();
    // The read under way ends, and answers the body with 408.
    for (auto& c : slowBodies) {
      c->bodyTooSlow = true;
      beast::error_code ignored;
      c->sock.cancel(ignored);
    }
    slowBodies.clear();
    tick(loop);
  });
}

void HostCore::sweep() {
  sweepTimer->expires_after(opt.sweepEvery);
  sweepTimer->async_wait([this](beast::error_code ec) {
    if (ec) return;
    store.sweep(SteadyClock::now());
    sweep();
  });
}

void HostCore::submit(PageJob job) {
  Session* key = job.session.get();
  LaneShard& shard = shardOf(key);
  {
    std::lock_guard lock(shard.m);
    auto [it, idle] = shard.lanes.try_emplace(key);
    if (!idle) {
      // The session is busy: wait in its lane, holding no thread.
      it->second.push_back(std::move(job));
      return;
    }
  }
  runNext(std::move(job));
}

void HostCore::runNext(PageJob job) {
  if (runsHere(job)) return runHere(std::move(job));
  pool.post(std::move(job));
}

// On the socket thread of the job's connection, while pages do not wait on
// another server: there the hand-off to a page thread costs more than most
// pages.
bool HostCore::runsHere(const PageJob& job) const {
  return tLoop == &job.conn->loop && opt.pagesAreQuick && opt.pagesAreQuick();
}

void HostCore::runHere(PageJob job) {
  const InsidePage inside(*tLoop);
  runJob(std::move(job));
}

void HostCore::runJob(PageJob job) {
  if (job.task) return job.task();
  Session* key = job.session.get();
  if (!executePage(job)) return;
  LaneShard& shard = shardOf(key);
  std::optional<PageJob> next;
  {
    std::lock_guard lock(shard.m);
    const auto it = shard.lanes.find(key);
    if (it->second.empty()) {
      shard.lanes.erase(it);
    } else {
      next.emplace(std::move(it->second.front()));
      it->second.pop_front();
    }
  }
  if (!next) return;
  // The next request of the session runs where its own connection lives.
  Loop& home = next->conn->loop;
  if (opt.pagesAreQuick && opt.pagesAreQuick())
    return asio::post(home.ioc, [this, job = std::move(*next)]() mutable { runNext(std::move(job)); });
  pool.post(std::move(*next));
}

namespace {
// An address as text, an IPv4 address mapped into IPv6 as the IPv4 one;
// nullopt when the text is no address.
std::optional<std::string> plainAddress(std::string_view text) {
  beast::error_code ec;
  const auto a = asio::ip::make_address(std::string(detail::trimBlanks(text)), ec);
  if (ec) return std::nullopt;
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
  return a.to_string();
}

// What a balancer says of its client: X-Real-IP, else the last entry of
// X-Forwarded-For (the one the balancer added itself); nullopt when it sent
// neither, "" when what it sent is no address.
std::optional<std::string> forwardedClient(const bh::request<bh::string_body>& req) {
  const auto real = req.equal_range("X-Real-IP");
  if (real.first != real.second) {
    // Two lines: no telling which one the balancer wrote.
    if (std::next(real.first) != real.second) return std::string();
    return plainAddress(real.first->value()).value_or(std::string());
  }
  std::string_view last;
  bool any = false;
  for (auto [f, end] = req.equal_range("X-Forwarded-For"); f != end; ++f) {
    any = true;
    const std::string_view v = f->value();
    last = v.substr(v.rfind(',') == std::string_view::npos ? 0 : v.rfind(',') + 1);
  }
  if (!any) return std::nullopt;
  return plainAddress(last).value_or(std::string());
}

bool sameSecret(std::string_view given, std::string_view secret) {
  if (given.size() != secret.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
  return diff == 0;
}

// Whether a balancer the host trusts sent the request: from its address,
// with its secret when it has one.
bool fromBalancer(const HostOptions& opt, const std::string& peer, const bh::request<bh::string_body>& req) {
  if (std::find(opt.trustedProxies.begin(), opt.trustedProxies.end(), peer) == opt.trustedProxies.end())
    return false;
  return opt.proxySecret.empty() || sameSecret(req[kProxySecretHeader], opt.proxySecret);
}
}  // namespace

// The client's address: the socket's peer, or what a trusted balancer says
// it passed on. What is no address counts under one name, never as the
// balancer's own (whose count every client would share); the first is
// logged.
std::string HostCore::clientAddress(const std::string& peer, bool balancer, const bh::request<bh::string_body>& req) {
  if (!balancer) return peer;
  std::optional<std::string> client = forwardedClient(req);
  if (!client) return peer;
  if (!client->empty()) return std::move(*client);
  if (!notedMalformed.exchange(true)) {
    std::string sent = headerSafe(req["X-Real-IP"].empty() ? req["X-Forwarded-For"] : req["X-Real-IP"]);
    if (sent.size() > 100) sent.resize(100);
    logError("a balancer named its client \"" + sent + "\", which is no address: such requests count as \"" +
             std::string(kUnknownClient) + "\" (noted once)");
  }
  return std::string(kUnknownClient);
}

namespace {
// A streamed answer. A thread of its own writes the pieces while the page
// goes on writing the next ones, a few pieces ahead at most; until the
// page ends nothing else touches the connection.
class StreamSink final : public ResponseSink {
 public:
  StreamSink(HostCore& host, PageJob& job, bool secure) : host_(host), job_(job), secure_(secure) {}
  ~StreamSink() override { stop(); }

  void send(const Response& response, std::string& bytes) override {
    Conn& conn = *job_.conn;
    if (!begun) {
      begun = true;
      const std::string newId = host_.settleSession(job_);
      // Without chunks the answer ends with the connection.
      if (conn.http10) conn.keepAlive = false;
      Piece head{host_.buildHead(response, newId.empty() ? nullptr : &newId, conn.keepAlive, conn.http10,
                                 std::nullopt, secure_),
                 false};
      try {
        writer_ = std::thread([this] { writePieces(); });
      } catch (const std::system_error&) {
        // No thread to spare: the page writes its pieces itself.
      }
      put(std::move(head));
    }
    if (bytes.empty() || failed_) return;
    Piece piece{std::string(), !conn.http10};
    piece.bytes.swap(bytes);
    bytes = spare();
    put(std::move(piece));
  }

  // After the page's last piece: the end of the answer, and every piece
  // written (or given up). False when the client did not take it all.
  bool finish() {
    if (!job_.conn->http10) put(Piece{"0\r\n\r\n", false});
    stop();
    return !failed_;
  }

  // Writes what is given so far, and no more.
  void stop() {
    if (!writer_.joinable()) return;
    {
      std::lock_guard lock(m_);
      closing_ = true;
    }
    ready_.notify_one();
    writer_.join();
  }

  bool begun = false;

 private:
  struct Piece {
    std::string bytes;
    bool chunk;  // framed as a chunk
  };
  static constexpr std::size_t kAhead = 4;

  void put(Piece piece) {
    if (!writer_.joinable()) {
      if (!failed_) write(piece);
      return;
    }
    std::unique_lock lock(m_);
    room_.wait(lock, [this] { return queue_.size() < kAhead || failed_; });
    queue_.push_back(std::move(piece));
    ready_.notify_one();
  }

  std::string spare() {
    std::lock_guard lock(m_);
    if (spares_.empty()) return {};
    std::string s = std::move(spares_.back());
    spares_.pop_back();
    return s;
  }

  void writePieces() {
    for (;;) {
      std::unique_lock lock(m_);
      ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      Piece piece = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      if (!failed_) write(piece);
      piece.bytes.clear();
      lock.lock();
      if (spares_.size() < kAhead) spares_.push_back(std::move(piece.bytes));
      room_.notify_one();
    }
  }

  void write(const Piece& piece) {
    if (!piece.chunk) {
      writeAll({piece.bytes});
      return;
    }
    char size[24];
    const int n = std::snprintf(size, sizeof size, "%zx\r\n", piece.bytes.size());
    writeAll({std::string_view(size, static_cast<std::size_t>(n)), piece.bytes, "\r\n"});
  }

  // Blocks while the client takes the bytes; a client that takes none for
  // the idle limit is given up.
  void writeAll(std::initializer_list<std::string_view> parts) {
    std::array<asio::const_buffer, 3> bufs{};
    std::size_t i = 0;
    for (const auto p : parts) bufs[i++] = asio::buffer(p.data(), p.size());
    beast::buffers_suffix<std::array<asio::const_buffer, 3>> rest(bufs);
    tcp::socket& sock = job_.conn->sock;
    while (beast::buffer_bytes(rest) > 0) {
      beast::error_code ec;
      const std::size_t n = sock.write_some(rest, ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        pollfd p{sock.native_handle(), POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kIdleLimit).count())) > 0) continue;
        ec = asio::error::timed_out;
      }
      if (ec) {
        failed_ = true;
        room_.notify_all();
        return;
      }
      rest.consume(n);
    }
  }

  HostCore& host_;
  PageJob& job_;
  const bool secure_;
  std::thread writer_;
  std::mutex m_;
  std::condition_variable ready_, room_;
  std::deque<Piece> queue_;
  std::vector<std::string> spares_;
  bool closing_ = false;
  std::atomic<bool> failed_{false};
};
}  // namespace

// What the page did to its session: a new session is held, and its cookie
// sent, only once a page wrote into it or signed someone in. Returns the id
// to send, or "".
std::string HostCore::settleSession(PageJob& job) {
  Session& session = *job.session;
  if (job.detached) return {};
  if (session.abandoned()) {
    if (!job.newSession) store.remove(session.sessionId());
    return {};
  }
  bool sendId = false;
  if (session.wantsNewId()) {
    store.renew(job.session);
    sendId = true;
  } else if (job.newSession && session.written()) {
    store.keep(job.session);
    sendId = true;
  }
  session.touch(SteadyClock::now());
  return sendId ? session.sessionId() : std::string();
}

void HostCore::park(PageJob& job, std::shared_ptr<Exchange> ex) {
  const Response::Parked parked = *ex->response.parked();
  ex->request->markWaiting(SteadyClock::now());
  auto held = std::make_shared<ParkedJob>();
  held->job = std::move(job);
  held->ex = std::move(ex);
  held->timer.emplace(held->job.conn->loop.ioc, parked.until);
  held->timer->async_wait([weak = std::weak_ptr<WaitTicket>(parked.ticket)](beast::error_code ec) {
    if (ec) return;
    if (const auto ticket = weak.lock()) ticket->wake();
  });
  {
    std::lock_guard lock(parkedMutex);
    // Stopping: the request goes with the host, unanswered.
    if (parkingClosed) return;
    parkedTickets.emplace(parked.ticket.get(), parked.ticket);
  }
  parked.ticket->whenWoken([this, held, ticket = parked.ticket.get()] {
    asio::post(held->job.conn->loop.ioc, [this, held, ticket] { resume(held, ticket); });
  });
}

void HostCore::resume(const std::shared_ptr<ParkedJob>& held, WaitTicket* ticket) {
  {
    std::lock_guard lock(parkedMutex);
    if (parkedTickets.erase(ticket) == 0) return;
  }
  held->timer->cancel();
  PageJob job = std::move(held->job);
  job.resumed = std::move(held->ex);
  runNext(std::move(job));
}

void HostCore::closeParking() {
  std::vector<std::shared_ptr<WaitTicket>> tickets;
  {
    std::lock_guard lock(parkedMutex);
    parkingClosed = true;
    for (auto& [key, ticket] : parkedTickets) tickets.push_back(std::move(ticket));
    parkedTickets.clear();
  }
  for (const auto& ticket : tickets) ticket->drop();
}

// The request as a page reads it. Its body moves out of the host's copy.
Request::Init HostCore::requestOf(Conn& conn, bh::request<bh::string_body>& req, bool balancer) {
  Request::Init init;
  init.method = std::string(req.method_string());
  const std::string_view target = req.target();
  const auto q = target.find('?');
  init.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) init.rawQuery = std::string(target.substr(q + 1));
  init.headers.reserve(16);
  for (const auto& f : req)
    if (!iequals(f.name_string(), kProxySecretHeader))
      init.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
  init.body = std::move(req.body());
  init.remoteAddr = clientAddress(conn.remoteAddr, balancer, req);
  // The Host header as sent, port included: pages build absolute links
  // from it, and those must work on any port.
  init.serverName = std::string(req[bh::field::host]);
  if (init.serverName.empty()) init.serverName = opt.address;
  init.serverPort = conn.localPort;
  init.parkable = true;
  init.clientGone = [weak = conn.weak_from_this(), interim = req.version() >= 11] {
    const std::shared_ptr<Conn> c = weak.lock();
    return !c || c->clientGone(interim);
  };
  return init;
}

bool HostCore::executePage(PageJob& job) {
  std::shared_ptr<Exchange> ex = job.resumed ? std::move(job.resumed) : std::make_shared<Exchange>();
  // Run again after a park: the request as it came, a fresh answer.
  if (ex->request) ex->response = Response();
  Conn& conn = *job.conn;
  Session& session = *job.session;
  bh::request<bh::string_body>& req = job.req;
  const bool headOnly = req.method() == bh::verb::head;
  const bool balancer = fromBalancer(opt, conn.remoteAddr, req);
  // Whether the request came over TLS: a trusted balancer says so.
  const bool secure = balancer && iequals(req["X-Forwarded-Proto"], "https");
  StreamSink sink(*this, job, secure);
  if (!headOnly) ex->response.setSink(&sink);
  bool failed = false;
  try {
    if (!ex->request) ex->request.emplace(requestOf(conn, req, balancer));
    pages.run(*ex->request, ex->response, session);
  } catch (const EndPage&) {
    // The page stopped early; what it wrote stands.
  } catch (const std::exception& e) {
    // Nothing a page throws may stop the server.
    logError(std::string("page ") + std::string(req.target()) + ": " + e.what());
    failed = true;
  } catch (...) {
    logError(std::string("page ") + std::string(req.target()) + ": unknown failure");
    failed = true;
  }
  if (!sink.begun && !failed && ex->response.parked()) {
    ex->response.setSink(nullptr);
    park(job, std::move(ex));
    return false;
  }
  ex->request.reset();  // an upload body need not wait for the write
  if (sink.begun) {
    // The head is out: a failure can only cut the answer short.
    if (!failed) ex->response.flush();
    ex->response.setSink(nullptr);
    if (session.abandoned() && !job.newSession) store.remove(session.sessionId());
    session.touch(SteadyClock::now());
    const bool whole = failed ? (sink.stop(), false) : sink.finish();
    if (!whole || !conn.keepAlive) {
      conn.close();
      return true;
    }
    conn.startRead();
    return true;
  }
  ex->response.setSink(nullptr);
  if (failed) {
    ex->response = Response();
    ex->response.setStatus(500, "Internal Server Error");
    ex->response.setContentType("text/plain");
    ex->response.write("500 Internal Server Error");
  }
  const std::string newId = settleSession(job);
  ex->head = buildHead(ex->response, newId.empty() ? nullptr : &newId, conn.keepAlive, conn.http10,
                       ex->response.body().size(), secure);
  if (conn.state == Conn::State::Closed) return true;
  conn.finishPage(std::move(ex), headOnly);
  return true;
}

std::string HostCore::buildHead(const Response& resp, const std::string* sessionId, bool keepAlive,
                                bool http10, std::optional<std::size_t> bodySize, bool secure) {
  std::string h;
  h.reserve(512);
  char number[24];
  auto appendNumber = [&](long long n) {
    const int len = std::snprintf(number, sizeof number, "%lld", n);
    h.append(number, static_cast<std::size_t>(len));
  };
  h += "HTTP/1.1 ";
  appendNumber(resp.status());
  h += ' ';
  if (resp.reason().empty())
    h += reasonFor(resp.status());
  else
    appendHeaderSafe(h, resp.reason());
  h += "\r\nDate: ";
  h += currentDate();
  h += "\r\nContent-Type: ";
  resp.appendContentType(h);
  if (bodySize) {
    h += "\r\nContent-Length: ";
    appendNumber(static_cast<long long>(*bodySize));
  } else if (!http10) {
    h += "\r\nTransfer-Encoding: chunked";
  }
  h += "\r\nCache-Control: ";
  if (resp.cacheControlText().empty())
    h += "private";
  else
    appendHeaderSafe(h, resp.cacheControlText());
  h += "\r\n";
  if (const auto minutes = resp.expiresMinutes()) {
    // 0 and -1 mean "already expired": a date in the past.
    const std::time_t now = std::time(nullptr);
    const std::time_t at = *minutes > 0 ? now + std::time_t(*minutes) * 60 : now + std::time_t(*minutes - 1) * 60;
    h += "Expires: ";
    h += dateOf(at);
    h += "\r\n";
  } else if (const auto abs = resp.expiresAbsolute()) {
    h += "Expires: " + detail::httpDate(detail::localToTime(*abs)) + "\r\n";
  }
  if (const auto location = resp.redirectTarget()) h += "Location: " + headerSafe(*location) + "\r\n";
  for (const auto& [name, value] : resp.headers()) {
    if (!isToken(name)) continue;
    h += name;
    h += ": ";
    appendHeaderSafe(h, value);
    h += "\r\n";
  }
  for (const Cookie& c : resp.cookies()) {
    if (!isToken(c.name)) continue;
    h += "Set-Cookie: " + c.name + '=' + cookieSafe(c.value);
    if (c.expires) h += "; expires=" + detail::httpDate(detail::localToTime(*c.expires));
    h += "; path=/";
    if (c.guarded) h += secure ? "; HttpOnly; SameSite=Strict; Secure" : "; HttpOnly; SameSite=Strict";
    h += "\r\n";
  }
  if (sessionId) {
    h += "Set-Cookie: ";
    h += opt.cookieName;
    h += '=';
    h += *sessionId;
    h += secure ? "; Path=/; HttpOnly; SameSite=Strict; Secure\r\n" : "; Path=/; HttpOnly; SameSite=Strict\r\n";
  }
  if (!keepAlive)
    h += "Connection: close\r\n";
  else if (http10)
    h += "Connection: keep-alive\r\n";
  h += "\r\n";
  return h;
}

}  // namespace wire

// ---- HttpHost ----

struct HttpHost::Impl : wire::HostCore {
  using HostCore::HostCore;
};

HttpHost::HttpHost(HostOptions options, PageHandler& pages, SessionStore& sessions)
    : impl_(std::make_unique<Impl>(std::move(options), pages, sessions)) {}

HttpHost::~HttpHost() {
  stop();
  wait();
  // wait() may have returned on another thread before stop() ended; once
  // stop() has, no thread is handed a loop any more.
  impl_->runners.join();
  impl_->closeParking();
}

void HttpHost::listen() {
  Impl& m = *impl_;
  std::lock_guard lock(m.stopMutex);
  if (m.acceptor) return;
  const int ioThreads = std::max(1, m.opt.ioThreads);
  for (int i = 0; i < ioThreads; ++i) m.loops.push_back(std::make_unique<wire::Loop>());
  asio::io_context& first = m.loops.front()->ioc;

  const tcp::endpoint endpoint(asio::ip::make_address(m.opt.address), m.opt.port);
  m.acceptor.emplace(first);
  try {
    m.acceptor->open(endpoint.protocol());
    m.acceptor->set_option(asio::socket_base::reuse_address(true));
    m.acceptor->bind(endpoint);
    m.acceptor->listen(asio::socket_base::max_listen_connections);
  } catch (...) {
    m.acceptor.reset();
    m.loops.clear();
    throw;
  }
  m.boundPort = m.acceptor->local_endpoint().port();
}

void HttpHost::start() {
  listen();
  Impl& m = *impl_;
  std::lock_guard lock(m.stopMutex);
  if (m.started) return;
  m.started = true;
  asio::io_context& first = m.loops.front()->ioc;
  m.connectionBound = m.opt.maxConnections;
  if (m.connectionBound == 0) {
    std::size_t files = 1024;
    if (rlimit r{}; ::getrlimit(RLIMIT_NOFILE, &r) == 0)
      files = r.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20 : static_cast<std::size_t>(r.rlim_cur);
    m.connectionBound = files - std::min(m.opt.descriptorReserve, files / 2);
  }
  m.acceptRetry.emplace(first);
  m.sweepTimer.emplace(first);

  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  m.pageThreads = m.opt.workerThreads > 0 ? static_cast<std::size_t>(m.opt.workerThreads) : std::min(hw, 8u);
  m.pool.start(m.pageThreads, [&m](wire::PageJob job) { m.runJob(std::move(job)); });

  m.accept();
  m.sweep();
  for (auto& loop : m.loops) m.tick(*loop);
  // Pages that may run on the socket threads need the watcher, and so do
  // static answers that wait on a file server.
  m.runners.start(m.loops);
}

unsigned short HttpHost::port() const { return impl_->boundPort; }

std::size_t HttpHost::pageThreads() const { return impl_->pageThreads; }

SlowWork::SlowWork() : pool_(wire::tPool) {
  if (pool_) static_cast<wire::WorkerPool*>(pool_)->enterSlow();
  // On a socket thread: its other connections go on without it at once.
  else if (wire::tLoop && wire::tRunners)
    wire::tRunners->overtake(*wire::tLoop, wire::tGeneration << 1 | 1);
}

SlowWork::~SlowWork() {
  if (pool_) static_cast<wire::WorkerPool*>(pool_)->leaveSlow();
}

void HttpHost::wait() {
  Impl& m = *impl_;
  std::unique_lock lock(m.stopMutex);
  if (!m.started || m.joined) return;
  m.joined = true;
  lock.unlock();
  m.runners.join();
  m.pool.join();
}

void HttpHost::close(std::chrono::milliseconds bound) {
  Impl& m = *impl_;
  std::lock_guard lock(m.stopMutex);
  if (!m.started || m.closing.exchange(true)) return;
  // A listening socket shut for reading takes no more connections.
  const int listening = m.acceptor ? m.acceptor->native_handle() : -1;
  if (listening >= 0) ::shutdown(listening, SHUT_RD);
  const auto underWay = [&m] {
    for (auto& loop : m.loops) {
      std::lock_guard conns(loop->connsMutex);
      for (wire::Conn* c : loop->conns)
        if (const auto st = c->state.load(); st == wire::Conn::State::Busy || st == wire::Conn::State::Writing)
          return true;
    }
    return false;
  };
  const auto until = SteadyClock::now() + bound;
  while (underWay() && SteadyClock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (auto& loop : m.loops) {
    loop->work.reset();
    loop->ioc.stop();
  }
  m.pool.stop();
  // Each socket goes now, even where a thread that still waits in a file
  // call keeps the process's descriptors: /dev/null takes its number, so
  // that no file opened meanwhile is taken for it.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const auto let = [null](int fd) {
    ::shutdown(fd, SHUT_RDWR);
    if (null >= 0) ::dup3(null, fd, O_CLOEXEC);
  };
  if (listening >= 0) let(listening);
  for (auto& loop : m.loops) {
    std::lock_guard conns(loop->connsMutex);
    for (wire::Conn* c : loop->conns)
      if (c->state.load() != wire::Conn::State::Closed) let(c->fd);
  }
  if (null >= 0) ::close(null);
}

void HttpHost::uploadFolderJudged(const fs::path& real) {
  Impl& m = *impl_;
  if (m.uploadsJudged.load(std::memory_order_acquire)) return;
  m.uploadsReal = real.string();
  m.uploadsJudged.store(true, std::memory_order_release);
}

void HttpHost::stop() {
  Impl& m = *impl_;
  std::lock_guard lock(m.stopMutex);
  if (!m.started || m.stopped) return;
  m.stopped = true;
  for (auto& loop : m.loops) {
    loop->work.reset();
    loop->ioc.stop();
  }
  m.pool.stop();
  m.runners.stop();
}

}  // namespace lumora::http
