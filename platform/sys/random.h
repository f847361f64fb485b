// Random text that no one may guess (session ids, sign-in generations, the
// ids of known-browser passes) and short digests, from libsodium.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumora::sys {

// Starts libsodium once for the process; throws when it cannot start.
void startSodium();

// `bytes` random bytes as lower-case hex, twice as many characters.
std::string randomHex(std::size_t bytes);

// A digest of `bytes` bytes (BLAKE2b) of the text, keyed by `key` when it
// is given, as lower-case hex.
std::string digestHex(std::string_view text, std::size_t bytes, std::string_view key = {});

}  // namespace lumora::sys
