// Output encoders shared by every page.
#include "runtime/text/html.h"

#include <cstdio>

#include "platform/http/server_objects.h"

namespace lumora {

std::string html::text(std::string_view raw) { return lumora::htmlEncode(raw); }

void html::appendText(std::string& out, std::string_view raw) {
  // The runs between the characters that need an entity go in whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char* entity;
    switch (raw[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    out.append(raw.substr(run, i - run));
    out += entity;
    run = i + 1;
  }
  out.append(raw.substr(run));
}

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

void url::appendParam(std::string& out, std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::size_t start = out.size();
  out.resize(start + 3 * raw.size());  // the longest it can be
  char* to = out.data() + start;
  for (const char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      *to++ = ch;
    } else if (c == ' ') {
      *to++ = '+';
    } else {
      *to++ = '%';
      *to++ = kHex[c >> 4];
      *to++ = kHex[c & 15];
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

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
