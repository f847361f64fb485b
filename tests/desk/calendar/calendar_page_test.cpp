// The calendar page: which remembered days it merges into the festival
// lists, how their names are written into the script, and its dialog frame.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class CalendarPage : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
  }
  void day(const std::string& owner, const std::string& record, const std::string& dayType,
           const std::string& monthDay, const std::string& name) {
    exec("INSERT INTO OA_RemberDay (Username, RecordType, DayType, MonthDay, FeastName) VALUES (?, ?, ?, ?, ?)",
         {owner, record, dayType, monthDay, name});
  }
};

TEST_F(CalendarPage, MergesOwnAndCompanyDaysBehindTheFixedRows) {
  day("me", "0", "1", "0501", "我的生日");
  day("me", "0", "0", "0808", "农历纪念");
  day("other", "1", "1", "0601", "公司日");
  day("me", "1", "1", "0602", "我建的公司日");
  day("other", "0", "1", "0603", "别人的");
  day("me", "2", "1", "0604", "坏类别");
  const Reply r = get("/OA_Calendar.asp");
  EXPECT_THAT(r.body, HasSubstr("\"1229 国际生物多样性日\",'0501 我的生日',"));
  EXPECT_THAT(r.body, HasSubstr("\"0100*除夕\",'0808 农历纪念');"));
  EXPECT_THAT(r.body, HasSubstr("'0601 公司日'"));
  EXPECT_EQ(r.body.find("0602 我建的公司日"), r.body.rfind("0602 我建的公司日"));
  EXPECT_THAT(r.body, Not(HasSubstr("别人的")));
  EXPECT_THAT(r.body, Not(HasSubstr("坏类别")));
  EXPECT_THAT(r.body, HasSubstr("\"0312 植树节 纪念日\""));
  EXPECT_THAT(r.body, HasSubstr("\"1112 纪念日\""));
}

TEST_F(CalendarPage, WithoutRowsTheListsEndAfterTheirFixedRows) {
  const Reply r = get("/OA_Calendar.asp");
  EXPECT_THAT(r.body, HasSubstr("\"1229 国际生物多样性日\");\nvar wFtv"));
  EXPECT_THAT(r.body, HasSubstr("\"0100*除夕\");\nfunction lYearDays"));
  // The server's month and year are preselected; 201 years are offered.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"2026\" selected>2026</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"1\" selected>1</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"1900\">1900</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"2100\">2100</option>"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"ShowConfig('OA_CalendarTab.asp')\""));
}

// Every current browser calls itself "Netscape": the warning is for a
// browser without getElementById, which the grid needs, and for no other.
TEST_F(CalendarPage, WarnsOnlyABrowserThatCannotDrawTheGrid) {
  const Reply r = get("/OA_Calendar.asp");
  EXPECT_THAT(r.body, HasSubstr("<script language=\"javascript\">\nif (!document.getElementById)\n"
                                "  document.write(\"<h1>你的浏览器无法执行此程序。</h1>此程序需在 IE4 以后的版本才能执行!!\");\n"
                                "</script>\n<table"));
  EXPECT_THAT(r.body, Not(HasSubstr("navigator.appName")));
  EXPECT_THAT(r.body, Not(HasSubstr("appVersion")));
}

TEST_F(CalendarPage, NamesCannotLeaveTheirScriptString) {
  day("me", "0", "1", "0101", "a'b\\c</script><b>x</b>\nline");
  const Reply r = get("/OA_Calendar.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("</script><b>")));
  EXPECT_THAT(r.body, Not(HasSubstr("a'b")));
  EXPECT_THAT(r.body, HasSubstr("a\\'b\\\\c"));
  const std::size_t open = r.body.find("<script language=\"javascript\">\nvar conWeekend");
  ASSERT_NE(open, std::string::npos);
  // The calendar's script block ends only where the page ends it.
  EXPECT_THAT(r.body.substr(open, r.body.find("</script>", open) - open), HasSubstr("function initialize()"));
}

TEST_F(CalendarPage, NeedsALoginButTheDialogFrameDoesNot) {
  newSession();
  EXPECT_THAT(get("/OA_Calendar.asp").body, HasSubstr("default.htm"));
  const Reply tab = get("/OA_CalendarTab.asp");
  EXPECT_THAT(tab.body, HasSubstr("<title>万年历--纪念日维护</title>"));
  EXPECT_THAT(tab.body, HasSubstr("src=\"OA_RemberDay.asp\""));
}

}  // namespace
}  // namespace lumora
