// The progress list: the plan path, the rows of the sub-plans the user may
// view with their actions by state and role, the day and man-day bars, the
// reports, the blank rows, and rows whose stored values cannot be read.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"
#include "workplan/progress/progress_rows.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Stores plans and reports, signs in a user and checks the HTML of the progress list for a plan
// key, where key 0 lists all plans. Most checks cut out one plan's detail row first, so that text
// from a neighbouring plan cannot satisfy them. The parameterised suites build on this fixture and
// vary the state and roles, the dates, or the reported man-days of plan 5. The bar widths rest on
// the share function, which is also tested directly.
class ProgressList : public PlanTest {
 protected:
  void SetUp() override {
    PlanTest::SetUp();
    addUser("boss", "pw", "1", "", 1, "老板");
    addUser("wang", "pw", "1", "", 1, "王");
  }
  Reply list(const std::string& key) { return get("/workplan/OA_ProjectList.asp", {{"CatNumber", key}}); }
  static std::size_t count(const std::string& body, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = body.find(what); at != std::string::npos; at = body.find(what, at + 1)) ++n;
    return n;
  }
  // The detail row of a plan, from its id to the start of the next main row.
  static std::string detail(const std::string& body, int key) {
    // The space after the key keeps plan 5 from matching the row of plan 50.
    const std::size_t from = body.find("<tr id=Status" + std::to_string(key) + " ");
    if (from == std::string::npos) return {};
    // For the last plan there is no next main row and find returns npos. The length is then still
    // larger than what remains, so substr runs to the end of the body.
    return body.substr(from, body.find("<tr height=23 onmouseover", from) - from);
  }
};

TEST(Share, CutTowardZeroAfterFifteenDigits) {
  struct Case {
    double x, y;
    long long share;
  };
  // 0.57 * 100 comes out just below 57 in binary, and a bare cast would give 56; settling the
  // value at fifteen digits first gives 57. The cut drops the fraction: 2 of 3 gives 66, and 50 of
  // 80 gives 62 from 62.5.
  for (const Case& c : std::vector<Case>{{2, 3, 66}, {3, 3, 100}, {57, 100, 57}, {10, 11, 90}, {-2, 10, -20},
                                         {62, 100, 62}, {50, 80, 62}, {0, 5, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + "/" + std::to_string(c.y));
    EXPECT_EQ(workplan::progress::share(c.x, c.y), c.share);
  }
}

TEST_F(ProgressList, PathLinksTheAncestorsTheUserMayView) {
  plan(1, 0, "顶");
  plan(2, 1, "父<");
  plan(3, 2, "本");
  // The right covers plan 1 alone. Plan 1 becomes a link, its child 2 stays plain escaped text,
  // and the current plan 3 ends the path without a link.
  signInLists("u1", {"CHKPMS1*"}, false);
  const Reply r = list("3");
  EXPECT_THAT(r.body, HasSubstr("当前计划：&nbsp;<a href='OA_ProjectList.asp?CatNumber=0'>所有计划</a>&nbsp;&nbsp;-->&nbsp;"
                                "<a href='OA_ProjectList.asp?CatNumber=1'>顶</a>&nbsp;-->&nbsp;父&lt;&nbsp;-->&nbsp;本"));
  EXPECT_THAT(r.body, HasSubstr("CatNumberDis=%E6%9C%AC"));
  EXPECT_EQ(session().get("CurrentURL").toText(), "workplan/OA_ProjectList.asp?CatNumber=3");
}

TEST_F(ProgressList, AllPlansHaveNoPathLinkAndNoReportButton) {
  // The key lies above 32767, so it also shows that keys are not held in 16 bits.
  plan(40000, 0, "宽键");
  signInLists("u1", {"CHKPMS40000*"}, false);
  const Reply r = list("0");
  EXPECT_THAT(r.body, HasSubstr("当前计划：&nbsp;所有计划&nbsp;"));
  EXPECT_THAT(r.body, Not(HasSubstr("value=\"报告\"")));
  EXPECT_THAT(r.body, HasSubstr("<a href='OA_Projectlist.asp?CatNumber=40000'>宽键</a>"));
  EXPECT_THAT(r.logLines, IsEmpty());
}

TEST_F(ProgressList, KeysThatAreNoWholeNumbersEndAfterTheHead) {
  signInLists("u1", {}, false);
  // A negative key is turned away like text, a fraction or an empty value: the page starts its
  // body but never reaches the query part.
  for (const std::string key : {"abc", "", "1.5", "-1"}) {
    const Reply r = list(key);
    EXPECT_THAT(r.body, HasSubstr("<body"));
    EXPECT_THAT(r.body, Not(HasSubstr("计划查询"))) << key;
  }
}

TEST_F(ProgressList, ALoopInThePathEndsIt) {
  // The parents run 3, 2, 1 and back to 3. The path has to stop when it meets 3 again, and the
  // rest of the page must still follow.
  plan(1, 3, "一");
  plan(2, 1, "二");
  plan(3, 2, "三");
  signInLists("u1", {}, false);
  const Reply r = list("3");
  EXPECT_THAT(r.body, HasSubstr("&nbsp;-->&nbsp;三"));
  EXPECT_THAT(r.body, HasSubstr("</html>"));
}

TEST_F(ProgressList, OnlySubPlansAndReportsTheUserMayView) {
  plan(1, 0, "顶");
  plan(2, 1, "可见");
  plan(3, 1, "不可见");
  report(10, 1, 1);
  // With the right on 2 alone, the sub-plan shows but the report filed on plan 1 does not.
  signInLists("u1", {"CHKPMS2*"}, false);
  Reply r = list("1");
  EXPECT_THAT(r.body, HasSubstr("可见</a>"));
  EXPECT_THAT(r.body, Not(HasSubstr("不可见")));
  EXPECT_THAT(r.body, Not(HasSubstr("报告10")));
  // The reverse case: the right on plan 1 opens its report and does not pass down to its
  // sub-plans. The name of plan 3 ends with that of plan 2, so the last check covers both links.
  signInLists("u2", {"CHKPMS1*"}, false);
  r = list("1");
  EXPECT_THAT(r.body, HasSubstr("报告10"));
  EXPECT_THAT(r.body, Not(HasSubstr("可见</a>")));
}

struct LinkCase {
  std::string name, state;
  bool sponsor, responsible;
  // The expected links in page order, compared as finished HTML.
  std::vector<std::string> links;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
class ActionLinks : public ProgressList, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(ActionLinks, ByStateAndRole) {
  const LinkCase& c = GetParam();
  // The near miss "mee" contains the user name, so the list has to be compared entry by entry and
  // not by substring.
  plan(5, 0, "p", c.sponsor ? "me" : "boss", c.responsible ? "a;me;b" : "a;mee", c.state);
  signInLists("me", {"CHKPMS5*"}, false);
  const std::string d = detail(list("0").body, 5);
  ASSERT_FALSE(d.empty());
  std::string expected = "操作：";
  for (const std::string& l : c.links) expected += l;
  // The labels on both sides pin the whole run of links, so a surplus link breaks the match and an
  // empty list proves that no action is offered.
  expected += "&nbsp;开始日期：";
  EXPECT_THAT(d, HasSubstr(expected));
}

// The key 5 is fixed because the cases store their plan under that number.
std::string link(const std::string& label, const std::string& source) {
  return "<a style='cursor:pointer' onclick=\"ApplyOrCheck('OA_ApplyFrm.asp?source=" + source + "&ZQID=5')\">" + label + "</a>";
}

// The links follow the state: 0 running, 1 applied for completion, 2 approved, 3 stopped. With
// both roles in state 1, the two links of the responsible person come first, parted by a space,
// which is why they form one string. A state outside these offers nothing.
INSTANTIATE_TEST_SUITE_P(States, ActionLinks, ::testing::Values(
    LinkCase{"RunningBoth", "0", true, true, {link("【中止计划】", "stop"), link("【提交完成申请】", "finish")}},
    LinkCase{"RunningResponsible", "0", false, true, {link("【提交完成申请】", "finish")}},
    LinkCase{"RunningNeither", "0", false, false, {}},
    LinkCase{"AppliedBoth", "1", true, true,
             {link("【取消完成申请】", "notfinish") + " " + link("【修改完成申请】", "finish"), link("【核准】", "check")}},
    LinkCase{"AppliedSponsor", "1", true, false, {link("【核准】", "check")}},
    LinkCase{"ApprovedSponsor", "2", true, true, {link("【取消审核】", "nonecheck")}},
    LinkCase{"ApprovedResponsible", "2", false, true, {}},
    LinkCase{"StoppedSponsor", "3", true, false, {link("【取消中止】", "start")}},
    LinkCase{"UnknownState", "7", true, true, {}}),
    [](const auto& info) { return info.param.name; });

struct BarCase {
  std::string name, sDate, eDate;
  std::vector<std::string> shown;
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }
class DayBar : public ProgressList, public ::testing::WithParamInterface<BarCase> {};

// Today is 2026-1-5.
TEST_P(DayBar, ComparesTheElapsedDaysWithThePlan) {
  const BarCase& c = GetParam();
  plan(5, 0, "p");
  // The dates are stored as written in the case and must come back in that form: 2026-01-04 keeps
  // its zeros, while today is printed without them.
  exec("UPDATE OA_Work_Plan SET SDate = ?, EDate = ? WHERE ZQID = 5", {c.sDate, c.eDate});
  signInLists("sa", {}, false);
  const std::string d = detail(list("0").body, 5);
  for (const std::string& s : c.shown) EXPECT_THAT(d, HasSubstr(s));
}

// Both end days count. From the 2nd to the 11th is 10 days, and on the 5th 4 have passed, which
// gives 40% blue and 6 days left. The overdue plan has used 11 of 10 days: 10/11 is cut to 90%,
// and the red part takes the other 10%. A plan that starts on the 8th has -2 days elapsed, hence
// -20% and 12 days left.
INSTANTIATE_TEST_SUITE_P(Days, DayBar, ::testing::Values(
    BarCase{"OnTime", "2026-1-2", "2026-1-11",
            {" 计划：10天&nbsp;&nbsp;剩余：6&nbsp;天", "<td width=40% bgcolor=blue></td><td width=60% bgcolor=green>",
             ">2026-1-2&nbsp;</td>", ">&nbsp;2026-1-11</td>", "align=right>2026-1-5</td>"}},
    BarCase{"LastDay", "2025-12-27", "2026-1-5", {"剩余：0&nbsp;天", "width=100% bgcolor=blue></td><td width=0% bgcolor=green>"}},
    BarCase{"Overdue", "2025-12-26", "2026-01-04",
            {"超出：1&nbsp;天", "width=90% bgcolor=blue></td><td width=10% bgcolor=red>", ">&nbsp;2026-1-5</td>",
             "align=right>2026-01-04</td>"}},
    BarCase{"NotBegun", "2026-1-8", "2026-1-17", {"剩余：12&nbsp;天", "width=-20% bgcolor=blue></td><td width=120% bgcolor=green>"}}),
    [](const auto& info) { return info.param.name; });

struct ManDayCase {
  std::string name;
  double planned;
  // Held as Value so that a case can also file a report with a null figure.
  std::vector<Value> reports;
  std::vector<std::string> shown;
};
void PrintTo(const ManDayCase& c, std::ostream* os) { *os << c.name; }
class ManDayBar : public ProgressList, public ::testing::WithParamInterface<ManDayCase> {};

TEST_P(ManDayBar, ComparesTheReportedManDaysWithThePlan) {
  const ManDayCase& c = GetParam();
  plan(5, 0, "p");
  exec("UPDATE OA_Work_Plan SET NumberTime = ? WHERE ZQID = 5", {c.planned});
  int key = 100;
  for (const Value& v : c.reports) report(++key, 5, v);
  // Its 1000 man-days would swamp every expected sum if reports were not filtered by plan.
  report(200, 6, 1000);  // filed on another plan
  signInLists("sa", {}, false);
  const std::string d = detail(list("0").body, 5);
  for (const std::string& s : c.shown) EXPECT_THAT(d, HasSubstr(s));
}

// In WithinPlan 60.5 and 1.5 make 62; the null adds nothing, and the -3 is left out, as it would
// otherwise give 59. OverPlan turns the scale round: 80 reported becomes the full width, the
// planned 50 fills 62% and the excess is red. With no plan but 5 reported, the blue share is 0 of
// 5.
INSTANTIATE_TEST_SUITE_P(ManDays, ManDayBar, ::testing::Values(
    ManDayCase{"WithinPlan", 100, {60.5, 1.5, 0, -3, Value::null()},
               {"计划：100&nbsp;人日&nbsp;&nbsp; 剩余：38&nbsp;人日", "width=62% bgcolor=blue></td><td width=38% bgcolor=green>",
                ">&nbsp;100</td>", "align=right>62</td>"}},
    ManDayCase{"OverPlan", 50, {80}, {"超出：30&nbsp;人日", "width=62% bgcolor=blue></td><td width=38% bgcolor=red>",
                                       ">&nbsp;80</td>", "align=right>50</td>"}},
    ManDayCase{"NoPlanNoReports", 0, {}, {"剩余：0&nbsp;人日"}},
    ManDayCase{"NoPlanButReports", 0, {5}, {"超出：5&nbsp;人日", "width=0% bgcolor=blue></td><td width=100% bgcolor=red>"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProgressList, ABadStoredValueCostsOnlyItsOwnRow) {
  plan(5, 0, "坏日期");
  plan(6, 0, "好");
  plan(7, 0, "坏工时");
  exec("UPDATE OA_Work_Plan SET SDate = 'abc' WHERE ZQID = 5");
  report(50, 7, 1);
  // SQLite keeps text in a numeric column, so a report can hold the bad value there. On the other
  // engine the plan gets an empty end date instead, so that plan 7 fails on both.
  if (db().engine() == "sqlite") exec("UPDATE OA_WorkPlan_Report SET NumberTime = 'x' WHERE ZQID = 50");
  else exec("UPDATE OA_Work_Plan SET EDate = '' WHERE ZQID = 7");
  signInLists("sa", {}, false);
  const Reply r = list("0");
  // Plans 5 and 7 each leave an error text in place of their row, and plan 6 between them is still
  // listed.
  EXPECT_EQ(count(r.body, " Routine : PQWoroaprojectlis.tsdstructure"), 2u);
  EXPECT_FALSE(detail(r.body, 6).empty());
  EXPECT_TRUE(detail(r.body, 5).empty());
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"ProUserName\" value=\"\">"));
}

TEST_F(ProgressList, NamesResponsiblePersonsAndReportsWithTheirAuthors) {
  // The list splits into four entries: a known user, an empty one, an unknown one and an empty
  // one. Each keeps its separator even when no name is found, which explains the four marks after
  // the single name.
  plan(5, 0, "p", "boss", "wang;;gone;");
  report(20, 5, 1, "wang", "2026-01-02 00:00:00");
  report(21, 5, 1, "boss", "2026-01-02 00:00:00");
  report(19, 5, 1, "wang", "2026-01-03 00:00:00");
  signInLists("wang", {"CHKPMS5*"}, false);
  exec("UPDATE ZQ_UserInfor SET TureName = '王' WHERE UserName = 'wang'");
  Reply r = list("0");
  EXPECT_THAT(detail(r.body, 5), HasSubstr("负责人：王；；；；"));
  EXPECT_THAT(r.body, HasSubstr("<td align=center nowrap>&nbsp;老板</td>"));
  r = list("5");
  // Reports run from the newest date down, and on the same date the higher key comes first: 19 of
  // the 3rd, then 21 and 20 of the 2nd.
  const std::size_t r19 = r.body.find("报告19"), r21 = r.body.find("报告21"), r20 = r.body.find("报告20");
  EXPECT_LT(r19, r21);
  EXPECT_LT(r21, r20);
  EXPECT_EQ(count(r.body, "L_edit.gif"), 2u);  // wang's own two reports
}

TEST_F(ProgressList, PlanContentIsShownThroughTheSanitizer) {
  plan(5, 0, "p");
  exec("UPDATE OA_Work_Plan SET Content = ? WHERE ZQID = 5",
       {"<p><b>要点</b></p><script>alert(1)</script><img src=x onerror=alert(2)>"});
  signInLists("sa", {}, false);
  const std::string d = detail(list("0").body, 5);
  // Unlike names, which are escaped, the content is shown as markup: harmless tags survive, while
  // script elements and event attributes are dropped.
  EXPECT_THAT(d, HasSubstr("<p><b>要点</b></p>"));
  EXPECT_THAT(d, Not(HasSubstr("<script")));
  EXPECT_THAT(d, Not(HasSubstr("onerror")));
}

TEST_F(ProgressList, BlankRowsFillTheTableToTheRowsPerPage) {
  signInLists("sa", {}, false);
  const std::string blank = "<td width=20 bgcolor=#E1E1E1>&nbsp;&nbsp;</td>";
  // The default is 10 rows, so three plans leave 7 blank ones.
  EXPECT_EQ(count(list("0").body, blank), 10u);
  for (int key = 1; key <= 3; ++key) plan(key, 0, "p");
  EXPECT_EQ(count(list("0").body, blank), 7u);
  // With a limit of 2 and three plans the difference is -1, which must give no blank rows.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('sa', 2)");
  EXPECT_EQ(count(list("0").body, blank), 0u);
}

}  // namespace
}  // namespace lumora::testkit
