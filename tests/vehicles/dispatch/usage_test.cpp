// The usage report: the period from the request or a month each way, the
// use records that overlap it strictly, their states, the vehicles paged
// and searched as the register is, and the condition dialog's defaults.
#include <gmock/gmock.h>

#include "runtime/calendar/apply_times.h"
#include "testkit/cases.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;

const std::string kUsage = "/car/Car_UseInfo.asp";

// Fixture with two vehicles, one applicant with a department, and a signed-in viewer holding
// CHKCAR02, the right the report needs. Tests add use records on top of these.
class Usage : public testkit::VehicleTest {
 protected:
  // The base set-up must run first, since the calls after it write to the database. Alice's
  // department 2 has to match the DepartMentID inserted below, or her rows would show no
  // department.
  void SetUp() override {
    VehicleTest::SetUp();
    addUser("alice", "pw", "1", "", 2, "李爱丽");
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (2, '行政部', 0, 1)");
    car_ = car("京A·1", "一号车");
    other_ = car("京A·2", "二号车");
    signIn("viewer", {"CHKCAR02"});
  }
  // Adds one application by alice; the reason doubles as the label the tests look for. A car of 0
  // stands for car_.
  void use(const std::string& reason, int stag, const std::string& start, const std::string& end, long long car = 0) {
    exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate, ApplyReason, CarID) VALUES ('alice', ?, ?, ?, ?, ?)",
         {stag, start, end, reason, car ? car : car_});
    // The insert writes only the SDate and EDate texts, so the time keys have to be rebuilt before
    // the report is asked for. The texts are unpadded and do not sort by time: "2026-1-10" comes
    // before "2026-1-9".
    runtime::rebuildApplyTimeKeys(db());
  }
  long long car_ = 0, other_ = 0;
};

// An empty start or end leaves that field out of the request. Both lists hold reasons of records
// made in UsagePeriods::SetUp.
struct PeriodCase {
  std::string name, start, end;
  std::string text;
  std::vector<std::string> shown, hidden;
};
class UsagePeriods : public Usage, public ::testing::WithParamInterface<PeriodCase> {
 protected:
  // The records sit on the edges of 2026-1-10 to 2026-1-20: one ends exactly at the start, one
  // begins exactly at the end, and one passes the start by a single minute. The 2020 and 2027
  // records show whether a side is open.
  void SetUp() override {
    Usage::SetUp();
    use("到起点为止", 9998, "2026-1-8 8:00", "2026-1-10 0:00");
    use("从终点开始", 9998, "2026-1-20 0:00", "2026-1-20 9:00");
    use("跨起点", 0, "2026-1-9 8:00", "2026-1-10 0:01");
    use("很晚才开始", 9998, "2027-6-1 8:00", "2027-6-1 9:00");
    use("很早就结束", 9998, "2020-6-1 8:00", "2020-6-1 9:00");
    use("被拒绝", 9999, "2026-1-11 8:00", "2026-1-11 9:00");
    use("上月", 9998, "2025-12-20 8:00", "2025-12-20 9:00");
  }
};

// A record belongs to the period when it ends after the period's start and starts before its end;
// touching an edge is not enough.
TEST_P(UsagePeriods, UseThatOverlapsThePeriodStrictly) {
  const PeriodCase& c = GetParam();
  Fields f;
  if (!c.start.empty()) f.emplace_back("SDate", c.start);
  if (!c.end.empty()) f.emplace_back("EDate", c.end);
  const Reply r = post(kUsage, f);
  EXPECT_THAT(r.body, HasSubstr(c.text));
  // The search text includes the cell's start and end, so a reason must fill its whole cell to
  // count.
  for (const auto& s : c.shown) EXPECT_THAT(r.body, HasSubstr("&nbsp;" + s + "</td>")) << s;
  for (const auto& h : c.hidden) EXPECT_THAT(r.body, Not(HasSubstr("&nbsp;" + h + "</td>"))) << h;
}

// With start 2026-1-10, a use ending at 0:00 that day is out and one ending at 0:01 is in. With
// end 2026-1-20, a use starting at 0:00 that day is out. A side not given is unbounded, so 2027
// shows for StartOnly and 2020 for EndOnly. With neither, the period runs a month each way from
// 2026-1-5.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, UsagePeriods,
    ::testing::Values(
        PeriodCase{"StartOnly", "2026-1-10", "", "自 <font color=green>2026-1-10</font> 开始的用车记录",
                   {"跨起点", "从终点开始", "很晚才开始"}, {"到起点为止", "很早就结束", "被拒绝"}},
        PeriodCase{"EndOnly", "", "2026-1-20", "截止到 <font color=green>2026-1-20</font> 的用车记录",
                   {"到起点为止", "跨起点", "很早就结束", "上月"}, {"从终点开始", "很晚才开始"}},
        PeriodCase{"Both", "2026-1-10", "2026-1-20",
                   "自 <font color=green>2026-1-10</font> 至 <font color=green>2026-1-20</font> 的用车记录",
                   {"跨起点"}, {"到起点为止", "从终点开始", "很晚才开始", "很早就结束", "上月"}},
        PeriodCase{"Neither", "", "", "自 <font color=green>2025-12-5</font> 至 <font color=green>2026-2-5</font> 的用车记录",
                   {"上月", "到起点为止", "跨起点", "从终点开始"}, {"很晚才开始", "很早就结束", "被拒绝"}}),
    [](const auto& info) { return info.param.name; });

// WorkStag decides the listing: 9998 shows as 审批同意, 3 and 0 are listed too, and 9999 is left out.
TEST_F(Usage, ARefusedApplicationIsNeverListedAndTheStatesShowTheirColours) {
  use("已同意", 9998, "2026-1-6 8:00", "2026-1-6 9:00");
  use("审批中", 3, "2026-1-7 8:00", "2026-1-7 9:00");
  use("未提交", 0, "2026-1-8 8:00", "2026-1-8 9:00");
  use("被拒绝", 9999, "2026-1-9 8:00", "2026-1-9 9:00");
  use("别的车", 9998, "2026-1-9 8:00", "2026-1-9 9:00", other_);
  const Reply r = get(kUsage);
  EXPECT_THAT(r.body, HasSubstr("<tr height=\"20\" bgcolor=\"#C2D4E9\"><td nowrap>&nbsp;李爱丽【alice】</td><td nowrap>&nbsp;行政部</td>"
                                "<td width=\"100%\">&nbsp;已同意</td><td nowrap>&nbsp;2026-1-6 8:00</td><td nowrap>&nbsp;2026-1-6 9:00</td>"
                                "<td nowrap>&nbsp;审批同意</td></tr>"));
  EXPECT_THAT(r.body, HasSubstr("<tr height=\"20\" bgcolor=\"LightGoldenrodYellow\"><td nowrap>&nbsp;李爱丽【alice】</td>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;审批中</td>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;未提交</td>"));
  EXPECT_THAT(r.body, Not(HasSubstr("被拒绝")));
  // Each vehicle's panel holds its own records, in key order.
  const std::string k = std::to_string(car_), o = std::to_string(other_);
  // Positions in the page stand in for structure: whatever lies before the second panel's id
  // belongs to the first vehicle.
  const std::size_t panel = r.body.find("id=\"Status" + k + "\""), next = r.body.find("id=\"Status" + o + "\"");
  ASSERT_NE(panel, std::string::npos);
  // npos is the largest size_t, so without this check a missing second panel would let the "less
  // than next" comparison pass.
  ASSERT_NE(next, std::string::npos);
  EXPECT_LT(r.body.find("已同意"), r.body.find("审批中"));
  EXPECT_LT(r.body.find("未提交"), next);
  EXPECT_GT(r.body.find("别的车"), next);
  // Panels start hidden. The link passes ChangeDis the same key that is in the panel's id, so the
  // two must stay in step.
  EXPECT_THAT(r.body, HasSubstr("<tr id=\"Status" + k + "\" name=\"Status" + k + "\" style=\"display: none\">"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"javascript:ChangeDis('" + k + "')\"><img id=\"img" + k + "\""));
}

// Key order, not the order of the ends that the period is searched by.
TEST_F(Usage, APanelListsItsRecordsInKeyOrderWhateverTheirEnds) {
  // The ends are the 20th, the 7th and the 10th in order of insertion. Sorted by end, the 7th
  // would come first and the first comparison below would fail.
  use("最晚结束", 9998, "2026-1-6 8:00", "2026-1-20 9:00");
  use("最早结束", 9998, "2026-1-6 8:00", "2026-1-7 9:00");
  use("居中结束", 3, "2026-1-6 8:00", "2026-1-10 9:00");
  const std::string body = get(kUsage).body;
  ASSERT_NE(body.find("最晚结束"), std::string::npos);
  EXPECT_LT(body.find("最晚结束"), body.find("最早结束"));
  EXPECT_LT(body.find("最早结束"), body.find("居中结束"));
}

// The applicant's name and department as the account is compared: in any
// letter case, and empty for an account without a user row.
TEST_F(Usage, TheApplicantIsNamedWhateverTheSpellingOfTheAccount) {
  // These rows bypass use() because they need other account names. "ALICE " differs from alice in
  // case and by a trailing blank, yet must find her name and department, while the account is
  // printed as stored. The row for nobody must stay listed with both left empty.
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate, ApplyReason, CarID) VALUES"
       " ('ALICE ', 3, '2026-1-6 8:00', '2026-1-6 9:00', '大写', ?), ('nobody', 3, '2026-1-6 8:00', '2026-1-6 9:00', '无人', ?)",
       {car_, car_});
  runtime::rebuildApplyTimeKeys(db());
  const Reply r = get(kUsage);
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>&nbsp;李爱丽【ALICE 】</td><td nowrap>&nbsp;行政部</td><td width=\"100%\">&nbsp;大写</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>&nbsp;【nobody】</td><td nowrap>&nbsp;</td><td width=\"100%\">&nbsp;无人</td>"));
  EXPECT_LT(r.body.find("大写"), r.body.find("无人"));
}

// A month from January 31 has no 31st to land on, so it stops at February 29 in 2024 and February
// 28 in 2023; a month back reaches December 31. The dialog differs from the report in starting at
// today rather than a month earlier.
TEST_F(Usage, TheDefaultPeriodClampsTheDay) {
  clock_.set(Date{2024, 1, 31, 10, 0, 0});
  EXPECT_THAT(get(kUsage).body, HasSubstr("自 <font color=green>2023-12-31</font> 至 <font color=green>2024-2-29</font> 的用车记录"));
  signIn("viewer");
  const Reply dialog = get("/car/car_UseCondition.asp");
  EXPECT_THAT(dialog.body, HasSubstr("name=\"SDate\" class=\"txtinput\" value=\"2024-1-31\">(YYYY-MM-DD)"));
  EXPECT_THAT(dialog.body, HasSubstr("name=\"EDate\" class=\"txtinput\" value=\"2024-2-29\">(YYYY-MM-DD)"));
  EXPECT_THAT(dialog.body, HasSubstr("alert(\"请输入正确的的起始时间\")"));
  clock_.set(Date{2023, 1, 31, 10, 0, 0});
  EXPECT_THAT(get("/car/car_UseCondition.asp").body, HasSubstr("name=\"EDate\" class=\"txtinput\" value=\"2023-2-28\""));
}

TEST_F(Usage, APeriodValueThatIsNoDateGivesTheReport) {
  // One value is no date at all; the other has the right form but names a day February lacks.
  // Either one replaces the whole list with the error report.
  for (const auto& [name, value] : {std::pair{"SDate", "abc"}, {"EDate", "2026-2-30"}}) {
    SCOPED_TRACE(name);
    const Reply r = post(kUsage, {{name, value}});
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQCarcaruseinfo.I_init"));
    EXPECT_THAT(r.body, Not(HasSubstr("用车状况")));
  }
  // A valid SDate does not save the request, and text after an otherwise good EDate makes it
  // invalid.
  const Reply shown = post(kUsage, {{"SDate", "2026-1-1"}, {"EDate", "2026-1-2 <b>"}});
  EXPECT_THAT(shown.body, HasSubstr(" Routine : PQCarcaruseinfo.I_init"));
}

// The clerk is signed in but lacks CHKCAR02. Only the report is withheld; the condition dialog
// still opens.
TEST_F(Usage, WithoutTheRightTheBodyIsEmpty) {
  signIn("clerk");
  EXPECT_EQ(get(kUsage).body, "");
  EXPECT_EQ(get("/car/car_UseCondition.asp").body.find("查询条件") != std::string::npos, true);
}

// The keyword's surrounding blanks are ignored, so " 京 " finds 京A·1. Ten vehicles named 班车 spread
// the dialog's result over two pages.
TEST_F(Usage, TheVehiclesAreSearchedAndPagedAsTheRegisterIs) {
  for (int i = 0; i < 10; ++i) car("沪" + std::to_string(i), "班车");
  const Reply keyword = post(kUsage, {{"kind", "CodeNumber"}, {"keyword", " 京 "}}, {{"action", "search"}});
  EXPECT_THAT(keyword.body, HasSubstr("京A·1"));
  EXPECT_THAT(keyword.body, Not(HasSubstr("沪0")));
  const Reply dialog = post(kUsage, {{"CarName", "班车"}, {"CodeNumber", ""}, {"CarType", ""}, {"SDate", ""}, {"EDate", ""}});
  EXPECT_THAT(dialog.body, HasSubstr("第 1 / 2 页"));
  EXPECT_THAT(dialog.body, HasSubstr("name=\"searchcondation\" value=\"CarName=%E7%8F%AD%E8%BD%A6\""));
  // The page turn carries the name only inside the encoded condition, so page 2 of 2 depends on
  // that being decoded and applied again.
  EXPECT_THAT(post(kUsage, {{"start", "2"}, {"ReSearch", "result"}, {"searchcondation", "CarName=%E7%8F%AD%E8%BD%A6"}},
                   {{"action", "search"}}).body,
              HasSubstr("第 2 / 2 页"));
  // An unknown action still draws the page bar but lists nothing. A CarType that is not a number
  // ends in the error report, as a bad date does.
  const Reply bar = get(kUsage, {{"action", "other"}});
  EXPECT_THAT(bar.body, Not(HasSubstr("用车状况")));
  EXPECT_THAT(bar.body, HasSubstr("没有记录"));
  EXPECT_THAT(post(kUsage, {{"CarType", "x"}}).body, HasSubstr(" Routine : PQCarcaruseinfo.I_init"));
}

}  // namespace
}  // namespace lumora
