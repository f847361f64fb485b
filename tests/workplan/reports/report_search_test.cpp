// The report search: the node and every plan below it, grouped by plan and
// newest first, only plans the user may view; conditions bound as values
// and dates compared as dates within a year; the found keys carried page
// to page and each shown row checked again.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ReportSearch : public PlanTest {
 protected:
  // The leading digit of a report key is its plan: 11 and 12 belong to plan 1, 21 to plan 2, 31 to
  // plan 3 and 41 to plan 4. Plans 1, 2 and 3 form a chain and plan 4 stands beside it, so 41 must
  // stay out of a search from node 1.
  void SetUp() override {
    PlanTest::SetUp();
    plan(1, 0, "顶");
    plan(2, 1, "子");
    plan(3, 2, "孙");
    plan(4, 0, "旁");
    report(11, 1, 1, "clerk", "2026-01-01 00:00:00");
    report(12, 1, 1, "other", "2026-01-03 00:00:00");
    report(21, 2, 1, "other", "2026-01-02 00:00:00");
    report(31, 3, 1, "other", "2026-01-05 00:00:00");
    report(41, 4, 1, "other", "2026-01-05 00:00:00");
    signIn("clerk", {"CHKPMS1", "CHKPMS2", "CHKPMS3", "CHKPMS4"});
  }
  // Unlike an appended list, a field given here replaces the default of the same name, and only
  // unknown names are added. The default dates take in all five reports, the last of them on the
  // end day itself.
  Reply search(const std::string& node, const Fields& more = {}) {
    Fields f = {{"CatNumber", node}, {"ProName", ""}, {"ProContent", ""}, {"ProUserName", ""},
                {"StartDate", "2025-12-1"}, {"EndDate", "2026-1-5"}};
    for (const auto& [name, value] : more) {
      bool replaced = false;
      for (auto& [k, v] : f)
        if (k == name) v = value, replaced = true;
      if (!replaced) f.emplace_back(name, value);
    }
    return post("/workplan/OA_ProSearch.asp", f);
  }
  // The report titles in the order the rows show them.
  static std::vector<std::string> titles(const std::string& body) {
    std::vector<std::string> out;
    const std::string mark = "OA_ProDisplay.asp?ZQID=";
    // Collects the text between the display link and the next single quote, which is the report
    // key. The search restarts one character further on, or it would find the same link again.
    for (std::size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at + 1))
      out.push_back(body.substr(at + mark.size(), body.find('\'', at) - at - mark.size()));
    return out;
  }
  // Reads the key list that the result page hands on to the next page. It needs a page that holds
  // the AuthoredID field.
  static std::string carried(const std::string& body) {
    const std::string mark = "name=\"AuthoredID\" value=\"";
    const std::size_t at = body.find(mark) + mark.size();
    return body.substr(at, body.find('"', at) - at);
  }
};

TEST_F(ReportSearch, TheNodeAndItsSubtreeGroupedByPlanNewestFirst) {
  const Reply r = search("1");
  // Grouping comes before the date: 31 is the newest report but stands last because its plan is
  // the deepest, while 12 of January 3 precedes 11 of January 1 within plan 1.
  EXPECT_EQ(titles(r.body), (std::vector<std::string>{"12", "11", "21", "31"}));
  EXPECT_THAT(r.body, HasSubstr("当前计划：&nbsp;<a href='OA_ProjectList.asp?CatNumber=0'>所有计划</a>&nbsp;"));
  EXPECT_THAT(r.body, HasSubstr("value=\"报告\""));
  // Edit and delete links on the user's own report only.
  EXPECT_THAT(r.body, HasSubstr("OA_ProjectInfor.asp?AddOrEdit=edit&ZQID=11"));
  EXPECT_THAT(r.body, Not(HasSubstr("AddOrEdit=edit&ZQID=12")));
  EXPECT_THAT(r.body, HasSubstr("OA_ProjectDelAlert.asp?ZQID=11&&Subject="));
  // Node 0 stands for the whole tree, so report 41 joins in and makes five. There is no plan to
  // file a report under, so the button for a new one is missing.
  const Reply all = search("0");
  EXPECT_THAT(all.body, HasSubstr("当前计划：&nbsp;所有计划&nbsp;"));
  EXPECT_THAT(all.body, Not(HasSubstr("value=\"报告\"")));
  EXPECT_EQ(titles(all.body).size(), 5u);
}

TEST_F(ReportSearch, PlansTheUserMayNotViewGiveNoRowsEvenToTheAuthor) {
  signIn("clerk", {"CHKPMS2"});
  // Clerk wrote report 11 but lacks the right of plan 1; being the author does not help. The
  // search still goes down through plan 1 to reach 21 in plan 2.
  EXPECT_EQ(titles(search("1").body), (std::vector<std::string>{"21"}));
  // A forged key list is checked row by row.
  const Reply r = post("/workplan/OA_ProSearch.asp", {{"CatNumber", "1"}, {"AuthoredID", "11*21*x*-3*999"}});
  EXPECT_EQ(titles(r.body), (std::vector<std::string>{"21"}));
}

TEST_F(ReportSearch, ConditionsAreValuesAndDatesAreDays) {
  exec("UPDATE OA_WorkPlan_Report SET ProSubject = '100%完成' WHERE ZQID = 21");
  // As a wildcard, % would match every title; as a plain character it is found only in 100%完成.
  EXPECT_EQ(titles(search("1", {{"ProName", "%"}}).body), (std::vector<std::string>{"21"}));
  EXPECT_EQ(titles(search("1", {{"ProName", "' OR '1'='1"}}).body), std::vector<std::string>{});
  EXPECT_EQ(titles(search("1", {{"ProUserName", "clerk"}}).body), (std::vector<std::string>{"11"}));
  // The two dates are written differently on purpose. Compared as text, 2026-1-2 would sort after
  // 2026-01-03 and nothing would be found; as dates they span two days, both included, and give 12
  // and 21.
  EXPECT_EQ(titles(search("1", {{"StartDate", "2026-1-2"}, {"EndDate", "2026-01-03"}}).body),
            (std::vector<std::string>{"12", "21"}));
  EXPECT_THAT(search("1", {{"StartDate", "someday"}}).body, HasSubstr("Routine : PQWoroaprosearch.I_init"));
}

TEST_F(ReportSearch, ASearchCoversAYearAtMost) {
  report(13, 1, 1, "other", "2024-06-01 00:00:00");
  // Report 13 of June 2024 lies between the posted dates, yet the range is cut to a year and
  // misses it. Empty dates do not lift the limit either, while a range within 2024 does find it.
  EXPECT_THAT(titles(search("1", {{"StartDate", "2000-1-1"}}).body), Not(::testing::Contains("13")));
  EXPECT_THAT(titles(search("1", {{"StartDate", ""}, {"EndDate", ""}}).body), Not(::testing::Contains("13")));
  EXPECT_THAT(titles(search("1", {{"StartDate", "2024-1-1"}, {"EndDate", "2024-12-31"}}).body), ::testing::Contains("13"));
}

TEST_F(ReportSearch, PagesOfTheCarriedKeys) {
  // Sixteen new reports and report 41 from SetUp make the 17, so the second page holds the
  // remaining 8.
  for (int k = 100; k < 116; ++k) report(k, 4, 1, "other", "2026-01-04 00:00:00");
  const Reply first = search("4");  // 17 reports, 9 a page
  EXPECT_THAT(first.body, HasSubstr("第 1 / 2 页"));
  const std::string list = carried(first.body);
  // The next page is asked for with the carried keys alone, without the search conditions.
  const Reply second = post("/workplan/OA_ProSearch.asp", {{"CatNumber", "4"}, {"AuthoredID", list}, {"start", "2"}});
  EXPECT_THAT(second.body, HasSubstr("第 2 / 2 页"));
  EXPECT_EQ(titles(second.body).size(), 8u);
  // A page number beyond the end shows the last page instead of an empty one.
  const Reply beyond = post("/workplan/OA_ProSearch.asp", {{"CatNumber", "4"}, {"AuthoredID", list}, {"start", "40000"}});
  EXPECT_THAT(beyond.body, HasSubstr("第 2 / 2 页"));
  // A stored page size of 0 works as one row a page, so 17 reports give 17 pages.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('clerk', 0)");
  EXPECT_THAT(search("4").body, HasSubstr("第 1 / 17 页"));
  // A node that is no number gives a page without the info field, unlike a valid node without
  // matches, which says 没有记录.
  EXPECT_THAT(search("nothing").body, Not(HasSubstr("name=\"info\"")));
  const Reply none = search("4", {{"ProName", "不存在"}});
  EXPECT_THAT(none.body, HasSubstr("没有记录"));
}

}  // namespace
}  // namespace lumora::testkit

namespace lumora::testkit {
namespace {

// The publisher picker of the condition dialog: the whole department tree,
// the "no publisher" entry first, listed staff only, values escaped.
class ReportDialogs : public PlanTest {};

TEST_F(ReportDialogs, ThePublisherPickerListsTheTreeAndTheListedStaff) {
  // 乙 is inserted first but has the higher OrderNumber, so it must follow 甲. The child 甲一 comes
  // directly after its parent, marked with |--.
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
       " (10, '乙', 0, 2), (11, '甲', 0, 1), (12, '甲一', 11, 1)");
  // Both users sit in department 12 and differ in the third argument: the one with 1 is listed and
  // the one with 3 is not. The name of the first holds a quote and a closing script tag, which
  // unescaped would end the page's script early.
  addUser("north", "pw", "1", "", 12, "北\"</script>");
  addUser("gone", "pw", "3", "", 12, "离职");
  signIn("clerk");
  const Reply r = get("/workplan/PeopleSelect.asp");
  EXPECT_THAT(r.body, HasSubstr("<title>选择员工</title>"));
  EXPECT_THAT(r.body, HasSubstr("----所有部门----</option><option value=\"11\">甲</option><OPTION value=12>|--甲一</OPTION>"
                                "<option value=\"10\">乙</option></select>"));
  // An entry's value joins account and department as north#12; 0#0 is the entry for no publisher.
  EXPECT_THAT(r.body, HasSubstr("\"north#12\""));
  EXPECT_THAT(r.body, Not(HasSubstr("gone#")));
  EXPECT_THAT(r.body, Not(HasSubstr("北\"</script>")));
  EXPECT_THAT(r.body, HasSubstr("addEntry(\"0#0\", \"不设置发布者\")"));
}

// There is no sign-in here, so the dialog has to open without a user. Both dates start on the day
// of the fixture's clock, written without leading zeros.
TEST_F(ReportDialogs, TheConditionDialogStartsOnTodayWithoutALogin) {
  const Reply r = get("/workplan/OA_DoSearchcondition.asp");
  EXPECT_THAT(r.body, HasSubstr("<title>查询条件</title>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"startDate\" class=\"txtinput\" style=\"width:80px\" value=\"2026-1-5\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"endDate\" class=\"txtinput\" style=\"width:80px\" value=\"2026-1-5\""));
  EXPECT_THAT(r.body, HasSubstr("openWin('PeopleSelect.asp')"));
}

}  // namespace
}  // namespace lumora::testkit
