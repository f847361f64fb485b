// The link rule for addresses from data.
#include "runtime/text/link_address.h"

#include <cctype>
#include <string>

namespace lumora::runtime::text {

bool isLinkAddress(std::string_view address) {
  for (const char c : address)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return false;
  std::string a(address);
  while (!a.empty() && a.front() == ' ') a.erase(a.begin());
  if (a.rfind("//", 0) == 0) return false;  // another host without a scheme of its own
  const std::size_t colon = a.find(':');
  const std::size_t end = a.find_first_of("/?#");
  if (colon == std::string::npos || (end != std::string::npos && end < colon)) return true;  // inside the site
  std::string scheme = a.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (scheme == "http" || scheme == "https") && a.compare(colon + 1, 2, "//") == 0 && a.size() > colon + 3;
}

}  // namespace lumora::runtime::text
