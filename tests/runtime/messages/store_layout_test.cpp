// The stored layout of a short message and the readers' emoticon
// conversion: what every writer and reader of OA_ShortMsg relies on.
#include <gmock/gmock.h>

#include "runtime/messages/short_message.h"

namespace lumora::runtime::messages::shortmsg {
namespace {

struct StampCase {
  Date when;
  std::string text;
};

// Only the minute is padded to two digits; month, day and hour stand as they are. Seconds are cut
// off, not rounded: 0:05:59 gives "0：05".
TEST(ShortMessageStamp, NoLeadingZeroButTheMinuteAndAFullWidthColon) {
  const StampCase cases[] = {
      {{2004, 8, 1, 9, 8, 0}, "2004-8-1 9：08"},
      {{2026, 1, 5, 0, 5, 59}, "2026-1-5 0：05"},
      {{2026, 12, 31, 23, 59, 0}, "2026-12-31 23：59"},
      {{2026, 10, 10, 10, 10, 0}, "2026-10-10 10：10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(stamp(c.when), c.text);
  }
}

// The forum form uses ASCII brackets and an ASCII colon in the time, the other three full-width
// ones. A broadcast has no receiver, which leaves two spaces before "说". Broadcast and notice end
// in a red label after the colon.
TEST(ShortMessageHeader, EachWriterHasItsForm) {
  const Date at{2004, 8, 1, 9, 8, 0};
  EXPECT_EQ(header(Header::OneToOne, at, "张三", "李四"), "（2004-8-1 9：08） 张三 对 李四 说：");
  EXPECT_EQ(header(Header::Broadcast, at, "张三", ""),
            "（2004-8-1 9：08） 张三 对  说：<font color=red>【多点传播】</font>");
  EXPECT_EQ(header(Header::ForumReply, at, "张三", "作者"), "(2004-8-1 9:08) 张三 对 作者 说：");
  EXPECT_EQ(header(Header::Notice, at, "张三", "李四"),
            "（2004-8-1 9：08） 张三 对 李四 说：<font color=red>【系统信息】</font>");
  // Names enter the stored HTML escaped.
  EXPECT_EQ(header(Header::OneToOne, at, "<b>", "a&\"b"), "（2004-8-1 9：08） &lt;b&gt; 对 a&amp;&quot;b 说：");
}

struct BodyCase {
  std::string name;
  Font font;
  std::string typed, stored;
};

// The line height is the size plus 10: 12 gives 22, 6 gives 16 and 30 gives 40. The spacing is
// part of the stored form: no space between the colour and the style, and two spaces before a
// colour that has no face in front. In the typed text the angle brackets and the apostrophe are
// escaped, but "&" and the double quote stay, so the emoticon code "&)" survives until it is read.
// CR LF becomes "<br>" and a line feed.
TEST(ShortMessageBody, AttributesInOrderAndTheTextEscaped) {
  const BodyCase cases[] = {
      {"AllAttributes", {"宋体", "#ff0000", "12"}, "a<b",
       "<font face='宋体' color='#ff0000'style='font-size:12px;line-height:22px'>a&lt;b</font>"},
      {"FaceAlone", {"宋体", "", ""}, "hi", "<font face='宋体'>hi</font>"},
      {"ColourAlone", {"", "#000088", ""}, "x", "<font  color='#000088'>x</font>"},
      {"SmallestAndLargest", {"", "", "6"}, "", "<font style='font-size:6px;line-height:16px'></font>"},
      {"Largest", {"", "", "30"}, "", "<font style='font-size:30px;line-height:40px'></font>"},
      {"LinesKeepTheirFeed", {"宋体"}, "one\r\ntwo", "<font face='宋体'>one<br>\ntwo</font>"},
      {"AmpersandAndCodeStay", {"宋体"}, "&) & \"q\"", "<font face='宋体'>&) & \"q\"</font>"},
      {"ApostropheAndAngles", {"宋体"}, "'<>'", "<font face='宋体'>&#39;&lt;&gt;&#39;</font>"},
      {"BoldItalicUnderline", {"宋体", "", "", true, true, true}, "x",
       "<font face='宋体'><b><i><u>x</u></i></b></font>"},
      {"FaceCannotLeaveItsAttribute", {"x' onmouseover='alert(1)"}, "t",
       "<font face='x&#39; onmouseover=&#39;alert(1)'>t</font>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(body(c.font, c.typed), c.stored);
  }
}

// The size is written into a style attribute and the line height is computed from it, so text that
// is not wholly a number raises VbError and no markup is returned.
TEST(ShortMessageBody, ASizeThatIsNotANumberFails) {
  EXPECT_THROW(body({"宋体", "", "12px"}, "x"), VbError);
  EXPECT_THROW(body({"宋体", "", "1;color:red"}, "x"), VbError);
}

// A CR separates header and body and another ends the row; shown() below builds its rows in the
// same shape.
TEST(ShortMessageContent, HeaderCrBodyCr) {
  EXPECT_EQ(content("H", "<font>b</font>"), "H\r<font>b</font>\r");
}

// The image tag that changeimg puts in place of an emoticon code, with n as the number of the
// picture file.
std::string pic(int n) { return "<img src='image/img/" + std::to_string(n) + ".gif' border=0>"; }

// changeimg over a stored row whose body is `text`.
std::string shown(const std::string& text, const std::string& host = "oa.example:9090") {
  // The wrapping is fixed, so that a test passes only the body text and gets only the converted
  // body text back.
  const std::string stored = "（2004-8-1 9：08） 甲 对 乙 说：\r<font face='宋体'>" + text + "</font>\r";
  const std::string out = changeimg(stored, {host});
  const std::string head = "（2004-8-1 9：08） 甲 对 乙 说：\r<font face='宋体'>";
  // The header and the opening font tag must come back unchanged; the cut in the return statement
  // counts on that length.
  EXPECT_EQ(out.substr(0, head.size()), head);
  // Cuts off the head in front and the closing "</font>" with its CR behind.
  return out.substr(head.size(), out.size() - head.size() - std::string("</font>\r").size());
}

struct CodeCase {
  std::string text, converted;
};

// The order decides where codes overlap: ":()" is tried before ":(", and ":)~" before ":)". In
// "a:8)" the code "8)" wins, so the colon stays as text. Letter case counts: ":o" is picture 18
// and ":O" stays text, "B)" is picture 3 and "b)" picture 17. In ":_(" the bracket is not part of
// the code and remains after the picture.
TEST(Emoticons, RulesInTheirOrder) {
  const CodeCase cases[] = {
      {":()", pic(26)},
      {":(", pic(9)},
      {":)~", pic(8)},
      {":)", pic(12)},
      {":_(", pic(14) + "("},
      {"a:8)", "a:" + pic(11)},  // "8)" comes before ":8"
      {":O :P :d k)", ":O :P :d k)"},
      {":):)", pic(12) + pic(12)},
      {"&)", pic(25)},
      {"=^_^=*^_^*", pic(16) + pic(5)},
      {"@_#@_@", pic(27) + pic(10)},
      {"B)b)K);)", pic(3) + pic(17) + pic(2) + pic(21)},
      {"?_?:o:0:*:{:p%(*_*:~:D^o^", pic(19) + pic(18) + pic(20) + pic(6) + pic(7) + pic(13) + pic(22) + pic(23) +
                                        pic(15) + pic(1) + pic(4)},
      // An escaped apostrophe before ")" is not the code ";)".
      {"&#39;)", "&#39;)"},
      {"&lt;:)&gt;", "&lt;" + pic(12) + "&gt;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shown(c.text), c.converted);
  }
}

TEST(Emoticons, MarkupAndTheHeaderAreLeftAlone) {
  // The size style of size 8 holds ":8"; the header's time holds "8)" in
  // the forum's form.
  const std::string stored = "(2004-8-1 9:08) 甲 对 乙 说：\r<font style='font-size:8px;line-height:18px'>:8</font>\r";
  // Only text between tags is converted: the ":8" after the font tag becomes picture 24, while the
  // one inside the style attribute stays.
  EXPECT_EQ(changeimg(stored, {"h"}),
            "(2004-8-1 9:08) 甲 对 乙 说：\r<font style='font-size:8px;line-height:18px'>" + pic(24) + "</font>\r");
}

// A meeting or document notice is the system's own text: a time such as
// "14:0" stays as written, while a typed message after its header converts.
TEST(Emoticons, ANoticeIsNotConverted) {
  const Date when{2026, 1, 5, 9, 7, 0};
  const std::string notice =
      content(header(Header::Notice, when, "李娜", "王芳"),
              "您有会议需要参加.<br><br><b>时    间：</b>2026-1-5 14:0 — 2026-1-5 15:30<br><br><b>会议主题：</b>:)");
  // The notice holds two codes, ":0" inside the time and ":)" at its end, and both must come back
  // as written.
  EXPECT_EQ(changeimg(notice, {"h"}), notice);
  // The same characters in a one-to-one message do convert: "14:0 :)" becomes "14", picture 20, a
  // space and picture 12.
  const std::string typed = content(header(Header::OneToOne, when, "李娜", "王芳"), "<font >14:0 :)</font>");
  EXPECT_EQ(changeimg(typed, {"h"}),
            header(Header::OneToOne, when, "李娜", "王芳") + "\r<font >14" + pic(20) + " " + pic(12) + "</font>\r");
}

// The rule itself is the media address rule's; here, that the reader hands
// it the host the browser names and writes the player it allows.
TEST(MediaTag, EmbedsWhatTheMediaRuleAllowsForThisHost) {
  EXPECT_EQ(shown("[mu]http://oa.example:9090/file/x.mp3[/mu]"),
            "<br><center><embed src='http://oa.example:9090/file/x.mp3' height=45 width=250 loop=true "
            "autostart=false></embed></center>");
  // An address on the reader's own host that is refused leaves the whole marker pair as text.
  EXPECT_EQ(shown("[mu]http://oa.example:9090/logout.asp[/mu]"), "[mu]http://oa.example:9090/logout.asp[/mu]");
  // The same address is embedded once the browser names another host, so the answer depends on the
  // host handed to changeimg and not on the address alone.
  EXPECT_EQ(shown("[mu]http://oa.example:9090/logout.asp[/mu]", "other.example"),
            "<br><center><embed src='http://oa.example:9090/logout.asp' height=45 width=250 loop=true "
            "autostart=false></embed></center>");
}

// A lone marker does not stop the emoticons beside it, and a refused pair does not end the search:
// in the last case the first pair stays text and the second still becomes a player.
TEST(MediaTag, AMarkerWithoutItsPartnerStaysText) {
  EXPECT_EQ(shown("[mu]file/a.mp3"), "[mu]file/a.mp3");
  EXPECT_EQ(shown("x[/mu]:)"), "x[/mu]" + pic(12));
  EXPECT_EQ(shown("[mu]logout.asp[/mu][mu]file/a.mp3[/mu]"),
            "[mu]logout.asp[/mu]<br><center><embed src='file/a.mp3' height=45 width=250 loop=true "
            "autostart=false></embed></center>");
}

}  // namespace
}  // namespace lumora::runtime::messages::shortmsg
