// The reading of numeric texts and the run-time failures that the value and
// the run-time functions share.
#include "platform/value/detail.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace lumora::detail {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal magnitude of the text's value (its exponent of ten, roughly),
// to tell an overflow from an underflow when the double cannot hold it.
struct Shape {
  std::size_t end = 0;  // one past the last character of the number
  bool integral = true;
  long long magnitude = 0;
};

std::optional<Shape> scanShape(std::string_view s) {
  Shape shape;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  long long intDigits = 0, leadingFractionZeros = 0, digits = 0;
  bool significant = false;
  for (; i < s.size() && isDigit(s[i]); ++i, ++digits)
    if (significant || s[i] != '0') significant = true, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    shape.integral = false;
    for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits) {
      if (!significant && s[i] == '0') ++leadingFractionZeros;
      if (s[i] != '0') significant = true;
    }
  }
  if (digits == 0) return std::nullopt;
  shape.magnitude = intDigits > 0 ? intDigits : -leadingFractionZeros;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    shape.integral = false;
    std::size_t j = i + 1;
    bool negative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
    if (j == s.size() || !isDigit(s[j])) return std::nullopt;
    long long exponent = 0;
    for (; j < s.size() && isDigit(s[j]); ++j)
      if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
    shape.magnitude += negative ? -exponent : exponent;
    i = j;
  }
  shape.end = i;
  return shape;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits after "&H". As the page language reads hex, a value up to FFFF
// is a 16-bit number and one up to FFFFFFFF a 32-bit one, both two's
// complement: "&HFFFF" is -1.
NumberText readHexText(std::string_view digits) {
  NumberText out;
  if (digits.empty()) return out;
  unsigned long long bits = 0;
  for (const char c : digits) {
    const int d = hexDigit(c);
    if (d < 0) return out;
    bits = bits * 16 + static_cast<unsigned>(d);
    if (bits > 0xFFFFFFFFull) {
      out.status = NumberText::Status::Overflow;
      return out;
    }
  }
  out.status = NumberText::Status::Ok;
  out.integral = true;
  out.whole = bits <= 0xFFFF ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                             : static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  out.real = static_cast<double>(out.whole);
  return out;
}

[[noreturn]] void fail(long number, const char* description) {
  throw VbError(number, description);
}

}  // namespace

NumberText readNumberText(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  std::string_view s = text.substr(begin, end - begin);
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) return readHexText(s.substr(2));
  const auto shape = scanShape(s);
  NumberText out;
  if (!shape || shape->end != s.size()) return out;
  // from_chars takes no leading '+' and reads no locale.
  std::string_view unsigned_ = s[0] == '+' || s[0] == '-' ? s.substr(1) : s;
  const bool negative = s[0] == '-';
  double magnitude = 0;
  const auto parsed =
      std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), magnitude);
  if (parsed.ec == std::errc::result_out_of_range) {
    if (shape->magnitude > 0) {
      out.status = NumberText::Status::Overflow;
      return out;
    }
    magnitude = 0;
  }
  out.status = NumberText::Status::Ok;
  out.real = negative ? -magnitude : magnitude;
  if (shape->integral) {
    const std::string_view signedDigits = s[0] == '+' ? s.substr(1) : s;
    const auto wholeParsed = std::from_chars(
        signedDigits.data(), signedDigits.data() + signedDigits.size(), out.whole);
    out.integral = wholeParsed.ec == std::errc();
    if (!out.integral) out.whole = 0;
  }
  return out;
}

void failTypeMismatch() { fail(vberr::kTypeMismatch, "Type mismatch"); }
void failOverflow() { fail(vberr::kOverflow, "Overflow"); }
void failInvalidNull() { fail(vberr::kInvalidNull, "Invalid use of Null"); }
void failInvalidArgument() { fail(vberr::kInvalidCall, "Invalid procedure call or argument"); }

}  // namespace lumora::detail
