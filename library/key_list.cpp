// The keys of the library's requests.
#include "library/key_list.h"

#include <charconv>
#include <string>

#include "platform/value/vb.h"

namespace lumora::library {

std::optional<long long> wholeKey(std::string_view text) {
  const std::string t = vb::trim(text);
  std::string_view digits = t;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long long n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (n < -2147483648LL || n > 2147483647LL) return std::nullopt;
  return n;
}

std::vector<long long> keysOf(std::string_view list) {
  std::vector<long long> keys;
  for (const std::string& item : vb::split(list, "*"))
    if (const auto k = wholeKey(item)) keys.push_back(*k);
  return keys;
}

}  // namespace lumora::library
