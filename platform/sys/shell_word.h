// A word of a command the tools print, as a shell reads it: quoted when it
// holds more than letters, digits and the marks of a path.
#pragma once

#include <string>
#include <string_view>

namespace lumora::sys {

inline std::string shellWord(std::string_view word) {
  if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:,+-@%") ==
                           std::string_view::npos)
    return std::string(word);
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace lumora::sys
