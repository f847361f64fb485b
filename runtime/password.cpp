// Password hashing over libsodium.
#include "runtime/password.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/http/host.h"
#include "platform/value/value.h"

namespace lumora::runtime {
namespace {

// Hashes passwords with Argon2id, checks them against stored hashes and makes random ones. Hashing
// and checking both lower-case ASCII letters first, so "Abc" and "abc" are one password, and both
// pass one process-wide gate that bounds how many run at once. The cost set here is read at each
// new hash; a check takes its cost from the stored string, so older hashes still verify after a
// change.
std::atomic<HashCost> gCost{HashCost::Interactive};

// Hashing is memory-hard and slow on purpose: without a bound, a burst of
// sign-ins takes every core and every page thread.
class HashGate {
 public:
  void setLimit(int limit) {
    std::lock_guard lock(m_);
    // A limit of 0 would leave every caller of run() waiting forever.
    limit_ = std::max(1, limit);
    // A raised limit may admit several waiters at once; a lowered one interrupts nobody.
    cv_.notify_all();
  }
  HashLoad load() {
    std::lock_guard lock(m_);
    return {limit_, peak_};
  }
  void resetPeak() {
    std::lock_guard lock(m_);
    // Hashes still running count towards the new peak.
    peak_ = running_;
  }
  template <class F>
  auto run(F&& fn) {
    // Declared before the wait, so it covers the queueing as well as the hash.
    http::SlowWork aside;
    {
      std::unique_lock lock(m_);
      cv_.wait(lock, [this] { return running_ < limit_; });
      peak_ = std::max(peak_, ++running_);
    }
    // Gives the place back even when fn throws; one place freed wakes one waiter.
    struct Leave {
      HashGate& g;
      ~Leave() {
        std::lock_guard lock(g.m_);
        --g.running_;
        g.cv_.notify_one();
      }
    } leave{*this};
    return fn();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  // 8 hardware threads give 4 places; 1, or an unknown count of 0, gives 1.
  int limit_ = std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2));
  int running_ = 0, peak_ = 0;
};

HashGate& gate() {
  static HashGate g;
  return g;
}

void initSodium() {
  // Runs once, even with concurrent first calls; libsodium answers 1 when already started, hence
  // >= 0.
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium could not start");
}

}  // namespace

void setPasswordHashCost(HashCost cost) { gCost = cost; }

void setPasswordHashLimit(int limit) { gate().setLimit(limit); }

HashLoad passwordHashLoad() { return gate().load(); }

void resetPasswordHashPeak() { gate().resetPeak(); }

std::string hashPassword(std::string_view password) {
  initSodium();
  const std::string lower = toLowerAscii(password);
  const bool minimal = gCost == HashCost::Minimal;
  const unsigned long long ops =
      minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const std::size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  char out[crypto_pwhash_STRBYTES];
  const int rc = gate().run([&] {
    return crypto_pwhash_str_alg(out, lower.data(), lower.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13);
  });
  if (rc != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return out;
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  initSodium();
  // STRBYTES counts the terminating zero, so a longer text cannot be a hash; it is refused without
  // taking a place at the gate.
  if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
  const std::string lower = toLowerAscii(password);
  // The verifier needs a terminated string, which a view does not promise.
  const std::string s(stored);
  return gate().run([&] { return crypto_pwhash_str_verify(s.c_str(), lower.data(), lower.size()); }) == 0;
}

std::string randomPassword(std::size_t length) {
  initSodium();
  // Leaves out i, l, o, 0 and 1, in both letter cases, as easily misread.
  static constexpr char kChars[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789";
  std::string out;
  for (std::size_t i = 0; i < length; ++i)
    out += kChars[randombytes_uniform(sizeof kChars - 1)];
  return out;
}

}  // namespace lumora::runtime
