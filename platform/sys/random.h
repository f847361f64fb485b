// Random text that no one may guess: session ids, sign-in generations and
// the ids of known-browser passes, from libsodium.
#pragma once

#include <cstddef>
#include <string>

namespace lumora::sys {

// Starts libsodium once for the process; throws when it cannot start.
void startSodium();

// `bytes` random bytes as lower-case hex, twice as many characters.
std::string randomHex(std::size_t bytes);

}  // namespace lumora::sys
