// Small files of this machine that the tools read themselves: the boot's
// id, and files read whole within a bound from a descriptor opened without
// waiting.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lumora::sys {

// The id of this boot, which a reboot changes; empty when it cannot be read.
std::string bootId();

// Up to `most` bytes from the descriptor, read until its end or the bound;
// nullopt with errno set when a read fails.
std::optional<std::string> readUpTo(int fd, std::size_t most);

}  // namespace lumora::sys
