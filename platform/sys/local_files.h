// Small files of this machine that the tools read themselves: the boot's
// id and the machine's name, where a path really lies, files read whole within a bound from a descriptor opened without
// waiting, files opened below a folder without following a link, and paths as fields of the store's lists.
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

// Opens `relative`, a path below the folder open at `folder` ("a/b.doc": no
// empty, "." or ".." part, else EINVAL), following no link at any step:
// openat2 with RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS where the kernel has
// it, else part by part (openBeneathByParts). -1 with errno when it cannot:
// ELOOP when a link lies on the way, ENOENT or ENOTDIR when a part is not
// there, or not a folder, or what the open says.
int openBeneath(int folder, std::string_view relative, int flags);
// The same one part at a time, each opened from the last with O_NOFOLLOW.
int openBeneathByParts(int folder, std::string_view relative, int flags);
// The folder `name` in the folder open at `at`, opened as a path (O_PATH)
// without following a link: -1 with errno ELOOP when it is a link, else as
// the open says.
int openFolderStep(int at, const char* name);

// A path as a field of a list's line: '%', CR, LF and each byte of
// `separators` (a tab at most) written as %XX; fieldPath reads them back.
std::string pathField(const std::string& path, std::string_view separators = "");
std::string fieldPath(std::string_view field);

}  // namespace lumora::sys
