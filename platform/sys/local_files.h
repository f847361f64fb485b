// Small files of this machine that the tools read themselves: the boot's
// id and the machine's name, where a path really lies, files read whole within a bound from a descriptor opened without
// waiting, and paths as fields of the store's lists.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::sys {

// The id of this boot, which a reboot changes; empty when it cannot be read.
std::string bootId();

// This machine's name, as the store's lists key it; empty when unknown.
std::string thisMachine();

// A path as it really lies: absolute, normal, links followed as far as it
// exists, with no "/" at its end.
std::filesystem::path realPath(const std::filesystem::path& p);

// Up to `most` bytes from the descriptor, read until its end or the bound;
// nullopt with errno set when a read fails.
std::optional<std::string> readUpTo(int fd, std::size_t most);

// A path as a field of a list's line: '%', CR, LF and each byte of
// `separators` (a tab at most) written as %XX; fieldPath reads them back.
std::string pathField(const std::string& path, std::string_view separators = "");
std::string fieldPath(std::string_view field);

}  // namespace lumora::sys
