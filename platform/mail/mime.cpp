// The MIME writer of outgoing mail, and the recording fake sender.
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <random>
#include <sstream>

#include "platform/db/statement_count.h"
#include "platform/mail/mail.h"
#include "platform/value/vb.h"

namespace lumora::mail {

// It stands for a mail server, so it is held to the same rule.
bool FakeMailSender::send(const MailMessage& message) {
  db::waitOutsideTheDatabase("a mail server");
  std::lock_guard lock(m_);
  // Recorded even when result is false, so a test can look at a message whose sending it made
  // fail.
  sent_.push_back(message);
  return result;
}

// Returns a copy taken under the lock, so a test can go through it while other threads still send.
std::vector<MailMessage> FakeMailSender::sent() const {
  std::lock_guard lock(m_);
  return sent_;
}

namespace mime {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// 39 bytes make an encoded word of 64 characters, so that even the first
// word, after "Subject: ", keeps its line within 78 characters.
constexpr std::size_t kWordBytes = 39;

// Line breaks lie below 0x20, so a text holding one is not plain and gets encoded, where it cannot
// begin a header line of its own. "=?" is ruled out because a reader would take it for the start
// of an encoded word.
bool isPlainText(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return s.find("=?") == std::string_view::npos;
}

// Text that is already valid passes unchanged; the rest goes through a decode and encode round.
std::string validUtf8(std::string_view s) {
  return vb::isValidUtf8(s) ? std::string(s) : vb::encodeUtf8(vb::decodeUtf8(s));
}

// Encoded words for s, each holding whole characters.
std::vector<std::string> words(std::string_view utf8) {
  // The loop below relies on valid text: a long enough run of continuation bytes would draw end
  // back to i, and the loop would stop advancing.
  const std::string s = validUtf8(utf8);
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    // The cut moves back to the first byte of a character. With one ASCII letter followed by
    // thirteen 3-byte characters, 40 bytes in all, byte 39 is inside the last character, so end
    // falls to 37 and the second word holds the remaining 3 bytes.
    std::size_t end = std::min(s.size(), i + kWordBytes);
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    out.push_back("=?UTF-8?B?" + base64(std::string_view(s).substr(i, end - i), 0) + "?=");
    i = end;
  }
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// Tells whether a display name can stand without quotes. Blanks at either end call for quotes, as
// a reader may drop them otherwise.
bool isAtomPhrase(std::string_view s) {
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == ' ' || std::string_view("!#$%&'*+-/=?^_`{|}~.").find(c) !=
                                             std::string_view::npos))
      return false;
  }
  return !s.empty() && s.front() != ' ' && s.back() != ' ' && s.find("=?") == std::string_view::npos;
}

// Mail text is CR LF throughout; lone CR or LF become CR LF.
std::string crlf(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 32);
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A CR takes a following LF with it, so an existing CR LF stays one line end and is not
    // doubled.
    if (s[i] == '\r') {
      out += kCrLf;
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += kCrLf;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Writes the charset, an empty language between the two quotes, then the bytes: "é" is C3 A9 in
// UTF-8 and becomes UTF-8''%C3%A9.
std::string percent2231(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "UTF-8''";
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// One piece of the message tree. The blank line between headers and body is in neither field;
// multipart() and build() put it in when they join the two.
struct Part {
  std::string headers;  // header lines, each ending in CR LF
  std::string body;
};

// The line ends are set before the encoding, because a mail server cannot mend them inside base64.
Part textPart(std::string_view subtype, std::string_view body) {
  return {"Content-Type: text/" + std::string(subtype) + "; charset=UTF-8\r\n"
          "Content-Transfer-Encoding: base64\r\n",
          base64(crlf(validUtf8(body)))};
}

// Each part follows a line of two hyphens and the boundary, and the closing line carries two more
// at its end. Leaf bodies are base64, which has no hyphen, so none of their lines can pass for a
// boundary.
Part multipart(std::string_view subtype, const std::string& boundary, const std::vector<Part>& parts) {
  Part out{"Content-Type: multipart/" + std::string(subtype) + ";\r\n boundary=\"" + boundary +
               "\"\r\n",
           {}};
  for (const Part& p : parts) out.body += "--" + boundary + "\r\n" + p.headers + "\r\n" + p.body + "\r\n";
  out.body += "--" + boundary + "--\r\n";
  return out;
}

// The name goes in twice, as name on the type and as filename on the disposition, for readers that
// look at just one of them. A quote or backslash in it also leads to the encoded form, which
// spares escaping.
Part attachmentPart(const Attachment& a) {
  std::string disposition = "Content-Disposition: attachment", type = "Content-Type: application/octet-stream";
  if (!a.name.empty()) {
    const std::string name = validUtf8(a.name);
    if (isPlainText(name) && name.find_first_of("\"\\") == std::string::npos) {
      type += ";\r\n name=\"" + name + "\"";
      disposition += ";\r\n filename=\"" + name + "\"";
    } else {
      // The RFC 2231 form for readers that know it, encoded words for the rest.
      const std::string legacy = "\"" + join(words(name), " ") + "\"";
      type += ";\r\n name=" + legacy;
      disposition += ";\r\n filename=" + legacy + ";\r\n filename*=" + percent2231(name);
    }
  }
  return Part{type + "\r\nContent-Transfer-Encoding: base64\r\n" + disposition + "\r\n", base64(a.bytes)};
}

// Each address after the first starts a folded line, so a long list makes no overlong header line.
std::string addressList(const std::vector<std::string>& addresses) {
  return join(addresses, ",\r\n ");
}

}  // namespace

// A lineLength of 0 gives one unbroken run, as encoded words need; otherwise every line, the last
// included, ends in CR LF. Empty input gives empty output.
std::string base64(std::string_view bytes, std::size_t lineLength) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve(bytes.size() * 4 / 3 + bytes.size() / 38 + 8);
  std::size_t column = 0;
  const auto put = [&](char c) {
    out += c;
    // column is counted only when lines are wanted, and it returns to 0 after a break, so the test
    // at the end adds no second CR LF after a last line that is exactly full.
    if (lineLength && ++column == lineLength) {
      out += kCrLf;
      column = 0;
    }
  };
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) put(kAlphabet[v >> shift & 63]);
  }
  // One or two bytes left over are filled up with zero bits and padded to four characters: "Ma"
  // becomes "TWE=", and a single byte ends in "==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    put(kAlphabet[v >> 18 & 63]);
    put(kAlphabet[v >> 12 & 63]);
    put(rest == 2 ? kAlphabet[v >> 6 & 63] : '=');
    put('=');
  }
  if (lineLength && column) out += kCrLf;
  return out;
}

std::string encodeWord(std::string_view utf8) {
  if (isPlainText(utf8)) return std::string(utf8);
  return join(words(utf8), "\r\n ");
}

// Takes the simplest form the name allows: Li Ming stands as it is, "Li, Ming" needs quotes for
// its comma, and a name with Chinese characters becomes encoded words. The address is written as
// given.
std::string mailbox(std::string_view name, std::string_view address) {
  if (name.empty()) return std::string(address);
  std::string phrase;
  if (isAtomPhrase(name)) {
    phrase = std::string(name);
  } else if (isPlainText(name)) {
    phrase = "\"";
    for (const char c : name) {
      if (c == '"' || c == '\\') phrase += '\\';
      phrase += c;
    }
    phrase += "\"";
  } else {
    phrase = encodeWord(name);
  }
  return phrase + " <" + std::string(address) + ">";
}

// The tests at both ends and the search for a second "@" leave exactly one, with text around it.
// Bytes from 0x7F up are refused, so an address in raw UTF-8 does not pass.
bool isPlainAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos)
    return false;
  for (const char c : address) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || std::string_view("<>()[],;:\"\\").find(c) != std::string_view::npos)
      return false;
  }
  return true;
}

// Builds from the inside out: first the text, as one part or as two alternatives, then a mixed
// multipart around it when there are attachments. The Bcc addresses appear nowhere in the result,
// since every receiver could read them there.
std::string build(const MailMessage& m, const Envelope& env) {
  Part content;
  const bool html = !m.htmlBody.empty(), text = !m.textBody.empty();
  if (html && text) {
    // The plain text goes first, because a reader shows the last alternative it can handle. The
    // suffixes -alt and -mix keep the nested boundaries apart.
    content = multipart("alternative", env.boundary + "-alt",
                        {textPart("plain", m.textBody), textPart("html", m.htmlBody)});
  } else {
    // With neither body set, the message still gets an empty plain text part.
    content = html ? textPart("html", m.htmlBody) : textPart("plain", m.textBody);
  }
  if (!m.attachments.empty()) {
    std::vector<Part> parts{content};
    for (const Attachment& a : m.attachments) parts.push_back(attachmentPart(a));
    content = multipart("mixed", env.boundary + "-mix", parts);
  }
  std::string h = "Date: " + env.date + "\r\n";
  h += "From: " + mailbox(validUtf8(m.fromName), m.from) + "\r\n";
  if (!m.to.empty()) h += "To: " + addressList(m.to) + "\r\n";
  if (!m.cc.empty()) h += "Cc: " + addressList(m.cc) + "\r\n";
  // An empty address group stands in when To and Cc are both empty, so that a message sent to Bcc
  // alone still has a recipient header.
  if (m.to.empty() && m.cc.empty()) h += "To: undisclosed-recipients:;\r\n";
  h += "Subject: " + encodeWord(m.subject) + "\r\n";
  h += "Message-ID: <" + env.messageId + ">\r\n";
  if (m.priority >= 1 && m.priority <= 5) h += "X-Priority: " + std::to_string(m.priority) + "\r\n";
  h += "MIME-Version: 1.0\r\n";
  return h + content.headers + "\r\n" + content.body;
}

Envelope freshEnvelope(std::string_view fromAddress) {
  // The names are spelled out here because those of strftime follow the locale, while a mail date
  // needs the English ones.
  static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The offset in minutes is split by absolute value, with the sign written apart: 19800 seconds
  // give 330 and "+0530", and -12600 give -210 and "-0330". Without the separate sign, half an
  // hour west would lose its minus.
  const long offset = tm.tm_gmtoff / 60;
  char date[64];
  std::snprintf(date, sizeof date, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
                offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  std::random_device rd;
  // Four numbers of eight hex digits and the terminating zero fill the 33 bytes; the boundary uses
  // the first 16 digits.
  char id[33];
  std::snprintf(id, sizeof id, "%08x%08x%08x%08x", rd(), rd(), rd(), rd());
  const std::size_t at = fromAddress.find('@');
  const std::string domain =
      at == std::string_view::npos ? "lumora.localdomain" : std::string(fromAddress.substr(at + 1));
  return {date, std::string(id) + "@" + domain, "=_lumora_" + std::string(id, 16)};
}

}  // namespace mime
}  // namespace lumora::mail
