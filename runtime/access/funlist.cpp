// The right-code list functions.
#include "runtime/access/funlist.h"

namespace lumora::runtime::access::funlist {

bool contains(std::string_view list, std::string_view code) {
  std::string token(code);
  // The closing star stops a match on a longer code: "CHKDOC1*" does not occur in "CHKDOC12*".
  token += '*';
  return list.find(token) != std::string_view::npos;
}

std::string append(std::string_view list, std::string_view code) {
  std::string out(list);
  if (contains(list, code)) return out;
  // An empty list gets no star here, so the result never starts with a stray one: "" plus "B"
  // gives "B*", "A" plus "B" gives "A*B*".
  if (!out.empty() && out.back() != '*') out += '*';
  out.append(code).append("*");
  return out;
}

std::string remove(std::string_view list, std::string_view code) {
  // Wrapped in "*", every code stands between two stars, so "*code*"
  // matches whole codes only.
  std::string wrapped = "*" + std::string(list);
  if (wrapped.back() != '*') wrapped += '*';
  // This spare star is the one popped at the end, so the last code keeps its own: removing B turns
  // "*A*B**" into "*A**", returned as "A*".
  wrapped += '*';
  const std::string token = "*" + std::string(code) + "*";
  // The search resumes at the star just written, since it may open the next match, as in "*A*A**".
  for (std::size_t at = wrapped.find(token); at != std::string::npos; at = wrapped.find(token, at))
    wrapped.replace(at, token.size(), "*");
  if (!wrapped.empty() && wrapped.front() == '*') wrapped.erase(0, 1);
  if (!wrapped.empty() && wrapped.back() == '*') wrapped.pop_back();
  return wrapped;
}

std::vector<std::string> codes(std::string_view list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find('*', start);
    if (end == std::string_view::npos) end = list.size();
    // Skips empty items; an unclosed last code still counts.
    if (end > start) out.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<std::string> keysOf(std::string_view list, std::string_view prefix) {
  std::vector<std::string> keys;
  // A code equal to the prefix yields an empty key.
  for (std::string& code : codes(list))
    if (code.starts_with(prefix)) keys.push_back(code.substr(prefix.size()));
  return keys;
}

std::string fromPosted(std::string_view posted) {
  if (!posted.empty() && posted.front() == '*') posted.remove_prefix(1);
  return std::string(posted);
}

std::string join(const std::vector<std::string>& codes) {
  std::string out;
  // An empty code leaves a bare "*", which codes() skips.
  for (const std::string& code : codes) out.append(code).append("*");
  return out;
}

}  // namespace lumora::runtime::access::funlist
