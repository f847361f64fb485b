// The daily log form: the user's stored items of the day with their
// fields, the template and the free slots, the plans the user works on,
// and the refusal of a day with items past the edit window.
#include <gmock/gmock.h>

#include "tests/workplan/support/log_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks the form by putting plans and items straight into the tables, fetching the page as clerk
// and searching its HTML. What a day shows depends on its items: they fill the first numbered
// slots, an empty day leaves just the hidden template, and a day too far back is refused if it has
// any.
class LogForm : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    signIn("clerk");
  }
};

TEST_F(LogForm, ShowsTheUsersItemsOfTheDayWhateverTheDateForm) {
  // Membership is by whole name: "clerk;x" includes clerk, "clerkson" does not. The third plan
  // does list clerk but has the state "3", which keeps it out of the choices.
  plan(3, 0, "跑着", "boss", "clerk;x");
  plan(4, 0, "别人的", "boss", "clerkson");
  plan(5, 0, "停了", "boss", "clerk", "3");
  const long long id = item("clerk", "20260105", "内容<b>", "clerk_Log_1_a.txt", 3);
  item("other", "20260105", "别人");
  for (const char* day : {"2026-1-5", "2026-01-05", "2026/1/5"}) {
    SCOPED_TRACE(day);
    const Reply r = get("/workplan/OA_WorkLog.asp", {{"LogDay", day}});
    EXPECT_THAT(r.body, HasSubstr("个人工作日志－2026年1月5日"));
    EXPECT_THAT(r.body, HasSubstr("name=\"txtWorkLogID1\" value=\"" + std::to_string(id) + "\""));
    EXPECT_THAT(r.body, HasSubstr("name=\"old_file1\" value=\"clerk_Log_1_a.txt\""));
    EXPECT_THAT(r.body, HasSubstr(">内容&lt;b&gt;</textarea>"));
    EXPECT_THAT(r.body, HasSubstr("<input type=\"checkbox\" name=\"delfile1\">更新"));
    EXPECT_THAT(r.body, HasSubstr("<option value=\"3\" selected>跑着</option>"));
    // One text covers two leaks, the other user's item and the plan 别人的.
    EXPECT_THAT(r.body, Not(HasSubstr("别人")));
    EXPECT_THAT(r.body, Not(HasSubstr("停了")));
    // Slot 0 is the hidden template, slot 1 holds the item, and 2 to 24 are empty places for new
    // ones.
    EXPECT_THAT(r.body, HasSubstr("<div id=\"WorkLog0\" style=\"display:none\">"));
    EXPECT_THAT(r.body, HasSubstr("<div id=\"WorkLog2\"></div>"));
    EXPECT_THAT(r.body, HasSubstr("<div id=\"WorkLog24\"></div>"));
    EXPECT_THAT(r.body, Not(HasSubstr("WorkLog25")));
    EXPECT_THAT(r.body, HasSubstr("var lWorkLogcount = 1;\nvar count_wem = 1;"));
    // The title shows the day in one form, but the hidden field returns it as it was asked for.
    EXPECT_THAT(r.body, HasSubstr("name=\"LogDay\" value=\"" + std::string(day) + "\""));
  }
}

TEST_F(LogForm, TheTemplateHasTheDefaultHoursAndOtherWork) {
  const Reply r = get("/workplan/OA_WorkLog.asp", {{"LogDay", "2026-1-5"}});
  EXPECT_THAT(r.body, HasSubstr("name=\"STime0\" style=\"width:50px;height:22px\">"));
  // With no items that day, the selected 9 and 17 can come only from the template.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"9\" selected>9</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"17\" selected>17</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"0\" selected>其它工作</option>"));
  EXPECT_THAT(r.body, HasSubstr("<div id=\"WorkLog1\"></div>"));
  EXPECT_THAT(r.body, HasSubstr("var lWorkLogcount = 0;"));
}

// Items decide, not age alone: 2025-12-29 is refused with one, while the much older 2025-1-1 has
// none and opens.
TEST_F(LogForm, ADayWithItemsPastTheWindowIsNotOffered) {
  item("clerk", "20251229", "老的");
  const Reply old = get("/workplan/OA_WorkLog.asp", {{"LogDay", "2025-12-29"}});
  EXPECT_THAT(old.body, HasSubstr("对不起，该日的工作日志已超过可修改的期限！"));
  EXPECT_THAT(old.body, Not(HasSubstr("老的")));
  // An old day without items can still be filled in.
  EXPECT_THAT(get("/workplan/OA_WorkLog.asp", {{"LogDay", "2025-1-1"}}).body, HasSubstr("name=\"DayStamp\""));
}

TEST_F(LogForm, AMissingDayIsEmptyAndANonDateIsReported) {
  EXPECT_EQ(get("/workplan/OA_WorkLog.asp").body, "");
  EXPECT_THAT(get("/workplan/OA_WorkLog.asp", {{"LogDay", "tomorrow"}}).body,
              HasSubstr("Routine : PQWoroaworklog.I_init"));
}

}  // namespace
}  // namespace lumora::testkit
