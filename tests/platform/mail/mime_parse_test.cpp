// The MIME reader on a corpus of real-world-shaped messages: charsets to
// UTF-8, bodies by type, attachments with encoded names, broken headers.
#include "platform/mail/mime_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include "lumora/source_dir.h"

namespace lumora::mail::mime {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Feeds stored messages and small built ones through parseMessage and toUtf8 and compares each
// resulting field. The corpus tests get their message from this loader, which reads a file byte
// for byte, since the charset cases depend on the raw bytes. A missing file reads as empty text
// and is reported with its name. The checks here are EXPECT because ASSERT can't be used in a
// function that returns a value; an unparsed message becomes an empty ParsedMessage, so the test
// goes on to its own comparisons.
ParsedMessage corpus(const std::string& name) {
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/tests/platform/mail/corpus/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << name;
  auto parsed = parseMessage(s.str());
  EXPECT_TRUE(parsed.has_value()) << name;
  return parsed.value_or(ParsedMessage{});
}

TEST(MimeParse, Gb2312MessageReadAsItsGbkSuperset) {
  const ParsedMessage m = corpus("plain_gb2312.eml");
  EXPECT_EQ(m.subject, "会议通知：朱镕基");  // 镕 is outside GB2312 proper
  EXPECT_EQ(m.contentType, "text/plain");
  EXPECT_EQ(m.textBody, "各位同事：\n明天上午开会。朱镕基 a<b & c>d\n");
  EXPECT_EQ(m.htmlBody, "");
  EXPECT_EQ(m.fromName, "张三");
  EXPECT_EQ(m.from, "zhang@example.cn");
  EXPECT_THAT(m.to, ElementsAre("li@lumora.test", "wang@lumora.test"));
  EXPECT_THAT(m.cc, ElementsAre("zhao@lumora.test"));
  EXPECT_EQ(m.priority, 1);
  // ASSERT stops the test here, since reading an empty optional on the next line would be
  // undefined.
  ASSERT_TRUE(m.date.has_value());
  EXPECT_EQ(*m.date, 1767576600);  // 2026-01-05 01:30:00 UTC
  EXPECT_TRUE(m.attachments.empty());
}

TEST(MimeParse, AlternativeGivesBothBodies) {
  const ParsedMessage m = corpus("alternative_utf8.eml");
  EXPECT_EQ(m.subject, "季度报告 – final");
  EXPECT_EQ(m.contentType, "multipart/alternative");
  EXPECT_THAT(m.textBody, HasSubstr("报告见下。 Café"));
  EXPECT_THAT(m.htmlBody, HasSubstr("<p>报告见<b>下</b>。</p>"));
  // The comma belongs to the display name, though in an address header it also separates
  // mailboxes.
  EXPECT_EQ(m.fromName, "Lee, Ann");
  EXPECT_EQ(m.priority, 3);
  EXPECT_TRUE(m.cc.empty());
}

TEST(MimeParse, MixedBig5WithEncodedAttachmentNames) {
  const ParsedMessage m = corpus("mixed_big5.eml");
  EXPECT_EQ(m.subject, "繁體中文附件");
  EXPECT_EQ(m.fromName, "陳先生");
  EXPECT_EQ(m.contentType, "multipart/mixed");
  EXPECT_EQ(m.textBody, "請見附件。");
  EXPECT_THAT(m.htmlBody, HasSubstr("<div>請見<i>附件</i>。</div>"));
  EXPECT_EQ(m.priority, 1);  // Importance: High
  ASSERT_EQ(m.attachments.size(), 3u);
  EXPECT_EQ(m.attachments[0].name, "报告 2026.pdf");  // RFC 2231
  // 21 leading bytes and then 256 more, so the last byte is at index 21 + 255 = 276.
  EXPECT_EQ(m.attachments[0].content.size(), 21u + 256u);
  EXPECT_EQ(m.attachments[0].content.substr(0, 8), "%PDF-1.4");
  EXPECT_EQ(m.attachments[0].content[21 + 255], '\xff');  // binary survives base64
  EXPECT_EQ(m.attachments[1].name, "会议纪要.doc");  // RFC 2047 inside a parameter
  EXPECT_EQ(m.attachments[1].content, "DOC-BYTES");
  // The name stays as sent; making it safe is the caller's part.
  EXPECT_THAT(m.attachments[2].name, HasSubstr("evil.txt"));
  EXPECT_EQ(m.attachments[2].content, "not a path");
}

TEST(MimeParse, BrokenHeadersAndUndeclaredBytes) {
  const ParsedMessage m = corpus("broken_latin1.eml");
  EXPECT_EQ(m.subject, "中文主题");  // raw GBK in the header
  EXPECT_EQ(m.fromName, "José");
  EXPECT_EQ(m.from, "jose@example.es");
  // Code that branches on contentType has to compare it without regard to case.
  EXPECT_EQ(m.contentType, "Text/Plain");  // capitals as written
  EXPECT_EQ(m.textBody, "Café crème, € 5\n");
  EXPECT_FALSE(m.date.has_value());
}

TEST(MimeParse, PlainBodyBesideAttachments) {
  const ParsedMessage m = corpus("plain_attachments.eml");
  EXPECT_EQ(m.subject, "   ");  // blanks kept: the caller tells a blank subject
  EXPECT_EQ(m.textBody, "The figures are attached.\n<not markup>");
  EXPECT_EQ(m.htmlBody, "");
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].name, "chart.png");  // inline but named: a file
  // Starts at 1 because the first byte of a PNG file is 0x89, ahead of the letters.
  EXPECT_EQ(m.attachments[0].content.substr(1, 3), "PNG");
  EXPECT_EQ(m.attachments[1].name, "");
  EXPECT_EQ(m.attachments[1].content, "no name");
}

TEST(MimeParse, NestedRelatedAndForwardedMessage) {
  const ParsedMessage m = corpus("nested_forward.eml");
  EXPECT_EQ(m.priority, 5);
  EXPECT_THAT(m.htmlBody, HasSubstr("<img src=\"cid:logo\">"));
  // The forwarded message's own text must not turn up as the body; it stays inside message.eml
  // below.
  EXPECT_EQ(m.textBody, "");
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].name, "");  // the inline picture
  EXPECT_EQ(m.attachments[1].name, "message.eml");
  EXPECT_THAT(m.attachments[1].content, HasSubstr("Subject: original"));
  EXPECT_THAT(m.attachments[1].content, HasSubstr("original text"));
}

TEST(MimeParse, HtmlKeptAsSentAndBadDateDropped) {
  const ParsedMessage m = corpus("html_gbk_script.eml");
  EXPECT_EQ(m.subject, "你好");
  EXPECT_EQ(m.contentType, "text/html");
  // The parser alters no markup: the onclick attribute and the script element come through
  // unchanged.
  EXPECT_EQ(m.htmlBody, "<p onclick=\"x()\">你好</p><script>alert(1)</script>\n");
  EXPECT_FALSE(m.date.has_value());
}

TEST(MimeParse, SubjectKeepsItsBlanksAndFolds) {
  struct Case {
    std::string header, subject;
  };
  // One blank after the colon is dropped and the others stay: two blanks before "padded" leave
  // one. Unfolding takes out only the line break, so both blanks that open the folded line remain.
  // An empty Subject and a missing one give the same empty string.
  const Case cases[] = {
      {"Subject:  padded  ", " padded  "},
      {"Subject: a\r\n  folded", "a  folded"},
      {"Subject: =?utf-8?B?5Lit5paH?= text", "中文 text"},
      {"Subject:", ""},
      {"X-No-Subject: 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const auto m = parseMessage("From: a@b.test\r\n" + c.header + "\r\n\r\nbody\r\n");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->subject, c.subject);
  }
}

TEST(MimeParse, DeepNestingIsCutNotCrashed) {
  std::string text = "From: a@b.test\nSubject: deep\nMIME-Version: 1.0\n";
  constexpr int kDepth = 2000;
  // Each round writes the headers of one multipart and then the line that opens its first part, so
  // the next round's headers belong to that part. Round 0 ends in --b0 and round 1 declares b1
  // inside it. No boundary is ever closed.
  for (int i = 0; i < kDepth; ++i)
    text += "Content-Type: multipart/mixed; boundary=\"b" + std::to_string(i) + "\"\n\n--b" +
            std::to_string(i) + "\n";
  text += "Content-Type: text/plain\n\ninnermost\n";
  const auto m = parseMessage(text);
  ASSERT_TRUE(m.has_value());
  // The message still parses, but the text 2000 levels down is not reached, so the body stays
  // empty.
  EXPECT_EQ(m->textBody, "");
}

TEST(MimeParse, CharsetTable) {
  struct Case {
    std::string bytes, charset, utf8;
  };
  // The label is only a first hint. C4 E3 is not valid UTF-8, because E3 can't follow C4 as a
  // continuation byte, so the row mislabelled utf-8 falls back to the Chinese reading. In E9 46
  // the second byte lies below A1, outside GB2312 but inside GBK. Byte 80 under iso-8859-1 gives
  // the euro sign, as in Windows-1252.
  const Case cases[] = {
      {"\xc4\xe3\xba\xc3", "gb2312", "你好"},
      {"\xd6\xec\xe9\x46", "GB2312", "朱镕"},  // GBK-only character under the gb2312 label
      {"\xc1\x63\xc5\xe9", "big5", "繁體"},
      {"caf\xe9", "ISO-8859-1", "café"},
      {"\x80", "iso-8859-1", "€"},
      {"中文", "utf-8", "中文"},
      {"中文", "", "中文"},
      {"\xc4\xe3\xba\xc3", "", "你好"},              // undeclared: GB18030 before Latin-1
      {"\xc4\xe3\xba\xc3", "x-unknown-charset", "你好"},
      {"\xc4\xe3\xba\xc3", "utf-8", "你好"},          // mislabelled as UTF-8
      {"\xff\xfe\xfd", "", "ÿþý"},                   // nothing else reads it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset + " " + c.utf8);
    EXPECT_EQ(toUtf8(c.bytes, c.charset), c.utf8);
  }
}

}  // namespace
}  // namespace lumora::mail::mime
