// The reader's home page: the class tabs with the default or chosen class,
// the most read and the newest, the class guide, and what each shows when
// the tables are empty or a row has gone.
#include <gmock/gmock.h>

#include "runtime/frame/startup.h"
#include "tests/information/reader/reader_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class HomePage : public readertest::Reader {};

TEST_F(HomePage, WithoutClassesBothBoxesStillFillFromTheArticles) {
  article({5, 1, 10, "孤立的文章", 3});
  const Reply r = get("/InforForWeb/default.asp");
  EXPECT_EQ(count(r.body, "还没有任何类别"), 2);
  EXPECT_THAT(r.body, HasSubstr("没有任何分类"));
  EXPECT_THAT(r.body, HasSubstr(">孤立的文章&nbsp;【<font color=\"red\">3</font>】</a>"));
  // The newest box joins the subclass, which is gone.
  EXPECT_THAT(r.body, HasSubstr("没有或没有找到任何资讯 "));
}

TEST_F(HomePage, TheFirstClassByKeyIsTheDefaultAndItsKeyGoesIntoTheLinks) {
  cls(3, "三类");
  cls(1, "一类");
  sub(30, 3, "三子");
  sub(10, 1, "一子");
  const Reply r = get("/information/default.asp");
  EXPECT_EQ(r.body, std::string(runtime::kEntryPageScript));
  signIn("clerk");
  const Reply staff = get("/information/default.asp");
  EXPECT_THAT(staff.body, HasSubstr("<a href=\"index.asp?classid=1&amp;SubClassID=10\">一子</a>&nbsp;&nbsp;</td>"));
  EXPECT_LT(staff.body.find(">一类</font></a>"), staff.body.find(">三类</font></a>"));
  EXPECT_THAT(staff.body, Not(HasSubstr("color=\"yellow\"")));
  const Reply chosen = get("/information/default.asp", {{"classid", "3"}});
  EXPECT_THAT(chosen.body, HasSubstr("<font color=\"yellow\">三类</font>"));
  EXPECT_THAT(chosen.body, HasSubstr("<a href=\"index.asp?classid=3&amp;SubClassID=30\">三子</a>"));
  EXPECT_THAT(chosen.body, HasSubstr("<a href=\"default.asp?classid=1\"><b>一类</b></a><br>&nbsp;&nbsp;&nbsp;&nbsp;"
                                     "<a href=\"index.asp?classid=1&amp;SubClassID=10\">一子</a>"));
}

TEST_F(HomePage, AnUnknownClassShowsNothingOfItAndABadOneIsReportedFirst) {
  cls(1, "一类");
  sub(10, 1, "一子");
  article({1, 1, 10, "有的", 1});
  const Reply unknown = get("/InforForWeb/default.asp", {{"classid", "9"}});
  EXPECT_THAT(unknown.body, Not(HasSubstr("color=\"yellow\"")));
  EXPECT_THAT(unknown.body, HasSubstr("<tr><td bgcolor=\"#f2f8ff\">还没有任何类别</td></tr>"));
  EXPECT_THAT(unknown.body, HasSubstr("没有或没有找到任何资讯 "));
  EXPECT_THAT(unknown.body, HasSubstr(">有的&nbsp;【"));
  const Reply bad = get("/InforForWeb/default.asp", {{"classid", "1 or 1=1"}});
  EXPECT_EQ(bad.body.rfind(" Error Type mismatch LINE0 Routine : PQInfdefault.I_init", 0), 0u);
}

TEST_F(HomePage, HotTitlesAreCutAfterSixteenCharactersAndTodayIsRed) {
  cls(1, "一类");
  sub(10, 1, "一子");
  const std::string sixteen = "一二三四五六七八九十一二三四五六";
  article({1, 1, 10, sixteen, 9, Date{2026, 1, 5, 0, 0, 0}});
  article({2, 1, 10, sixteen + "七", 8, Date{2026, 1, 4, 0, 0, 0}, "1"});
  article({3, 1, 77, "<无子类>", 99});
  const Reply r = get("/InforForWeb/default.asp");
  EXPECT_THAT(r.body, HasSubstr("alt=\"" + sixteen + "\">" + sixteen + "&nbsp;【"));
  EXPECT_THAT(r.body, HasSubstr("alt=\"" + sixteen + "七\">" + sixteen + "...&nbsp;【<font color=\"red\">8</font>】【图】</a>"));
  EXPECT_THAT(r.body, HasSubstr("title=\"" + sixteen + "七\">" + sixteen + "七</a> (<font color=\"#999999\">1月4日</font>"));
  EXPECT_THAT(r.body, HasSubstr("(<font color=\"red\">1月5日</font>,<font color=\"green\">9</font>)"));
  // The newest box of the public folder marks no picture; the staff one does.
  EXPECT_THAT(r.body, Not(HasSubstr("七&nbsp;【图】</a> (")));
  signIn("clerk");
  EXPECT_THAT(get("/information/default.asp").body, HasSubstr("七&nbsp;【图】</a> ("));
  // An article whose subclass has gone is hot but never among the newest.
  EXPECT_THAT(r.body, HasSubstr(">&lt;无子类&gt;&nbsp;【"));
  EXPECT_THAT(r.body, Not(HasSubstr("title=\"&lt;无子类&gt;\"")));
  // The hot box by reads, the newest by key.
  EXPECT_LT(r.body.find("alt=\"&lt;无子类&gt;\""), r.body.find("alt=\"" + sixteen + "\""));
  EXPECT_LT(r.body.find("title=\"" + sixteen + "七\""), r.body.find("title=\"" + sixteen + "\""));
}

}  // namespace
}  // namespace lumora
