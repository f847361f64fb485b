// HTTP dates, UTF-8 repair and address decoding for the server objects and
// the host.
#include "platform/http/http_util.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace lumora::http::detail {
namespace {

// Indexed by tm_wday, which counts from Sunday as 0. strftime would take its names from the
// process locale, while HTTP dates are English everywhere.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed sequence at s[i], or the number of bytes that
// make up its longest ill-formed start (each such run becomes one U+FFFD).
std::size_t utf8Sequence(std::string_view s, std::size_t i, bool* ok) {
  const auto c = static_cast<unsigned char>(s[i]);
  *ok = true;
  if (c < 0x80) return 1;
  std::size_t len = 0;
  // These bounds hold for the second byte alone; later bytes take the full 0x80 to 0xBF. Narrowing
  // them turns away overlong forms (after E0 and F0) and code points above U+10FFFF (after F4).
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c == 0xE0) {
    len = 3, lo = 0xA0;
  } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
    len = 3;
  } else if (c == 0xED) {
    len = 3, hi = 0x9F;  // no surrogates
  } else if (c == 0xF0) {
    len = 4, lo = 0x90;
  } else if (c >= 0xF1 && c <= 0xF3) {
    len = 4;
  } else if (c == 0xF4) {
    len = 4, hi = 0x8F;
  } else {
    *ok = false;
    return 1;
  }
  std::size_t j = 1;
  for (; j < len && i + j < s.size(); ++j) {
    const auto d = static_cast<unsigned char>(s[i + j]);
    if (d < (j == 1 ? lo : 0x80) || d > (j == 1 ? hi : 0xBF)) break;
  }
  *ok = j == len;
  // At least 1, so callers always advance. E2 82 at the end of the text gives 2 and not ok: one
  // replacement for both bytes.
  return j;
}

}  // namespace

std::string httpDate(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return buf;
}

std::optional<std::time_t> parseHttpDate(std::string_view s) {
  // "Sun, 06 Nov 1994 08:49:37 GMT"
  if (s.size() != 29 || s.substr(25) != " GMT") return std::nullopt;
  std::tm tm{};
  // sscanf needs a terminating null, which a view does not promise.
  const std::string text(s);
  char mon[4] = {};
  // Reading starts past "Sun, ", so the weekday's name plays no part in the result.
  if (std::sscanf(text.c_str() + 5, "%2d %3s %4d %2d:%2d:%2d", &tm.tm_mday, mon, &tm.tm_year,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
    return std::nullopt;
  int month = -1;
  for (int i = 0; i < 12; ++i)
    if (std::strcmp(mon, kMonths[i]) == 0) month = i;
  if (month < 0) return std::nullopt;
  tm.tm_mon = month;
  tm.tm_year -= 1900;
  // timegm takes the fields as UTC; mktime, as in localToTime, would shift them by the local zone.
  return timegm(&tm);
}

std::time_t localToTime(const Date& d) {
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  // Lets mktime work out whether summer time applied on that date.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

std::string fixUtf8(std::string s) {
  std::size_t i = 0;
  bool ok = true;
  // Most texts are well formed: check first, rebuild only when needed.
  while (i < s.size()) {
    const std::size_t n = utf8Sequence(s, i, &ok);
    // i stays at the start of the bad run, so the rebuild copies the good prefix whole and goes on
    // from there.
    if (!ok) break;
    i += n;
  }
  if (i == s.size()) return s;
  std::string out(s, 0, i);
  while (i < s.size()) {
    const std::size_t n = utf8Sequence(s, i, &ok);
    if (ok)
      out.append(s, i, n);
    else
      out += "\xEF\xBF\xBD";
    i += n;
  }
  return out;
}

std::string percentDecode(std::string_view s, bool plusIsBlank) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Both digits must exist: in "a%2" the test is 3 < 3, so the percent sign is kept as it
    // stands.
    if (c == '%' && i + 2 < s.size()) {
      const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        // Skips the plus rule below, so "%2B" stays a plus even when plusIsBlank is set.
        continue;
      }
    }
    out += (c == '+' && plusIsBlank) ? ' ' : c;
  }
  // Repaired only once all is decoded, since one character may span several escapes, as "%C3%A9"
  // does.
  return fixUtf8(std::move(out));
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void logError(std::string_view what) {
  std::fprintf(stderr, "lumora http: %.*s\n", static_cast<int>(what.size()), what.data());
}

bool isRegularFile(const std::filesystem::path& p) {
  fileCall();
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isInside(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  // The boundary test keeps "/a/bc" out of "/a/b". The index is in range: path starts with folder
  // and is longer by then.
  return path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/';
}

std::vector<std::string_view> splitPath(std::string_view s, bool backslashToo) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    // The end counts as a separator, so "/a/" gives "", "a", "" and an empty text gives one empty
    // part. The parts are views into s and must not outlive its text.
    if (i == s.size() || s[i] == '/' || (backslashToo && s[i] == '\\')) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::optional<ByteRange> parseByteRange(std::string_view header, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return std::nullopt;
  std::string_view spec = header.substr(kUnit.size());
  while (!spec.empty() && spec.front() == ' ') spec.remove_prefix(1);
  while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<std::uint64_t> {
    // Nineteen nines still fit in 64 bits, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
  };
  const std::string_view from = spec.substr(0, dash), to = spec.substr(dash + 1);
  ByteRange r;
  if (from.empty()) {  // the last n bytes
    const auto n = number(to);
    if (!n) return std::nullopt;
    // Also keeps size - 1 below from wrapping on an empty file.
    if (*n == 0 || size == 0) return ByteRange{0, 0, true};
    // "-500" gives 500 to 999 of 1000 bytes, but 0 to 199 of 200.
    r.first = *n >= size ? 0 : size - *n;
    r.last = size - 1;
    return r;
  }
  const auto first = number(from);
  if (!first) return std::nullopt;
  std::optional<std::uint64_t> last;
  if (!to.empty()) {
    last = number(to);
    // Checked before the size, so a reversed "9-5" is ignored as no range instead of being
    // reported as unsatisfiable.
    if (!last || *last < *first) return std::nullopt;
  }
  // An empty file always ends here, so size - 1 below is at least 0.
  if (*first >= size) return ByteRange{0, 0, true};
  r.first = *first;
  r.last = last && *last < size ? *last : size - 1;
  return r;
}

}  // namespace lumora::http::detail
