// The server side of the administration forms' checks.
#include "documents/form_checks.h"

#include <cctype>

namespace lumora::documents {
namespace {

// Reads a typed order number into a check and a value, and counts the characters of UTF-8 text;
// the value is 0 whenever the check is not Ok.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

OrderNumber readOrderNumber(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return {OrderCheck::Empty, 0};
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t i = 0;
  long long value = 0;
  while (i < text.size() && isDigit(text[i])) {
    // A tenth digit is refused, leading zeros included, which keeps the value at 999999999 or
    // below.
    if (i == 9) return {OrderCheck::NotNumber, 0};
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  const std::size_t wholeDigits = i;
  std::size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++fractionDigits;
  }
  // "5." and ".5" pass as 5 and 0, since the fraction is dropped; "5a", "-" and "." do not.
  if (i != text.size() || (wholeDigits == 0 && fractionDigits == 0))
    return {OrderCheck::NotNumber, 0};
  // "-0.5" reads as 0 in the form, as here.
  if (negative && value > 0) return {OrderCheck::Negative, 0};
  return {OrderCheck::Ok, value};
}

std::size_t characterCount(std::string_view text) {
  std::size_t n = 0;
  // Skips continuation bytes, so the six bytes of "公文" count as 2.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace lumora::documents
