// Pieces the server objects and the host share: HTTP dates, UTF-8 repair,
// address decoding, byte ranges and the letter-case-blind lookup of files
// on disk.
// Nothing outside platform/http includes this.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace lumora::http::detail {

// One byte range of a file of a known size, its last byte included.
struct ByteRange {
  std::uint64_t first = 0, last = 0;
  bool unsatisfiable = false;  // starts at or past the end: 416
};
// Reads a Range header of one range ("bytes=0-99", "bytes=100-",
// "bytes=-500"); an end past the file is cut to its last byte. nullopt when
// the header is not one byte range (several ranges included): the whole
// file is sent then.
std::optional<ByteRange> parseByteRange(std::string_view header, std::uint64_t size);

// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::time_t t);
// Reads the RFC 1123 form; nullopt for anything else.
std::optional<std::time_t> parseHttpDate(std::string_view s);
// A local date and time as a point in time.
std::time_t localToTime(const Date& d);

// Replaces every ill-formed UTF-8 sequence by U+FFFD.
std::string fixUtf8(std::string s);
// Percent-decoding; '+' is a blank only when plusIsBlank. Invalid escapes
// stay as they stand; the result is repaired as UTF-8.
std::string percentDecode(std::string_view s, bool plusIsBlank);

// Without the blanks and tabs around it.
std::string_view trimBlanks(std::string_view s);

// A line of the host's own to the process's error output.
void logError(std::string_view what);

// Whether a regular file lies at the path (links followed).
bool isRegularFile(const std::filesystem::path& p);

// Counts one call of the file system the static branch makes
// (detail::countFileCalls in public_files.h).
void fileCall();

// The parts of a decoded path below its "/" ("/images/" is the folder);
// none when one would leave the root (empty, "." or "..").
std::optional<std::vector<std::string_view>> servedParts(std::string_view decoded);

// Splits at '/' (and '\\' when backslashes count as separators).
std::vector<std::string_view> splitPath(std::string_view s, bool backslashToo);

// Whether `path` is `folder` or lies below it, both spelled alike (no "."
// or ".." part, no doubled "/"). An empty folder holds every absolute path.
bool isInside(std::string_view path, std::string_view folder);

// Joins parts under root, each matched against the folder's entries without
// regard to letter case (an exact spelling wins). A part with no match keeps
// its spelling, and so do the parts below it. The parts must already be
// checked: no empty, ".", ".." or separator-holding part. Each step's calls
// are counted in the folder it looks in (folder_calls.h); `mayBeSlow` when
// that folder's changes may go untold.
std::filesystem::path matchCaseless(const std::filesystem::path& root,
                                    const std::vector<std::string_view>& parts, bool mayBeSlow = false);

}  // namespace lumora::http::detail
