// Random text from libsodium.
#include "platform/sys/random.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace lumora::sys {

// The static is set once, even when threads arrive together, and its result is kept, so after a
// failed start each later call throws too. sodium_init gives 1 when the library already runs,
// which counts as started.
void startSodium() {
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium could not start");
}

std::string randomHex(std::size_t bytes) {
  startSodium();
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a closing NUL: 16 bytes need 33 characters, and pop_back leaves 32.
  std::string out(2 * bytes + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), raw.data(), raw.size());
  out.pop_back();
  return out;
}

std::string digestHex(std::string_view text, std::size_t bytes, std::string_view key) {
  startSodium();
  std::vector<unsigned char> digest(bytes);
  // An empty key goes in as null with length 0, which gives the unkeyed digest.
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     key.empty() ? nullptr : reinterpret_cast<const unsigned char*>(key.data()), key.size());
  std::string out(2 * bytes + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), digest.data(), digest.size());
  out.pop_back();
  return out;
}

}  // namespace lumora::sys
