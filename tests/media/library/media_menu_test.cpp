// The media menu: bars in the categories' order (an empty one included),
// each bar's entries in theirs, the icons and player pages by format, the
// indices of the third bar, and a failing query.
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>

#include "tests/media/library/media_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The page runner counts each page's statements into X-Lumora-Statements
// when this is set before the first page runs.
const bool kCountsStatements = setenv("LUMORA_COUNT_STATEMENTS", "1", 1) == 0;

// The categories go in out of order, and the keys are kept by bar position, so first_ belongs to
// the second insert. A category of type 1 and an entry whose category does not exist are added to
// show that neither reaches the menu.
class MediaMenu : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    signIn("u1");
    second_ = category("乙类", 2);
    first_ = category("甲类", 1);
    third_ = category("丙<类>", 3);
    empty_ = category("空类", 4);
    category("车辆", 0, "1");
    entry("m1", second_, "m", 2);
    // A capital M tests the format's case, and order 1 puts this later insert before m1.
    entry("M大写", second_, "M", 1);
    entry("r1", first_, "r", 1);
    // Shares order 1 with r1, so the key decides and this one comes second.
    entry("空", first_, "", 1);
    entry("无", third_, Value::null(), 7);
    entry("孤", 999, "m", 0);
  }
  long long first_ = 0, second_ = 0, third_ = 0, empty_ = 0;
};

std::size_t at(const std::string& body, const std::string& part) { return body.find(part); }

TEST_F(MediaMenu, BarsAndEntriesInOrder) {
  const std::string body = get("/VideoGroupList.asp").body;
  // Each bar's entries stand before its bar in the markup.
  const char* order[] = {">r1</font>", ">空</font>", "<font color=#ffffff>甲类</font>", ">M大写</font>", ">m1</font>",
                         "<font color=#ffffff>乙类</font>", ">无</font>", "<font color=#ffffff>丙&lt;类&gt;</font>",
                         "<font color=#ffffff>空类</font>"};
  // Each marker must stand further on than the one before, so the list above is the full expected
  // sequence.
  std::size_t last = 0;
  for (const char* part : order) {
    SCOPED_TRACE(part);
    const std::size_t p = at(body, part);
    ASSERT_NE(p, std::string::npos);
    EXPECT_GT(p, last);
    last = p;
  }
  EXPECT_THAT(body, Not(HasSubstr("孤")));
  EXPECT_THAT(body, Not(HasSubstr("车辆")));
  // The second argument of init is the number of bars, here 4; without a category it is 0.
  EXPECT_THAT(body, HasSubstr("<BODY bgColor=#edf2fc onload=init(22,4) onresize=\"return window_onresize()\">"));
  EXPECT_THAT(body, HasSubstr("#downlayer3Div {"));
  // Bars are numbered from 0, so four of them end at 3.
  EXPECT_THAT(body, Not(HasSubstr("#menulayer4Div")));
}

// Only a lowercase "m" gets the Windows icon and VideoDetect.asp; "M", "r", an empty format and
// NULL all get the other pair.
TEST_F(MediaMenu, FormatChoosesIconAndPlayer) {
  const std::string body = get("/VideoGroupList.asp").body;
  struct Case { std::string name; bool windows; };
  for (const Case& c : {Case{"m1", true}, Case{"M大写", false}, Case{"r1", false}, Case{"空", false}, Case{"无", false}}) {
    SCOPED_TRACE(c.name);
    const std::size_t title = body.find("><font color=blue>" + c.name + "</font>");
    ASSERT_NE(title, std::string::npos);
    // Icon and link stand before the title, so searching backwards from it finds this entry's own.
    const std::size_t icon = body.rfind("<img src=\"images/", title);
    EXPECT_EQ(body.substr(icon, 30).find(c.windows ? "win.gif" : "rm.gif") != std::string::npos, true);
    const std::size_t link = body.rfind("javascript:openWin('", title);
    // The link's opening text is 20 characters long, and both page names with "?ZQID=" are 21.
    EXPECT_EQ(body.compare(link + 20, 21, c.windows ? "VideoDetect.asp?ZQID=" : "VideoPlayRM.asp?ZQID="), 0);
  }
}

// The count must not grow with the data: one more category and 24 more entries, spread over three
// bars, leave it as it was.
TEST_F(MediaMenu, EntriesOfEveryBarComeInOneStatement) {
  ASSERT_TRUE(kCountsStatements);
  // The first view reads the account's sign-in generation on a server
  // engine; the views after it find it kept by the host.
  get("/VideoGroupList.asp");
  const std::string before = get("/VideoGroupList.asp").header("X-Lumora-Statements");
  ASSERT_FALSE(before.empty());
  // Zero would mean nothing was counted, and the equality at the end would prove nothing.
  ASSERT_NE(before, "0");
  const long long more = category("丁类", 5);
  for (int i = 0; i < 12; ++i) {
    entry("又" + std::to_string(i), i % 2 ? more : first_, i % 3 ? "m" : "r", i);
    entry("再" + std::to_string(i), empty_, "m", 0);
  }
  const Reply after = get("/VideoGroupList.asp");
  // Shows that the added entries really are on the page that was counted.
  EXPECT_THAT(after.body, HasSubstr(">再11</font>"));
  EXPECT_EQ(after.header("X-Lumora-Statements"), before);
}

TEST_F(MediaMenu, ThirdBarCarriesIndexTwo) {
  const std::string body = get("/VideoGroupList.asp").body;
  const std::size_t bar = body.find("<DIV id=menulayer2Div>");
  ASSERT_NE(bar, std::string::npos);
  // Cut off at the fourth bar, so that a neighbour's index cannot satisfy the checks below.
  const std::string third = body.substr(bar, body.find("<DIV id=menulayer3Div>") - bar);
  EXPECT_THAT(third, HasSubstr("<DIV id=iconlayer2Div>"));
  EXPECT_THAT(third, HasSubstr("<DIV id=uplayer2Div>"));
  EXPECT_THAT(third, HasSubstr("<DIV id=downlayer2Div>"));
  EXPECT_THAT(third, HasSubstr("<DIV id=barlayer2Div>"));
  EXPECT_THAT(third, HasSubstr("onclick=\"javascript:menubarpush(2)\""));
  EXPECT_THAT(third, HasSubstr("menuIconWidth[2] = iconlayer2Div.scrollWidth + 0;"));
  EXPECT_THAT(third, HasSubstr("丙&lt;类&gt;"));
}

TEST_F(MediaTest, NoCategoryGivesNoBar) {
  signIn("u1");
  const std::string body = get("/VideoGroupList.asp").body;
  EXPECT_THAT(body, HasSubstr("<style type=text/css>\r\n</style>\r\n<BODY bgColor=#edf2fc onload=init(22,0)"));
  EXPECT_THAT(body, Not(HasSubstr("<DIV id=menulayer0Div>")));
}

// The category alone would give a bar; with the entries' table dropped, the page must write the
// report and no part of the menu.
TEST_F(MediaTest, FailingQueryReportsAndWritesNoBar) {
  signIn("u1");
  category("甲类", 1);
  exec("DROP TABLE ZQ_Video");
  const std::string body = get("/VideoGroupList.asp").body;
  EXPECT_THAT(body, HasSubstr(" Routine : PQvideogrouplist.I_init"));
  EXPECT_THAT(body, Not(HasSubstr("menulayer0Div")));
  EXPECT_THAT(body, HasSubstr("<font face=\"verdana, arial, helvetica\" size=2>"));
}

}  // namespace
}  // namespace lumora::testkit
