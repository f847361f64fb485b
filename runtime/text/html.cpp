// Output encoders shared by every page.
#include "runtime/text/html.h"

#include <cstdio>
#include <cstring>

#include "platform/http/server_objects.h"

namespace lumora {

// Encodes raw text for the place it lands in: HTML, script strings, query strings or LIKE
// patterns. Each place has its own special characters, so one encoder's output does not stand in
// for another's. The append functions grow the caller's string to the worst case, let the matching
// put function write straight into it, then cut it at the end that function returns. The put
// functions check no bounds, so their caller must provide the room.
std::string html::text(std::string_view raw) { return lumora::htmlEncode(raw); }

void html::appendText(std::string& out, std::string_view raw) {
  // raw must not view out itself, as the resize may move the buffer. For a<b, 18 bytes are added,
  // 6 are written and the rest is cut off.
  const std::size_t start = out.size();
  out.resize(start + kTextGrowth * raw.size());  // the longest it can be
  out.resize(static_cast<std::size_t>(putText(out.data() + start, raw) - out.data()));
}

char* html::putText(char* to, std::string_view raw) {
  // The runs between the characters that need an entity go in whole.
  std::size_t run = 0;
  const auto put = [&](std::string_view s) {
    std::memcpy(to, s.data(), s.size());
    to += s.size();
  };
  for (std::size_t i = 0; i < raw.size(); ++i) {
    std::string_view entity;
    switch (raw[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      // This continues the for loop, so an ordinary character only lengthens the pending run.
      default: continue;
    }
    put(raw.substr(run, i - run));
    put(entity);
    run = i + 1;
  }
  put(raw.substr(run));
  return to;
}

std::string html::attr(std::string_view raw) {
  std::string out = lumora::htmlEncode(raw);
  // Done after htmlEncode, so the & of the new entity is not encoded again; p + 5 steps over its
  // five characters.
  for (std::size_t p = out.find('\''); p != std::string::npos; p = out.find('\'', p + 5))
    out.replace(p, 1, "&#39;");
  return out;
}

std::string js::str(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + 16);
  // Unsigned, so UTF-8 bytes from 0x80 up cannot turn negative and pass the c < 0x20 test.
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
  const std::size_t start = out.size();
  out.resize(start + kParamGrowth * raw.size());  // the longest it can be
  out.resize(static_cast<std::size_t>(putParam(out.data() + start, raw) - out.data()));
}

char* url::putParam(char* to, std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    // A literal + is not in this set and becomes %2B, which keeps it apart from a blank.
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
  return to;
}

}  // namespace lumora

namespace lumora::like {

std::string literal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The backslash is escaped too, or one in the text would escape whatever follows it: 5%_a
    // becomes 5\%\_a.
    if (c == '%' || c == '_' || c == '[' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace lumora::like
