// The MIME writer: encoded words, mailboxes, addresses, base64 and the
// shape of the message for each mix of bodies and attachments.
#include <gtest/gtest.h>

#include <string>

#include "platform/mail/mail.h"
#include "platform/value/vb.h"
#include "testkit/cases.h"

namespace lumora::mail {
namespace {

// Checks the MIME writer from its smallest pieces up to whole messages made by mime::build. This
// decoder is the tests' own, so a fault in mime::base64 can't cancel itself out when the bytes are
// compared again. It skips what is not in the alphabet, which covers line breaks and padding, so
// the tests can hand it wrapped text as it stands in a message.
std::string unbase64(std::string_view s) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (const char c : s) {
    const std::size_t i = kAlphabet.find(c);
    if (i == std::string::npos) continue;
    // Six bits come in per character and a byte goes out once eight are waiting. For "Zg==", Z is
    // 25 and g is 32, so v is 25 * 64 + 32 = 1632 with 12 bits; 1632 >> 4 is 102, the letter f.
    // The 4 bits left over are padding and are dropped. Older bits shifted out of the unsigned v
    // do no harm, as they were already written.
    v = v << 6 | static_cast<unsigned>(i);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(v >> bits & 0xFF);
    }
  }
  return out;
}

TEST(Mime, Base64Vectors) {
  // Every non-empty result ends in a line break, even a single short line; empty input gives no
  // line at all.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg==\r\n"}, {"fo", "Zm8=\r\n"}, {"foo", "Zm9v\r\n"}, {"foobar", "Zm9vYmFy\r\n"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(mime::base64(in), out) << in;
  const std::string wrapped = mime::base64(std::string(100, 'x'));
  // 100 bytes make 136 characters, so the text must break after the first 76 and leave 60 for the
  // second line.
  EXPECT_EQ(wrapped.find("\r\n"), 76u);
  EXPECT_EQ(unbase64(wrapped), std::string(100, 'x'));
}

TEST(Mime, EncodedWords) {
  EXPECT_EQ(mime::encodeWord("Weekly report"), "Weekly report");
  EXPECT_EQ(mime::encodeWord("中文"), "=?UTF-8?B?5Lit5paH?=");
  // Text that would read as an encoded word, or that breaks the header line, is encoded.
  EXPECT_EQ(mime::encodeWord("=?x?"), "=?UTF-8?B?PT94Pw==?=");
  const std::string injected = mime::encodeWord("hi\r\nBcc: victim@x.test");
  // The text is short enough for one encoded word, so no folding is needed and a line feed could
  // only come from the input.
  EXPECT_EQ(injected.find('\n'), std::string::npos);

  // A long subject: words of at most 75 characters, each whole UTF-8.
  std::string subject;
  for (int i = 0; i < 40; ++i) subject += "会议通知";
  subject += " end";
  const std::string encoded = mime::encodeWord(subject);
  std::string joined;
  std::size_t start = 0;
  // Words are separated by CRLF and a blank, three characters that belong to the folding and not
  // to the text. After the last word, end is the full size, so start passes it and the loop stops.
  while (start < encoded.size()) {
    std::size_t end = encoded.find("\r\n ", start);
    if (end == std::string::npos) end = encoded.size();
    const std::string word = encoded.substr(start, end - start);
    EXPECT_LE(word.size(), 75u);
    ASSERT_TRUE(word.starts_with("=?UTF-8?B?") && word.ends_with("?="));
    // Cuts the 10 characters of =?UTF-8?B? in front and the 2 of ?= behind, 12 in all.
    const std::string bytes = unbase64(word.substr(10, word.size() - 12));
    // Readers decode each word by itself, so a character split over two words would be lost even
    // though the joined bytes were right.
    EXPECT_TRUE(vb::isValidUtf8(bytes)) << word;
    joined += bytes;
    start = end + 3;
  }
  EXPECT_EQ(joined, subject);
}

TEST(Mime, Mailboxes) {
  // An empty name gives the bare address without brackets. A comma or a quote forces a quoted
  // string, with inner quotes escaped; an encoded word stands unquoted, since readers don't decode
  // it inside quotes.
  const std::tuple<std::string, std::string> cases[] = {
      {"", "a@x.test"},
      {"Li Lei", "Li Lei <a@x.test>"},
      {"Li, Lei", "\"Li, Lei\" <a@x.test>"},
      {"say \"hi\"", "\"say \\\"hi\\\"\" <a@x.test>"},
      {"李", "=?UTF-8?B?5p2O?= <a@x.test>"},
  };
  for (const auto& [name, out] : cases) EXPECT_EQ(mime::mailbox(name, "a@x.test"), out) << name;
}

TEST(Mime, PlainAddresses) {
  const std::pair<std::string, bool> cases[] = {
      {"a@x.test", true},       {"first.last+tag@mail.x.test", true},
      {"", false},              {"a", false},
      {"@x.test", false},       {"a@", false},
      {"a@b@c", false},         {"a b@x.test", false},
      {"a@x.test\r\nRCPT TO:<b@y>", false}, {"<a@x.test>", false},
      {"a@x.test,b@y.test", false}, {"用户@x.test", false}};
  for (const auto& [address, ok] : cases) EXPECT_EQ(mime::isPlainAddress(address), ok) << address;
}

// One row of the table: an empty html or text means the message has no such body.
struct Shape {
  std::string name, html, text;
  bool attachment;
  std::vector<std::string> contentTypes;  // in the order they appear
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class MimeShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(MimeShapes, PartsAndLineEnds) {
  const Shape& c = GetParam();
  MailMessage m;
  m.from = "oa@x.test";
  m.to = {"a@x.test"};
  m.bcc = {"hidden@x.test"};
  m.subject = "s";
  m.htmlBody = c.html;
  m.textBody = c.text;
  // The length is given because the content starts with a zero byte, which would otherwise end the
  // string at once.
  if (c.attachment) m.attachments = {{std::string("\0\x01\xFF", 3), "a.bin"}};
  const std::string t = mime::build(m, {"Mon, 5 Jan 2026 08:03:09 +0800", "id@x.test", "=_b"});
  std::size_t at = 0;
  for (const std::string& type : c.contentTypes) {
    // Each search starts at the previous match, which is what proves the order. A type listed
    // twice in a row would match the same header twice.
    at = t.find("Content-Type: " + type, at);
    ASSERT_NE(at, std::string::npos) << type << "\n" << t;
  }
  // The hidden recipient was set above, yet the message text must not name the header.
  EXPECT_EQ(t.find("Bcc"), std::string::npos);
  for (std::size_t i = t.find('\n'); i != std::string::npos; i = t.find('\n', i + 1))
    ASSERT_EQ(t[i - 1], '\r') << "bare line feed at " << i;
  EXPECT_NE(t.find("MIME-Version: 1.0\r\n"), std::string::npos);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores. Plain text comes before HTML because the last alternative is the preferred one.
INSTANTIATE_TEST_SUITE_P(Mime, MimeShapes, ::testing::Values(
    Shape{"HtmlOnly", "<p>x</p>", "", false, {"text/html; charset=UTF-8"}},
    Shape{"TextOnly", "", "x\ny", false, {"text/plain; charset=UTF-8"}},
    Shape{"Alternative", "<p>x</p>", "x", false,
          {"multipart/alternative", "text/plain", "text/html"}},
    Shape{"Mixed", "<p>x</p>", "x", true,
          {"multipart/mixed", "multipart/alternative", "text/plain", "text/html",
           "application/octet-stream"}},
    Shape{"MixedHtml", "<p>x</p>", "", true, {"multipart/mixed", "text/html", "application/octet-stream"}}),
    [](const auto& info) { return info.param.name; });

// The bytes go as the message carries them; a part without a name names none.
TEST(Mime, AttachmentsCarryTheirBytesAndNames) {
  MailMessage m;
  m.from = "oa@x.test";
  m.to = {"a@x.test"};
  const std::string bytes("%PDF\0\r\n.\xFF", 9);
  m.attachments = {{bytes, "报表.pdf"}, {"plain", ""}};
  const std::string t = mime::build(m, {"Mon, 5 Jan 2026 08:03:09 +0800", "id@x.test", "=_b"});
  // The needle ends in the blank line, so it also proves that this is the last header of the part.
  const std::size_t first = t.find("filename*=UTF-8''%E6%8A%A5%E8%A1%A8.pdf\r\n\r\n");
  ASSERT_NE(first, std::string::npos) << t;
  const std::size_t body = t.find("\r\n\r\n", first) + 4;
  // A hyphen is not in the base64 alphabet, so the first "--" after the body is the boundary line.
  EXPECT_EQ(unbase64(t.substr(body, t.find("--", body) - body)), bytes);
  // The line break right after the type makes the search fail if a name parameter follows it.
  const std::size_t second = t.find("Content-Type: application/octet-stream\r\n", body);
  ASSERT_NE(second, std::string::npos) << "no name parameter:\n" << t;
  EXPECT_NE(t.find("Content-Disposition: attachment\r\n\r\n" + mime::base64("plain"), second), std::string::npos) << t;
}

}  // namespace
}  // namespace lumora::mail
