// The log overview: the view's right, the scope of the department view,
// posted accounts kept inside the scope, days grouped by department and
// employee with their keys and counts, a range of a year at most.
#include <gmock/gmock.h>

#include "tests/workplan/support/overview_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Stores one log item for each of five accounts, all on the same day, and posts to the overview
// page as a manager whose rights decide the view. Each item has its own text, so a test can tell
// from the HTML alone whose items got through. The access cases run the list page and the search
// dialog with the same action, because both must reach the same verdict.
class LogOverview : public OverviewTest {
 protected:
  void SetUp() override {
    OverviewTest::SetUp();
    item("north", "20260105", "北区的活");
    item("group", "20260105", "一组的活");
    item("gone", "20260105", "离职的活");
    item("money", "20260105", "财务的活");
    item("nodept", "20260105", "无部门的活");
  }
  // The action goes first and the extra fields follow, so a test names only what differs from a
  // plain request.
  Reply overview(const std::string& action, const Fields& more = {}) {
    Fields f = {{"action", action}};
    f.insert(f.end(), more.begin(), more.end());
    return post("/workplan/OA_WorkLogListS.asp", f);
  }
};

// One expectation, shown, serves both the list page and the dialog.
struct AccessCase {
  std::string name, action;
  Rights rights;
  bool shown;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
class LogOverviewAccess : public LogOverview, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(LogOverviewAccess, EachViewNeedsItsOwnRight) {
  const AccessCase& c = GetParam();
  manager(c.rights);
  const Reply r = overview(c.action);
  if (c.shown) EXPECT_THAT(r.body, HasSubstr("工作日志列表"));
  else EXPECT_EQ(r.body, "");
  // The session keeps the page's address even when the view is refused, so this is checked outside
  // the branches.
  EXPECT_EQ(session().get("CurrentURL").toText(), "OA_WorkLogListS.asp");
  const Reply dialog = get("/workplan/Log_Search.asp", {{"action", c.action}});
  if (c.shown) EXPECT_THAT(dialog.body, HasSubstr("UserArray"));
  else EXPECT_THAT(dialog.body, Not(HasSubstr("SourceUser")));
}

// The last two cases hold both rights, which leaves the action itself as the only ground for
// refusal: it is matched with its case, and a blank one opens no view.
INSTANTIATE_TEST_SUITE_P(Overviews, LogOverviewAccess, ::testing::Values(
    AccessCase{"DepartmentView", "sub", {"CHKPMM04"}, true},
    AccessCase{"AllStaffView", "total", {"CHKPMM05"}, true},
    AccessCase{"DepartmentViewWithTheOtherRight", "sub", {"CHKPMM05"}, false},
    AccessCase{"AllStaffViewWithTheOtherRight", "total", {"CHKPMM04"}, false},
    AccessCase{"ActionInCapitals", "SUB", {"CHKPMM04", "CHKPMM05"}, false},
    AccessCase{"NoAction", "", {"CHKPMM04", "CHKPMM05"}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(LogOverview, TheDepartmentViewShowsTheManagersDepartmentsOnly) {
  manager({"CHKPMM04"});
  const Reply r = overview("sub");
  EXPECT_THAT(r.body, HasSubstr("部门工作日志"));
  EXPECT_THAT(r.body, HasSubstr("北区的活"));
  EXPECT_THAT(r.body, HasSubstr("一组的活"));
  EXPECT_THAT(r.body, Not(HasSubstr("离职的活")));
  EXPECT_THAT(r.body, Not(HasSubstr("财务的活")));
  // Five items are stored but only those of north and group count here, so the total follows the
  // same scope as the rows.
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&nbsp;共有 <font color=red>2</font> 条日志项"));
  // Departments by number: 北区 (11) is the first of the day, 一组 (13) the second.
  EXPECT_THAT(r.body, HasSubstr("id=\"img0_1\""));
  EXPECT_THAT(r.body, HasSubstr("<td>&nbsp;北区</td>"));
  // The day is numbered from 0, departments and employees from 1: 0_2_1 is the first day, its
  // second department (一组), and that department's first employee.
  EXPECT_THAT(r.body, HasSubstr("id=\"Status0_2_1\" name=\"SubStatus0_2_1\""));
  EXPECT_THAT(r.body, HasSubstr("<td>&nbsp;北&lt;人&gt;</td>"));
}

TEST_F(LogOverview, PostedAccountsAreKeptInsideTheScope) {
  manager({"CHKPMM04"});
  // The posted list narrows the scope and cannot widen it: money is outside and drops out, while
  // group is inside but not asked for and drops out too.
  const Reply mixed = overview("sub", {{"UserName", "'north','money'"}, {"SDate", "2026-1-5"}, {"EDate", "2026-1-5"}});
  EXPECT_THAT(mixed.body, HasSubstr("北区的活"));
  EXPECT_THAT(mixed.body, Not(HasSubstr("财务的活")));
  EXPECT_THAT(mixed.body, Not(HasSubstr("一组的活")));
  // Each stored text ends in 的活, so the missing suffix shows that no item at all came through,
  // whoever owns it.
  const Reply outside = overview("sub", {{"UserName", "'money') OR ('1'='1"}});
  EXPECT_THAT(outside.body, HasSubstr("共有 <font color=red>0</font> 条日志项"));
  EXPECT_THAT(outside.body, Not(HasSubstr("的活")));
}

TEST_F(LogOverview, TheAllStaffViewCountsStaffWithoutADepartmentInTheDayOnly) {
  manager({"CHKPMM05"});
  const Reply r = overview("total");
  EXPECT_THAT(r.body, HasSubstr("全体工作日志"));
  EXPECT_THAT(r.body, HasSubstr("共有 <font color=red>4</font> 条日志项"));  // north, group, money, nodept
  // The item of nodept is in the day's count of 4, but there is no department row to list it
  // under.
  EXPECT_THAT(r.body, Not(HasSubstr("无部门的活")));
  EXPECT_THAT(r.body, HasSubstr("财务的活"));
}

TEST_F(LogOverview, RangesAndFillerRows) {
  manager({"CHKPMM05"});
  // Counts the blank rows that pad the table. The search resumes one character after each hit,
  // which counts no row twice.
  const auto fillers = [](const std::string& body) {
    std::size_t n = 0;
    const std::string row = "<td bgcolor=\"#E1E1E1\"> &nbsp;</td>";
    for (std::size_t at = body.find(row); at != std::string::npos; at = body.find(row, at + 1)) ++n;
    return n;
  };
  const Reply today = overview("total");
  EXPECT_THAT(today.body, HasSubstr("自&nbsp;2026-1-5&nbsp;至&nbsp;2026-1-5"));
  // One day with items takes the place of one blank row: 8 are left here, against 9 when the range
  // holds no day.
  EXPECT_EQ(fillers(today.body), 8u);
  // A start after the end gives an empty list and the two are not swapped. The field names are
  // spelled in mixed case on purpose, as the page must find them in any case.
  const Reply backwards = overview("total", {{"sdate", "2026-1-9"}, {"EDATE", "2026-1-1"}});
  EXPECT_THAT(backwards.body, Not(HasSubstr("id=\"img0\"")));
  EXPECT_EQ(fillers(backwards.body), 9u);
  // The end date stays and the start moves up: 2025-1-6 to 2026-1-5 is 365 days with both ends
  // counted.
  const Reply long_ = overview("total", {{"Sdate", "2000-1-1"}, {"Edate", "2026-1-5"}});
  EXPECT_THAT(long_.body, HasSubstr("自&nbsp;2025-1-6&nbsp;至&nbsp;2026-1-5"));
  EXPECT_THAT(overview("total", {{"Sdate", "soon"}}).body, HasSubstr("Routine : PQWoroaworkloglis2.I_init"));
}

}  // namespace
}  // namespace lumora::testkit
