// Password hashing over libsodium.
#include "runtime/password.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

#include "platform/value/value.h"

namespace lumora::runtime {
namespace {

std::atomic<HashCost> gCost{HashCost::Interactive};

void initSodium() {
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium could not start");
}

}  // namespace

void setPasswordHashCost(HashCost cost) { gCost = cost; }

std::string hashPassword(std::string_view password) {
  initSodium();
  const std::string lower = toLowerAscii(password);
  const bool minimal = gCost == HashCost::Minimal;
  const unsigned long long ops =
      minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const std::size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, lower.data(), lower.size(), ops, mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return out;
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  initSodium();
  if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
  const std::string lower = toLowerAscii(password);
  const std::string s(stored);
  return crypto_pwhash_str_verify(s.c_str(), lower.data(), lower.size()) == 0;
}

std::string randomPassword(std::size_t length) {
  initSodium();
  static constexpr char kChars[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789";
  std::string out;
  for (std::size_t i = 0; i < length; ++i)
    out += kChars[randombytes_uniform(sizeof kChars - 1)];
  return out;
}

}  // namespace lumora::runtime
