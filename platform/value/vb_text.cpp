// UTF-8 decoding and encoding, GB2312 character codes and the text functions
// of the page language, which count characters rather than bytes.
#include <iconv.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/value/detail.h"
#include "platform/value/vb.h"

namespace lumora::vb {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed UTF-8 sequence at s[i], or 0 when the byte
// there starts none (overlong forms, surrogates and values past U+10FFFF
// included).
std::size_t sequenceLength(std::string_view s, std::size_t i, char32_t* out) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  }
  std::size_t n;
  char32_t c, min;
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, c = b0 & 0x1F, min = 0x80;
  else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, c = b0 & 0x0F, min = 0x800;
  else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, c = b0 & 0x07, min = 0x10000;
  else return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *out = c;
  return n;
}

// The byte length of the character at s[i]; a byte that starts no
// well-formed sequence counts as one character, as decodeUtf8 makes it one.
std::size_t charBytes(std::string_view s, std::size_t i) {
  char32_t ignored;
  const std::size_t n = sequenceLength(s, i, &ignored);
  return n == 0 ? 1 : n;
}

// The byte offset of the character with the 0-based index n, or s.size().
std::size_t byteOffset(std::string_view s, long long n) {
  std::size_t i = 0;
  for (; i < s.size() && n > 0; --n) i += charBytes(s, i);
  return i;
}

// The GB2312 code of every character of the Basic Multilingual Plane, read
// from the C library's converter once: the codes are asked for per character
// of every text measured, and GB2312 has nothing beyond that plane.
class Gb2312Table {
 public:
  Gb2312Table() : codes_(0x10000, '?') {
    const iconv_t cd = iconv_open("GB2312", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;  // no converter: every code stays '?'
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      codes_[c] = convert(cd, c);
    }
    iconv_close(cd);
  }
  int code(char32_t c) const { return c < codes_.size() ? codes_[c] : '?'; }

 private:
  static std::int16_t convert(iconv_t cd, char32_t c) {
    if (c < 0x80) return static_cast<std::int16_t>(c);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string utf8 = encodeUtf8(c);
    char out[8];
    char* in = utf8.data();
    char* outPtr = out;
    std::size_t inLeft = utf8.size(), outLeft = sizeof out;
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return '?';
    const auto n = outPtr - out;
    if (n == 1) return static_cast<unsigned char>(out[0]);
    if (n != 2) return '?';
    const auto bits = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                 static_cast<unsigned char>(out[1]));
    return static_cast<std::int16_t>(bits);
  }

  std::vector<std::int16_t> codes_;
};

}  // namespace

int gb2312Code(char32_t c) {
  static const Gb2312Table table;  // built once, thread-safe
  return table.code(c);
}

int charWidth(char32_t c) { return gb2312Code(c) > 0 ? 1 : 2; }

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    const std::size_t n = sequenceLength(s, i, &c);
    out.push_back(n == 0 ? kReplacement : c);
    i += n == 0 ? 1 : n;
  }
  return out;
}

std::string encodeUtf8(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string encodeUtf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char32_t c : s) out += encodeUtf8(c);
  return out;
}

bool isValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t ignored;
    const std::size_t n = sequenceLength(s, i, &ignored);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ltrim(std::string_view s) {
  const std::size_t start = s.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(s.substr(start));
}

std::string rtrim(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string trim(std::string_view s) { return ltrim(rtrim(s)); }

// As VB: an empty text gives no parts at all, an empty separator the whole text.
std::vector<std::string> split(std::string_view s, std::string_view sep) {
  if (s.empty()) return {};
  if (sep.empty()) return {std::string(s)};
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find(sep, start)) != std::string_view::npos;
       start = at + sep.size())
    parts.emplace_back(s.substr(start, at - start));
  parts.emplace_back(s.substr(start));
  return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

// Left to right without overlap; an empty find changes nothing.
std::string replace(std::string_view s, std::string_view find, std::string_view with) {
  if (find.empty()) return std::string(s);
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find(find, start)) != std::string_view::npos;
       start = at + find.size()) {
    out.append(s.substr(start, at - start));
    out.append(with);
  }
  out.append(s.substr(start));
  return out;
}

long long len(std::string_view s) {
  long long n = 0;
  for (std::size_t i = 0; i < s.size(); i += charBytes(s, i)) ++n;
  return n;
}

std::string mid(std::string_view s, long long start1, long long length) {
  if (start1 < 1) detail::failInvalidArgument();
  const std::size_t from = byteOffset(s, start1 - 1);
  const std::string_view rest = s.substr(from);
  if (length < 0) return std::string(rest);
  return std::string(rest.substr(0, byteOffset(rest, length)));
}

std::string left(std::string_view s, long long n) {
  if (n < 0) detail::failInvalidArgument();
  return std::string(s.substr(0, byteOffset(s, n)));
}

std::string right(std::string_view s, long long n) {
  if (n < 0) detail::failInvalidArgument();
  const long long total = len(s);
  if (n >= total) return std::string(s);
  return std::string(s.substr(byteOffset(s, total - n)));
}

long long instr(std::string_view s, std::string_view find, long long start1) {
  if (start1 < 1) detail::failInvalidArgument();
  const long long total = len(s);
  if (start1 > total) return 0;
  if (find.empty()) return start1;
  const std::size_t from = byteOffset(s, start1 - 1);
  const std::size_t at = s.find(find, from);
  if (at == std::string_view::npos) return 0;
  return start1 + len(s.substr(from, at - from));
}

}  // namespace lumora::vb
