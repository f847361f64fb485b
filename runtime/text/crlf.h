// Pages keep their fixed markup and scripts as raw strings with plain line
// ends; every line they send ends with CR LF.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text/namespace.h"

namespace lumora::runtime::text {

// The text with every line feed preceded by a carriage return.
inline std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace lumora::runtime::text
