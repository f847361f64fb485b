// The keys of the library's requests.
#include "library/key_list.h"

#include <charconv>
#include <string>

#include "platform/value/vb.h"
#include "platform/value/whole.h"

namespace lumora::library {

// Splits at each "*" and keeps the items that read as signed 32-bit numbers: "12**x*7" gives 12
// and 7. Repeated keys stay.
std::vector<long long> keysOf(std::string_view list) {
  std::vector<long long> keys;
  for (const std::string& item : vb::split(list, "*"))
    if (const auto k = whole::read(item, whole::kSigned32)) keys.push_back(*k);
  return keys;
}

}  // namespace lumora::library
