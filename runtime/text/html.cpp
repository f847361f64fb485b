// Output encoders shared by every page.
#include "runtime/text/html.h"

#include <cstdio>

#include "platform/http/server_objects.h"

namespace lumora {

std::string html::text(std::string_view raw) { return lumora::htmlEncode(raw); }

std::string html::attr(std::string_view raw) {
  std::string out = lumora::htmlEncode(raw);
  for (std::size_t p = out.find('\''); p != std::string::npos; p = out.find('\'', p + 5))
    out.replace(p, 1, "&#39;");
  return out;
}

std::string js::str(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + 16);
  for (unsigned char c : raw) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '<': out += "\\x3C"; break;
      case '>': out += "\\x3E"; break;
      case '&': out += "\\x26"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  // U+2028 and U+2029 end a line inside a script string in older engines.
  for (std::string_view sep : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    for (std::size_t p = out.find(sep); p != std::string::npos; p = out.find(sep, p)) {
      out.replace(p, sep.size(), sep[2] == '\xA8' ? "\\u2028" : "\\u2029");
    }
  }
  return out;
}

std::string url::param(std::string_view raw) { return lumora::urlEncode(raw); }

}  // namespace lumora

namespace lumora::like {

std::string literal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%' || c == '_' || c == '[' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace lumora::like
