// The mail wizard's first step: the user's own templates, newest first,
// filled up to ten choices.
#include "tests/messaging/mail/mail_lists_fixture.h"

namespace lumora::messaging::mail {
namespace {

// The markup of one unused place in the table of choices. Counting it shows how far the list was
// filled up.
constexpr const char* kBlank = "<td align=\"center\"><font size=\"4\">&nbsp;&nbsp;</font></td>";

// The choice of no template takes one of the ten places and is checked at first. With u1's three
// templates that makes four radio buttons and six blanks.
TEST_F(MailListTest, TemplateChoiceListsOwnTemplatesNewestFirst) {
  exec("INSERT INTO ZQ_EmailModel (UserName, Title) VALUES ('u1', '周报'), ('u2', '别人的'),"
       " ('u1', '<月报>'), ('u1', '通知')");
  const Reply r = get("/ModelSelect.asp");
  EXPECT_THAT(r.body, HasSubstr("<form id=\"form1\" name=\"form1\" method=\"post\" action=\"PepoleSelect.asp\">"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;不使用模板</td><td align=\"center\"><input type=\"radio\" name=\"model\" value=\"0\" checked>"));
  EXPECT_THAT(r.body, Not(HasSubstr("别人的")));
  const std::size_t newest = r.body.find("通知"), middle = r.body.find("&lt;月报&gt;"), oldest = r.body.find("周报");
  // Checking `oldest` alone is enough: `npos` is the largest value, so a missing `newest` or
  // `middle` would fail one of the comparisons below.
  ASSERT_NE(oldest, std::string::npos);
  EXPECT_LT(newest, middle);
  EXPECT_LT(middle, oldest);
  EXPECT_EQ(count(r.body, kBlank), 6);
  EXPECT_EQ(count(r.body, "name=\"model\""), 4);
  EXPECT_THAT(r.body, HasSubstr("<input type=\"submit\" name=\"btnOK\" value=\"下一步\" class=\"buttons02\">"));
}

// Ten is a minimum, not a limit. No templates leave 1 button and 9 blanks, while twelve give 13
// buttons and no blank.
TEST_F(MailListTest, TemplateChoiceWithManyOrNoTemplates) {
  EXPECT_EQ(count(get("/ModelSelect.asp").body, kBlank), 9);
  for (int i = 0; i < 12; ++i) exec("INSERT INTO ZQ_EmailModel (UserName, Title) VALUES ('u1', 't')");
  const std::string body = get("/ModelSelect.asp").body;
  EXPECT_EQ(count(body, kBlank), 0);
  EXPECT_EQ(count(body, "name=\"model\""), 13);
}

}  // namespace
}  // namespace lumora::messaging::mail
