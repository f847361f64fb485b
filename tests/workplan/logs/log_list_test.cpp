// The own log list: the days of the range with their links by the edit
// window (on the fixture's fixed clock), only the user's own items, the
// bound of a year per request and the blank rows that fill the last page.
#include <gmock/gmock.h>

#include "tests/workplan/support/log_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Fetches the list as clerk and checks its HTML by searching for links or counting repeated
// pieces. The expected days all hang on the fixture's clock, which stands at 2026-01-05: the
// default range, the edit window and the limit of a range are worked out from that day or from the
// dates sent. Items, plans and settings rows must be stored before the page is fetched.
class LogList : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    signIn("clerk");
  }
  static std::size_t count(const std::string& body, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = body.find(what); at != std::string::npos; at = body.find(what, at + 1)) ++n;
    return n;
  }
};

// The same day is given twice, as the table stores it (20260105) and as the link writes it,
// without leading zeros (2026-1-5).
struct WindowCase {
  std::string name;
  long long window;  // -1: no settings row
  std::string day, logDay;
  bool editLink;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
class LogListWindow : public LogList, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(LogListWindow, ADayWithItemsIsChangeableOnlyInsideTheWindow) {
  const WindowCase& c = GetParam();
  // A negative window adds no settings row, so the page falls back on its default.
  if (c.window >= 0) window(c.window);
  item("clerk", c.day, "做了");
  // The range spans all the cases, including tomorrow, so a missing link is due to the window and
  // not to a day left out.
  const Reply r = get("/workplan/OA_WorkLogList.asp", {{"Sdate", "2025-12-20"}, {"Edate", "2026-1-10"}});
  const std::string edit = "<a href=\"OA_WorkLog.asp?LogDay=" + c.logDay + "\">【修改工作日志】</a>";
  if (c.editLink) {
    EXPECT_THAT(r.body, HasSubstr(edit + "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;共有1条日志项"));
  } else {
    EXPECT_THAT(r.body, Not(HasSubstr(edit)));
    EXPECT_THAT(r.body, HasSubstr("&nbsp;共有1条日志项"));
  }
}

// A day is changeable while its distance back from today is less than the window. By default
// 2025-12-30 is 6 days back and open, 2025-12-29 is 7 and closed. With 0 today fails, since 0 is
// not less than 0, but tomorrow at -1 passes.
INSTANTIATE_TEST_SUITE_P(Logs, LogListWindow, ::testing::Values(
    WindowCase{"TodayDefault", -1, "20260105", "2026-1-5", true},
    WindowCase{"SixDaysBackDefault", -1, "20251230", "2025-12-30", true},
    WindowCase{"SevenDaysBackDefault", -1, "20251229", "2025-12-29", false},
    WindowCase{"ZeroKeepsNotEvenToday", 0, "20260105", "2026-1-5", false},
    WindowCase{"ZeroKeepsTheFuture", 0, "20260106", "2026-1-6", true},
    WindowCase{"OneKeepsToday", 1, "20260105", "2026-1-5", true},
    WindowCase{"OneNotYesterday", 1, "20260104", "2026-1-4", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(LogList, WithoutParametersSevenDaysEndingTodayOldDaysStayFillable) {
  item("other", "20260105", "别人的");
  const Reply r = get("/workplan/OA_WorkLogList.asp");
  EXPECT_THAT(r.body, HasSubstr("name=\"startDate\" class=\"txtinput\" value=\"2025-12-30\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"endDate\" class=\"txtinput\" value=\"2026-1-5\""));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;2025年12月30日&nbsp;&nbsp;星期二"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;2026年01月05日&nbsp;&nbsp;星期一"));
  EXPECT_THAT(r.body, Not(HasSubstr("2025年12月29日")));
  // Seven days, seven links to fill in. The other user's item on 2026-01-05 must not count, or
  // that day would lose its link and leave six.
  EXPECT_EQ(count(r.body, "【填写工作日志】"), 7u);
  EXPECT_THAT(r.body, Not(HasSubstr("别人的")));
  EXPECT_THAT(r.body, HasSubstr("id=\"Status6\""));
  EXPECT_EQ(session().get("CurrentURL").toText(), "OA_WorkLogList.asp");
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "workplan/OA_WorkLogList.asp");
}

TEST_F(LogList, ItemsShowEncodedWithPlanOrOtherWorkAndTheirAttachment) {
  plan(3, 0, "计划<三>");
  // A lone \r must become a line break, and the space a fixed one.
  item("clerk", "20260105", "a <b>\rline", "clerk_Log_1_x.txt", 3);
  // No plan 99 exists, so the item falls back to the text for other work.
  item("clerk", "20260105", "other", "", 99);
  const Reply r = get("/workplan/OA_WorkLogList.asp");
  EXPECT_THAT(r.body, HasSubstr("计划任务：计划&lt;三&gt;"));
  EXPECT_THAT(r.body, HasSubstr("计划任务：其他工作"));
  EXPECT_THAT(r.body, HasSubstr("日志内容：a&nbsp;&lt;b&gt;<br>line"));
  EXPECT_THAT(r.body, HasSubstr("openWinAttach('../file/clerk_Log_1_x.txt')\">说明clerk_Log_1_x.txt</a>"));
  EXPECT_THAT(r.body, HasSubstr("共有2条日志项"));
}

TEST_F(LogList, BlankRowsFillTheLastPage) {
  struct Case {
    // Empty rows mean no settings row at all, which differs from a stored "0".
    std::string rows, from, to;
    std::size_t blanks;
  };
  // Without a setting a page has 9 rows: 7 days leave 2 blank, 9 leave none, and 10 put one on a
  // second page with 8 blank. A start after the end gives no days and 9 blank rows. A stored 0
  // adds none.
  for (const Case& c : {Case{"", "2026-1-1", "2026-1-7", 2}, Case{"", "2026-1-1", "2026-1-9", 0},
                        Case{"", "2026-1-1", "2026-1-10", 8}, Case{"", "2026-1-2", "2026-1-1", 9},
                        Case{"0", "2026-1-1", "2026-1-3", 0}}) {
    SCOPED_TRACE(c.rows + " " + c.to);
    exec("DELETE FROM SA_SysPersonal");
    if (!c.rows.empty()) exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('clerk', ?)", {c.rows});
    // The parameter is spelled EDate here and Edate elsewhere; both must reach the page, or the
    // range would end today and the counts would differ.
    const Reply r = get("/workplan/OA_WorkLogList.asp", {{"Sdate", c.from}, {"EDate", c.to}});
    EXPECT_EQ(count(r.body, "<td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"), c.blanks);
  }
}

TEST_F(LogList, ARangeCoversAYearAtMost) {
  const Reply r = get("/workplan/OA_WorkLogList.asp", {{"Sdate", "1900-1-1"}, {"Edate", "2026-1-5"}});
  // The end stays and the start moves up: 2025-1-6 to 2026-1-5 is 365 days with both ends counted.
  EXPECT_THAT(r.body, HasSubstr("name=\"startDate\" class=\"txtinput\" value=\"2025-1-6\""));
  EXPECT_THAT(r.body, Not(HasSubstr("2025年01月05日")));
  EXPECT_THAT(r.body, HasSubstr("2025年01月06日"));
}

TEST_F(LogList, ADateThatIsNoDateIsReported) {
  EXPECT_THAT(get("/workplan/OA_WorkLogList.asp", {{"Sdate", "x' OR '1'='1"}}).body,
              HasSubstr("Routine : PQWoroaworkloglis.I_init"));
}

}  // namespace
}  // namespace lumora::testkit
