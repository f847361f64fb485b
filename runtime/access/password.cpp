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
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/http/host.h"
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

constexpr std::size_t kTextLimit = 1 << 20;

[[noreturn]] void serveHashes(int fd) {
  // The helper ends with the server, and leaves the server's signals to it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  if (sodium_init() < 0) ::_exit(1);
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

// Hashing is memory-hard and slow on purpose: without a bound, a burst of
// sign-ins takes every core and every page thread. Each running hash holds
// a slot; a slot may have a helper process, whose memory churn then stays
// out of the server's own address space.
class HashGate {
 public:
  explicit HashGate(int limit) { setLimit(limit); }
  void setLimit(int limit) {
    std::lock_guard lock(m_);
    limit_ = std::max(1, limit);
    while (free_.size() + busy_ < static_cast<std::size_t>(limit_)) free_.push_back(-1);
    cv_.notify_all();
  }
  void addHelper(int fd) {
    std::lock_guard lock(m_);
    free_.push_back(fd);
    ++limit_;
    ++helpers_;
    cv_.notify_one();
  }
  HashLoad load() {
    std::lock_guard lock(m_);
    return {limit_, peak_, helpers_};
  }
  void resetPeak() {
    std::lock_guard lock(m_);
    peak_ = static_cast<int>(busy_);
  }
  HashAnswer run(const HashRequest& q) {
    http::SlowWork aside;
    // The page's database handle serves other pages while this one waits.
    frame::handBackPageConnection();
    int fd = -1;
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [this] { return !free_.empty() && static_cast<int>(busy_) < limit_; });
      auto it = std::find_if(free_.begin(), free_.end(), [](int f) { return f >= 0; });
      if (it == free_.end()) it = free_.begin();
      fd = *it;
      free_.erase(it);
      ++busy_;
      peak_ = std::max(peak_, static_cast<int>(busy_));
    }
    std::optional<HashAnswer> a;
    if (fd >= 0) {
      a = askHelper(fd, q);
      if (!a) {  // the helper died: this slot hashes here from now on
        ::close(fd);
        fd = -1;
        std::lock_guard lock(m_);
        --helpers_;
      }
    }
    if (!a) a = compute(q);
    std::lock_guard lock(m_);
    free_.push_back(fd);
    --busy_;
    cv_.notify_one();
    return *a;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int limit_ = 0;
  std::vector<int> free_;  // a helper's socket, or -1 for a slot that hashes here
  std::size_t busy_ = 0;
  int peak_ = 0, helpers_ = 0;
};

HashGate& gate() {
  static HashGate g(std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2)));
  return g;
}

}  // namespace

void setPasswordHashCost(HashCost cost) { gCost = cost; }

void setPasswordHashLimit(int limit) { gate().setLimit(limit); }

int startPasswordHashers(int count) {
  sys::startSodium();
  gate().setLimit(0);  // read as 1; each helper adds its own slot
  int started = 0;
  for (int i = 0; i < count; ++i) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) break;
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      break;
    }
    if (pid == 0) {
      ::close(fds[0]);
      serveHashes(fds[1]);
    }
    ::close(fds[1]);
    gate().addHelper(fds[0]);
    ++started;
  }
  // With helpers, the slot that hashes here is only for when they are gone.
  if (started > 0) setPasswordHashLimit(started);
  return started;
}

HashesAhead::HashesAhead() = default;
HashesAhead::~HashesAhead() = default;

HashLoad passwordHashLoad() { return gate().load(); }

void resetPasswordHashPeak() { gate().resetPeak(); }

namespace {

std::string hashText(std::string text) {
  sys::startSodium();
  const bool minimal = gCost == HashCost::Minimal;
  HashRequest q;
  q.op = 'H';
  q.password = std::move(text);
  q.ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  q.mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  const HashAnswer a = gate().run(q);
  sodium_memzero(q.password.data(), q.password.size());
  if (a.rc != 0) throw std::runtime_error("out of memory while hashing a password");
  return a.out;
}

bool verifyText(std::string text, std::string_view stored) {
  sys::startSodium();
  if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
  HashRequest q;
  q.op = 'V';
  q.password = std::move(text);
  q.stored = std::string(stored);
  const HashAnswer a = gate().run(q);
  sodium_memzero(q.password.data(), q.password.size());
  return a.rc == 0;
}

}  // namespace

std::string hashPassword(std::string_view password) { return hashText(toLowerAscii(password)); }
bool verifyPassword(std::string_view password, std::string_view stored) {
  return verifyText(toLowerAscii(password), stored);
}
bool verifyPasswordOfNoAccount(std::string_view password) {
  // Made at the first need, at the cost new hashes have.
  static const std::string nobody = hashText(randomPassword(24));
  verifyText(toLowerAscii(password), nobody);
  return false;
}
std::string hashExactPassword(std::string_view password) { return hashText(std::string(password)); }
bool verifyExactPassword(std::string_view password, std::string_view stored) {
  return verifyText(std::string(password), stored);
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
