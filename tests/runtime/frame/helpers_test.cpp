// The shared text and number functions and the notice box.
#include <gmock/gmock.h>

#include "runtime/frame/helpers.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;

// A page context without a database, for functions that need none.
class Helpers : public ::testing::Test {
 protected:
  // The member initialisers run before this body, so ctx_ is already built when the log and clock
  // are put into env_. The error counts expected below rely on the context seeing them afterwards.
  Helpers() {
    env_.log = &log_;
    env_.clock = &clock_;
  }
  sys::MemoryEventLog log_;
  // Month, day, hour, minute and second all have one digit, so a missing leading zero in a
  // formatted time shows up.
  sys::FixedClock clock_{Date{2004, 3, 7, 9, 5, 3}};
  runtime::Environment env_;
  Request request_;
  Response response_;
  Session session_{"S1"};
  Server server_{"/tmp", "/"};
  // Declared last, since it is built from the members above. The class name given here is the one
  // that error reports put before the function name.
  runtime::PageContext ctx_{env_, request_, response_, session_, env_.application,
                            server_, "QuellinSystemOne", "PQforumlist"};
};

// Each single quote is doubled, as text inside an SQL literal needs; null becomes the empty text
// and a number its digits.
TEST_F(Helpers, Checkstring) {
  EXPECT_EQ(runtime::checkstring(ctx_, "O'Neil's"), "O''Neil''s");
  EXPECT_EQ(runtime::checkstring(ctx_, Value::null()), "");
  EXPECT_EQ(runtime::checkstring(ctx_, 12), "12");
}

// Only ASCII digits count, with spaces around them allowed. A sign, point, comma, letter or
// full-width digit turns the whole text into 0, so "12a" gives 0 and not 12.
TEST_F(Helpers, ToNumber) {
  const std::pair<Value, double> cases[] = {
      {" 12 ", 12}, {"007", 7}, {"1.5", 0}, {"-3", 0}, {"+3", 0}, {"1,000", 0},
      {"", 0},      {Value::null(), 0},     {"１２", 0}, {"12a", 0}};
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in.toText());
    EXPECT_EQ(runtime::to_number(ctx_, in).toDouble(), out);
  }
  // Refused text is an ordinary answer here, not an error, so nothing may be logged.
  EXPECT_TRUE(log_.errors().empty());
}

TEST_F(Helpers, ShrinkLongInput) {
  // The maximum is a width in which a Chinese character takes two. a, b and 中 reach 4, and 文 would
  // reach 6, so 5 stops before it and 6 lets it in.
  EXPECT_EQ(runtime::shrinklonginput(ctx_, "ab中文cd", 5).toText(), "ab中");
  EXPECT_EQ(runtime::shrinklonginput(ctx_, "ab中文cd", 6).toText(), "ab中文");
  EXPECT_TRUE(runtime::shrinklonginput(ctx_, "ab中文cd", 0).isEmpty());
  // A value never set compares as 0 and takes the same silent way as the maximum 0, unlike the
  // empty text below.
  EXPECT_TRUE(runtime::shrinklonginput(ctx_, "ab中文cd", Value()).isEmpty());
  EXPECT_TRUE(runtime::shrinklonginput(ctx_, "", 5).isEmpty());
  EXPECT_TRUE(log_.errors().empty());
  // The empty text as the maximum cannot be compared with 0: reported.
  EXPECT_TRUE(runtime::shrinklonginput(ctx_, "abc", "").isEmpty());
  EXPECT_EQ(log_.errors().size(), 1u);
  EXPECT_THAT(response_.body(), HasSubstr(" Routine : PQforumlist.shrinklonginput"));
}

TEST_F(Helpers, LongTextAndDisplayText) {
  EXPECT_EQ(runtime::getlongtext(ctx_, "a b\r\nc").toText(), "a&nbsp;b<br>\nc");
  EXPECT_TRUE(runtime::getlongtext(ctx_, "   ").isEmpty());
  EXPECT_TRUE(runtime::getlongtext(ctx_, Value::null()).isEmpty());
  EXPECT_EQ(runtime::displaytext(ctx_, "<% x %>").toText(),
            "<SPAN>&lt;%</SPAN><FONT COLOR=\"#000000\">&nbsp;x&nbsp;<SPAN>%</FONT>&gt;</SPAN>");
  EXPECT_EQ(runtime::displaytext(ctx_, "<!-- c -->").toText(),
            "<I><FONT COLOR=\"#CC0033\">&lt;!--&nbsp;c&nbsp;--&gt;</I></FONT>");
  EXPECT_EQ(runtime::displaytext(ctx_, "a\"&<b>\r\n").toText(), "a&quot;&amp;&lt;b&gt;<br>\n");
  // Null passes through as null here, whereas getlongtext turns it into an empty value.
  EXPECT_TRUE(runtime::displaytext(ctx_, Value::null()).isNull());
}

TEST_F(Helpers, Dates) {
  // Month and day carry no leading zeros, and a time in the input is dropped; getsj below pads its
  // parts to two digits.
  EXPECT_EQ(runtime::formatdate(ctx_, Date{2004, 3, 7}).toText(), "2004-3-7");
  EXPECT_EQ(runtime::formatdate(ctx_, "2004-03-07 10:00:00").toText(), "2004-3-7");
  EXPECT_EQ(runtime::getsj(ctx_), "2004年03月07日 星期日 09:05:03");
  EXPECT_TRUE(log_.errors().empty());
  EXPECT_TRUE(runtime::formatdate(ctx_, Value::null()).isEmpty());
  EXPECT_TRUE(runtime::formatdate(ctx_, "no date").isEmpty());
  EXPECT_EQ(log_.errors().size(), 2u);
}

TEST_F(Helpers, Counts) {
  // The text appears once more than the count says, so 2 gives three copies; zero and negative
  // counts leave the single one.
  EXPECT_EQ(runtime::stringcount(ctx_, "|--", 0), "|--");
  EXPECT_EQ(runtime::stringcount(ctx_, "|--", 2), "|--|--|--");
  EXPECT_EQ(runtime::stringcount(ctx_, "|--", -3), "|--");
  runtime::writecountsign(ctx_, "ab", 3);
  runtime::writecountsign(ctx_, "zz", 0);
  runtime::writecountsigns(ctx_, 5);
  runtime::writecountsigns(ctx_, 0);
  // The four calls share one response, so this one comparison also proves that both zero counts
  // wrote nothing.
  EXPECT_EQ(response_.body(), "ababab<td nowrap class=DepartLine height=20></td>");
}

TEST_F(Helpers, IsValidEmail) {
  // The last part of the domain may have two or three letters: CN and com pass, c and info do not.
  const std::pair<const char*, bool> cases[] = {
      {"a.b@example.com", true},    {"AB_-9@example.CN", true}, {"ab@example.info", false},
      {"ab@examplecom", false},     {"a..b@example.com", false}, {"ab@.example.com", false},
      {"a@b@example.com", false},   {"a b@example.com", false},  {"@example.com", false},
      {".ab@example.com", false},   {"ab@example.c", false},     {"王@example.com", false}};
  for (const auto& [text, valid] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(runtime::isvalidemail(ctx_, text), valid);
  }
  EXPECT_FALSE(runtime::isvalidemail(ctx_, Value::null()));
}

TEST_F(Helpers, Digest) {
  // The decimal character codes are joined and written in hexadecimal: 51, 46 and 54 make 514654,
  // which is 7DA5E.
  EXPECT_EQ(runtime::cfscode(ctx_, "3.6"), "7DA5E");
  EXPECT_EQ(runtime::cfsencode(ctx_, "abc"), "424775028CCCA800037895B707CC73");
  const std::string thirty(30, 'x');
  // Characters after the thirtieth do not change the result.
  EXPECT_EQ(runtime::cfsencode(ctx_, thirty + "tail"), runtime::cfsencode(ctx_, thirty));
  // Nine times 97 makes 979797979797979797, which fits in 64 bits; a tenth makes
  // 97979797979797979797, which does not.
  EXPECT_EQ(runtime::cfscode(ctx_, std::string(9, 'a')), "D98F11249810295");  // 18 digits of codes
  EXPECT_TRUE(log_.errors().empty());
  // Twenty digits of codes are too wide for the number: reported, never cut.
  EXPECT_EQ(runtime::cfscode(ctx_, std::string(10, 'a')), "");
  EXPECT_EQ(log_.errors().size(), 1u);
}

TEST_F(Helpers, Iif) {
  EXPECT_EQ(runtime::iif(ctx_, true, "y", "n").toText(), "y");
  EXPECT_EQ(runtime::iif(ctx_, false, "y", "n").toText(), "n");
  EXPECT_EQ(runtime::iif(ctx_, Value::null(), "y", "n").toText(), "n");
}

TEST_F(Helpers, MessageBoxFragment) {
  runtime::messagebox(ctx_, "审批流程没有定义");
  // The box does not end the page, so a caller can go on writing straight after it.
  response_.write("next");
  const std::string& out = response_.body();
  EXPECT_THAT(out, ::testing::StartsWith(" <p align=\"center\">\r\n <TABLE cellSpacing=0 cellPadding=0 width=230>\r\n"));
  EXPECT_THAT(out, HasSubstr(" <p align=\"center\">\u3000</TD>\r\n"));
  EXPECT_THAT(out, HasSubstr(" <DIV align=left><font color=#ffffff>系统提示</font></DIV></TD></TR></TBODY></TABLE>\r\n"));
  EXPECT_THAT(out, HasSubstr(" <TD class=main1 width=\"292\" height=\"53\">\r\n <p align=\"center\"><br>审批流程没有定义</p> </p> </TD></TR>\r\n"));
  EXPECT_THAT(out, ::testing::EndsWith(" <DIV align=right></DIV></TD></TR></TBODY></TABLE></TD></TR></TABLE></p>next"));
  // 31 pieces, 26 of them followed by CR LF.
  std::size_t lines = 0;
  // The search resumes two characters on, past the pair just found, so each pair counts once.
  for (std::size_t p = out.find("\r\n"); p != std::string::npos; p = out.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 26u);
}

TEST_F(Helpers, MessageBoxKeepsMarkup) {
  // The message goes out as markup and is not encoded, so a caller can put a link into it.
  runtime::messagebox(ctx_, "<a href=x>&</a>");
  EXPECT_THAT(response_.body(), HasSubstr("<br><a href=x>&</a></p>"));
}

}  // namespace
}  // namespace lumora
