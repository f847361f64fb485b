// The dispatch desk: the action only on a listed application and a real
// vehicle, with its notice in the same transaction; the list of approved
// applications still in use, ordered and searched by the date keys, paged
// in the database with the wizard's criteria kept.
#include <gmock/gmock.h>

#include <map>

#include "runtime/calendar/apply_times.h"
#include "testkit/cases.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;
using testkit::occurrences;
using lumora::testkit::PrintTo;

const std::string kDesk = "/car/Car_DisPatch.asp";
const std::string kRefused = "该申请不在调度列表中或车辆不存在，操作未执行！";

// The desk as seen by disp, who holds CHKCAR03. The applicant alice is active and dora has left.
// The tests count on a fixed clock at 2026-1-5 8:03:09, so that day is today for all the dates
// below.
class Dispatch : public testkit::VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    addUser("alice", "pw", "1", "", 2, "李爱丽");
    addUser("dora", "pw", "3", "", 2, "离职者");
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (2, '行政部', 0, 1)");
    signIn("disp", {"CHKCAR03"});
  }
  // An application with its typed times and their keys, as the record
  // entry writes them.
  long long application(const std::string& user, int stag, const std::string& start, const std::string& end,
                        const Value& car = Value(0), const std::string& reason = "出差") {
    exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, SDate, EDate, ApplyReason, RouteLine, CarID) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {user, stag, start, end, reason, "公司—机场", car});
    // The desk filters and orders by keys derived from the typed times, so they have to be rebuilt
    // after the insert and before a page is asked for.
    runtime::rebuildApplyTimeKeys(db());
    return db().lastInsertId("OA_Car_Apply").toInt64();
  }
  // Returned as a Value and not as a number, so that a test can compare the text form too.
  Value carOf(long long app) { return scalar("SELECT CarID FROM OA_Car_Apply WHERE OAID = ?", {app}); }
  long long mails() { return scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64(); }
  Reply act(const std::string& code, const std::string& apply, const Fields& more = {}) {
    Fields f = {{"DisPatchCodeNumber", code}, {"ApplyID", apply}};
    f.insert(f.end(), more.begin(), more.end());
    return post(kDesk, f, {{"action", "dosearch"}});
  }
};

// Four applications around the limits of the list. The listed one and dora's are approved, which
// is stage 9998, and end today or later. The others each miss one condition: node3_ is still at
// stage 3, and ended_ finished at 23:59 yesterday, a minute before today began.
class DispatchActions : public Dispatch {
 protected:
  void SetUp() override {
    Dispatch::SetUp();
    car5_ = car("京A·00005", "五号车");
    car7_ = car("京A·00007", "七号车");
    listed_ = application("alice", 9998, "2026-1-5 8:00", "2026-1-5 18:00");
    node3_ = application("alice", 3, "2026-1-6 8:00", "2026-1-6 18:00");
    ended_ = application("alice", 9998, "2026-1-4 8:00", "2026-1-4 23:59");
    departed_ = application("dora", 9998, "2026-1-7 8:00", "2026-1-7 18:00");
  }
  long long car5_ = 0, car7_ = 0, listed_ = 0, node3_ = 0, ended_ = 0, departed_ = 0;
};

struct ActionCase {
  std::string name, code, apply;  // "car5", "listed", ... stand for the fixture's keys
  std::string carAfter;           // "car5", "0", or "" for unchanged
  std::string notice;             // "dispatch", "withdraw" or ""
  std::string page;               // "list", "refused" or "no applicant"
};
class DispatchActionCases : public DispatchActions, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(DispatchActionCases, ActsOnlyOnAListedApplicationAndARealVehicle) {
  const ActionCase& c = GetParam();
  const std::map<std::string, long long> keys = {{"car5", car5_}, {"listed", listed_}, {"node3", node3_},
                                                 {"ended", ended_}, {"departed", departed_}, {"missing", 99999}};
  // Text that is no name in the map passes through unchanged, so "0", "99", "x" and "abc" reach
  // the page as written in the case.
  auto resolve = [&](const std::string& v) { return keys.count(v) ? std::to_string(keys.at(v)) : v; };
  // The application whose vehicle is watched: the one acted on, or the
  // listed one when the key names none.
  const long long target = keys.count(c.apply) && c.apply != "missing" ? keys.at(c.apply) : listed_;
  // Starting from car 7 keeps the outcomes apart: car 5 means dispatched, 0 means withdrawn and
  // car 7 means untouched. Starting from 0 would hide a withdrawal.
  exec("UPDATE OA_Car_Apply SET CarID = ? WHERE OAID = ?", {car7_, target});
  const Reply r = act(resolve(c.code), resolve(c.apply));

  const std::string expectedCar = c.carAfter.empty() ? std::to_string(car7_) : resolve(c.carAfter);
  EXPECT_EQ(carOf(target).toText(), expectedCar);
  // This page ends at the message, without the list and without closing its form.
  if (c.page == "no applicant") {
    EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"ApplyID\" value=\"\">\n对不起，申请人信息为空"));
    EXPECT_THAT(r.body, Not(HasSubstr("</form>")));
  } else {
    EXPECT_THAT(r.body, HasSubstr("用车调度信息"));
    EXPECT_EQ(r.body.find(kRefused) != std::string::npos, c.page == "refused");
    EXPECT_THAT(r.body, HasSubstr("</form>\n</body></html>"));
  }
  // Refusals, a plain listing and a departed applicant must leave the mail table empty, and there
  // is no message to inspect.
  if (c.notice.empty()) {
    EXPECT_EQ(mails(), 0);
    return;
  }
  const db::Recordset m = query("SELECT EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus, ImpDegree, EmailDate FROM ZQ_Email");
  ASSERT_EQ(m.recordCount(), 1);
  const std::string link = "<a href='Usr_searchcust.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR'>查看【车辆申请】列表</a>";
  if (c.notice == "dispatch") {
    EXPECT_EQ(m["EmailSubject"].toText(), "<font color=green>系统信息--</font>【车辆申请】派车通知！");
    EXPECT_EQ(m["EmailContent"].toText(), "已经给您派车，请" + link);
  } else {
    EXPECT_EQ(m["EmailSubject"].toText(), "<font color=red>系统信息--</font>【车辆申请】取消派车通知！");
    EXPECT_EQ(m["EmailContent"].toText(), "您好，调度给您的车已经收回，请" + link);
  }
  EXPECT_EQ(m["EmailTo"].toText(), "*alice-0-0-0*");
  EXPECT_EQ(m["EmailFrom"].toText(), "disp");
  EXPECT_EQ(m["EmailStatus"].toText(), "1");
  EXPECT_EQ(m["ImpDegree"].toText(), "C");
  // The time comes from the same fixed clock that decides which applications have ended.
  EXPECT_EQ(m["EmailDate"].toDate(), (Date{2026, 1, 5, 8, 3, 9}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_EmailRecipient WHERE Account = 'alice'").toInt64(), 1);
}

// The code says what to do: a vehicle's key dispatches, 0 withdraws and an empty code only shows
// the list. Keys that are no number, a vehicle that does not exist and an application outside the
// list are refused. An application key that is a number but names no row, 99999, ends in the page
// without an applicant instead. For dora the vehicle is still assigned; only the notice is left
// out.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, DispatchActionCases,
    ::testing::Values(ActionCase{"DispatchToAListedApplication", "car5", "listed", "car5", "dispatch", "list"},
                      ActionCase{"Withdrawal", "0", "listed", "0", "withdraw", "list"},
                      ActionCase{"ApplicationKeyThatIsNoNumber", "car5", "abc", "", "", "refused"},
                      ActionCase{"NoActionAskedFor", "", "listed", "", "", "list"},
                      ActionCase{"ApplicationThatDoesNotExist", "car5", "missing", "", "", "no applicant"},
                      ActionCase{"VehicleThatDoesNotExist", "99", "listed", "", "", "refused"},
                      ActionCase{"VehicleKeyThatIsNoNumber", "x", "listed", "", "", "refused"},
                      ActionCase{"ApplicationStillInApproval", "car5", "node3", "", "", "refused"},
                      ActionCase{"ApplicationEndedYesterday", "car5", "ended", "", "", "refused"},
                      ActionCase{"DepartedApplicantGetsNoNotice", "car5", "departed", "car5", "", "list"}),
    [](const auto& info) { return info.param.name; });

// The vehicle is already 0 here, so the notice follows from the request and not from a change of
// the value.
TEST_F(DispatchActions, AWithdrawalWithoutAVehicleStillNotifies) {
  act("0", std::to_string(listed_));
  EXPECT_EQ(carOf(listed_).toInt64(), 0);
  EXPECT_EQ(mails(), 1);
}

// The vehicle and the notice share one transaction, so when the insert into ZQ_Email fails the
// assignment is undone with it and CarID stays 0.
TEST_F(DispatchActions, AFailingNoticeLeavesTheVehicleAsItWas) {
  failOn("ZQ_Email", "INSERT");
  const Reply r = act(std::to_string(car5_), std::to_string(listed_));
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQCarcardispatch.I_init"));
  EXPECT_EQ(carOf(listed_).toInt64(), 0);
}

TEST_F(DispatchActions, WithoutTheRightNothingIsWrittenOrChanged) {
  signIn("clerk");
  // A known value set beforehand shows that the page leaves the key alone when the right is
  // lacking.
  session().set("CurrentURL", "before.asp");
  const Reply r = act(std::to_string(car5_), std::to_string(listed_));
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(carOf(listed_).toInt64(), 0);
  EXPECT_EQ(session().get("CurrentURL").toText(), "before.asp");
}

// One key in three forms: encoded for the attribute, percent-encoded in the session's address,
// where a bare & would start a new parameter, and as typed in CurrentSearchCust.
TEST_F(Dispatch, TheWizardShowsWithoutTheActionAndTheSessionKeysCarryTheTableKey) {
  const Reply w = get(kDesk, {{"CurrentUsrID", "a&b"}});
  EXPECT_THAT(w.body, HasSubstr("用车调度信息查询"));
  EXPECT_THAT(w.body, HasSubstr("<input type=\"radio\" name=\"cxfs\" id=\"cxfs\" value=\"模糊查询\" checked>"));
  EXPECT_THAT(w.body, HasSubstr("name=\"CurrentUsrID\" value=\"a&amp;b\""));
  // The wizard's title goes on with 查询 where the list's title ends, so the bracket after the
  // shorter text tells the two apart.
  EXPECT_THAT(w.body, Not(HasSubstr("用车调度信息<")));
  EXPECT_EQ(session().get("CurrentURL").toText(), "Car_Dispatch.asp?action=dosearch&CurrentUsrID=a%26b");
  EXPECT_EQ(session().get("CurrentSearchCust").toText(), "a&b");
  get(kDesk, {{"action", "dosearch"}});
  // With no application to list, the address keeps the key from the request, here empty. Once
  // there is one, it changes to the fixed key -1 and type CAR.
  EXPECT_EQ(session().get("CurrentURL").toText(), "Car_Dispatch.asp?action=dosearch&CurrentUsrID=");
  application("alice", 9998, "2026-1-5 8:00", "2026-1-5 18:00");
  get(kDesk, {{"action", "dosearch"}});
  EXPECT_EQ(session().get("CurrentURL").toText(), "car/Car_DisPatch.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR");
}

// An end at 0:00 today still counts and one at 23:59 yesterday does not. A start without a time
// counts as midnight, so 2026-1-5 comes before 2026-1-5 9:00. Sorted as text, 2026-1-10 would come
// ahead of 2026-1-5.
TEST_F(Dispatch, ListsApprovedApplicationsWhoseUseEndsTodayOrLaterInStartOrder) {
  const long long yesterday = application("alice", 9998, "2026-1-4 8:00", "2026-1-4 23:59");
  const long long midnight = application("alice", 9998, "2026-1-4 8:00", "2026-1-5 0:00");
  const long long evening = application("alice", 9998, "2026-1-5 9:00", "2026-1-5 18:00");
  const long long tenth = application("alice", 9998, "2026-1-10", "2026-1-10 18:00");
  const long long fifth = application("alice", 9998, "2026-1-5", "2026-1-12");
  const long long pending = application("alice", 1, "2026-1-5", "2026-1-12");
  const std::string body = get(kDesk, {{"action", "dosearch"}}).body;
  // The bracket after the number closes the key, so looking for 1 does not stop at 12.
  auto at = [&](long long k) { return body.find(">SQ:" + std::to_string(k) + "<"); };
  EXPECT_EQ(at(yesterday), std::string::npos);
  EXPECT_EQ(at(pending), std::string::npos);
  ASSERT_NE(at(midnight), std::string::npos);
  // By the start's key: 1-4 8:00, 1-5 0:00, 1-5 9:00, then 1-10 (not the text's order).
  EXPECT_LT(at(midnight), at(fifth));
  EXPECT_LT(at(fifth), at(evening));
  EXPECT_LT(at(evening), at(tenth));
  // This cell proves that the last row is there: a missing one gives npos, the largest offset,
  // which would pass the comparison above.
  EXPECT_THAT(body, HasSubstr("<td nowrap>&nbsp;2026-1-10</td>"));
  EXPECT_THAT(body, HasSubstr("<td nowrap>&nbsp;李爱丽</td><td nowrap>&nbsp;行政部</td>"));
}

// The times stand in the default text form of a date and time, whatever
// form they were typed in.
TEST_F(Dispatch, TimesAreShownInTheDefaultForm) {
  // The hour loses its leading zero and a time of midnight is dropped. In the next row slashes
  // become hyphens and missing seconds are shown as 00.
  application("alice", 9998, "2026-12-29 05:06:18", "2026-12-30 00:00:00");
  application("alice", 9998, "2026/12/31 7:05", "2027-1-1 18:00");
  const std::string body = get(kDesk, {{"action", "dosearch"}}).body;
  for (const char* shown : {"2026-12-29 5:06:18", "2026-12-30", "2026-12-31 7:05:00", "2027-1-1 18:00:00"})
    EXPECT_THAT(body, HasSubstr(std::string("<td nowrap>&nbsp;") + shown + "</td>")) << shown;
}

// A start that reads as no date has no key to order by: the desk neither
// lists nor changes such an application, as the pending count skips it.
TEST_F(Dispatch, AnApplicationWhoseStartIsNoDateIsNeitherListedNorActedOn) {
  // The stage and the end would both admit this application, so only its unreadable start keeps it
  // out.
  const long long odd = application("alice", 9998, "下周一", "2026-1-6 18:00");
  const long long plain = application("alice", 9998, "2026-1-6 8:00", "2026-1-6 18:00");
  const std::string body = get(kDesk, {{"action", "dosearch"}}).body;
  EXPECT_THAT(body, Not(HasSubstr(">SQ:" + std::to_string(odd) + "<")));
  EXPECT_THAT(body, HasSubstr(">SQ:" + std::to_string(plain) + "<"));
  const Reply r = act("0", std::to_string(odd));
  EXPECT_THAT(r.body, HasSubstr(kRefused));
  EXPECT_EQ(mails(), 0);
}

TEST_F(Dispatch, ThePlateCellNamesOnlyAVehicleThatExists) {
  const long long seven = car("京A·00007");
  const long long gone = car("GONE");
  // Removing the vehicle afterwards leaves an application whose key once named a real one.
  exec("DELETE FROM OA_Car WHERE OAID = ?", {gone});
  const long long none = application("alice", 9998, "2026-1-6", "2026-1-6 9:00", Value(0));
  const long long null = application("alice", 9998, "2026-1-7", "2026-1-7 9:00", Value::null());
  const long long deleted = application("alice", 9998, "2026-1-8", "2026-1-8 9:00", Value(gone));
  const long long served = application("alice", 9998, "2026-1-9", "2026-1-9 9:00", Value(seven));
  const std::string body = get(kDesk, {{"action", "dosearch"}}).body;
  EXPECT_EQ(occurrences(body, "<font color=\"red\">待调度</font>"), 3u);
  EXPECT_THAT(body, HasSubstr("onclick=\"Javascript:OpenDocDetail('car_Display.asp?OAID=" + std::to_string(seven) +
                              "')\">京A·00007</a>"));
  // The row's actions are offered whether or not a vehicle is assigned.
  for (const long long k : {none, null, deleted, served}) {
    const std::string key = std::to_string(k);
    EXPECT_THAT(body, HasSubstr("onclick=\"javascript:openWin('Car_ListShortMain.asp','" + key + "'); \""));
    EXPECT_THAT(body, HasSubstr("onclick=\"javascript:DisUser('" + key + "');\""));
    EXPECT_THAT(body, HasSubstr("onclick=\"isDelete('../Usr_RowDelete.asp?id=" + key + "&amp;CurrentUsrID=-1&amp;TableType=CAR')\""));
    EXPECT_THAT(body, HasSubstr("../Usr_InfoDetail.asp?id=" + key + "&amp;CurrentUsrID=-1&amp;TableType=CAR"));
  }
}

struct WizardCase {
  std::string name;
  Fields criteria;
  std::vector<std::string> shown;  // reasons of the listed applications
};
class DispatchWizard : public Dispatch, public ::testing::WithParamInterface<WizardCase> {
 protected:
  void SetUp() override {
    Dispatch::SetUp();
    const long long plate = car("沪B·100");
    // All four are approved and end after today, so only the criteria decide what is listed.
    application("alice", 9998, "2026-1-6 8:00", "2026-1-6 9:00", Value(plate), "会议");
    application("alice", 9998, "2026-1-7 8:00", "2026-1-7 9:00", Value(0), "会议接待");
    application("alice", 9998, "2026-1-8 8:00", "2026-1-8 9:00", Value(0), "100%满员");
    application("alice", 9998, "2026-1-9 8:00", "2026-1-9 9:00", Value(0), "");
  }
};

TEST_P(DispatchWizard, TheCriteriaNarrowTheList) {
  const WizardCase& c = GetParam();
  const Reply r = post(kDesk, c.criteria, {{"action", "dosearch"}});
  std::vector<std::string> shown;
  const db::Recordset all = query("SELECT OAID, ApplyReason FROM OA_Car_Apply ORDER BY OAID");
  // The reasons are gathered in key order, not in the order on the page, so the cases do not test
  // sorting.
  for (const auto& row : all)
    if (r.body.find(">SQ:" + row["OAID"].toText() + "<") != std::string::npos) shown.push_back(row["ApplyReason"].toText());
  EXPECT_EQ(shown, c.shown);
}

// Without a mode the reason is compared exactly, so 会议 does not find 会议接待. A reason of blanks is
// trimmed but still counts as a criterion: the fuzzy mode then matches every row and the exact
// mode only the empty reason. The start and end are searched as contained text in either mode, so
// 1-7 finds 2026-1-7 8:00. The plate must be whole but ignores case: 沪b·100 finds 沪B·100, while 沪B
// finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, DispatchWizard,
    ::testing::Values(
        WizardCase{"Nothing", {}, {"会议", "会议接待", "100%满员", ""}},
        WizardCase{"FuzzyReason", {{"cxfs", "模糊查询"}, {"ApplyReason", " 会议 "}}, {"会议", "会议接待"}},
        WizardCase{"ExactReason", {{"cxfs", "准确查询"}, {"ApplyReason", " 会议 "}}, {"会议"}},
        WizardCase{"NoModeIsExact", {{"ApplyReason", "会议"}}, {"会议"}},
        WizardCase{"FuzzyBlanksMatchEveryReason", {{"cxfs", "模糊查询"}, {"ApplyReason", "   "}}, {"会议", "会议接待", "100%满员", ""}},
        WizardCase{"ExactBlanksMatchTheEmptyReason", {{"cxfs", "准确查询"}, {"ApplyReason", "   "}}, {""}},
        WizardCase{"PercentMatchesItself", {{"cxfs", "模糊查询"}, {"ApplyReason", "%"}}, {"100%满员"}},
        WizardCase{"StartTextContains", {{"cxfs", "准确查询"}, {"SDate", "1-7"}}, {"会议接待"}},
        WizardCase{"EndTextContains", {{"EDate", "1-8 9"}}, {"100%满员"}},
        WizardCase{"Plate", {{"CodeNumber", "沪b·100"}}, {"会议"}},
        WizardCase{"PlateThatNamesNothing", {{"CodeNumber", "沪B"}}, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Dispatch, PagingAndTheListAfterAnActionKeepTheCriteria) {
  // Odd numbers get 会议 and even ones 培训, so six of the twelve match.
  for (int i = 0; i < 12; ++i) application("alice", 9998, "2026-1-6 8:00", "2026-1-6 9:00", Value(0), i % 2 ? "会议" : "培训");
  signIn("disp", {"CHKCAR03"});
  const Reply first = post(kDesk, {{"cxfs", "模糊查询"}, {"ApplyReason", "会议"}}, {{"action", "dosearch"}});
  EXPECT_THAT(first.body, HasSubstr("第 1 / 1 页"));
  EXPECT_THAT(first.body, HasSubstr("<input type=\"hidden\" name=\"ApplyReason\" value=\"会议\">"));
  EXPECT_THAT(first.body, HasSubstr("<input type=\"hidden\" name=\"cxfs\" value=\"模糊查询\">"));
  EXPECT_EQ(occurrences(first.body, ">SQ:"), 6u);
  // The lowest key belongs to the first application, whose reason is 培训. The action thus falls on
  // a row outside the search, and the list that follows still shows the six that match.
  const Reply again = post(kDesk, {{"cxfs", "模糊查询"}, {"ApplyReason", "会议"}, {"start", "1"}, {"DisPatchCodeNumber", "0"},
                                   {"ApplyID", scalar("SELECT MIN(OAID) FROM OA_Car_Apply").toText()}},
                           {{"action", "dosearch"}});
  EXPECT_EQ(occurrences(again.body, ">SQ:"), 6u);
}

struct PagingCase {
  std::string name;
  int applications, perPage;
  std::string start, position;
  int rows;
};
class DispatchPaging : public Dispatch, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(DispatchPaging, AlwaysAFullPageOfRows) {
  const PagingCase& c = GetParam();
  for (int i = 0; i < c.applications; ++i) application("alice", 9998, "2026-1-6 8:00", "2026-1-6 9:00");
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('disp', ?)", {c.perPage});
  Fields f;
  if (!c.start.empty()) f.emplace_back("start", c.start);
  const Reply r = post(kDesk, f, {{"action", "dosearch"}});
  EXPECT_THAT(r.body, HasSubstr(c.position));
  EXPECT_EQ(occurrences(r.body, ">SQ:"), static_cast<std::size_t>(c.rows));
  // This attribute stands on filler rows as well as on records, so its count is the page size even
  // when no record is found.
  EXPECT_EQ(occurrences(r.body, "onmouseout=\"this.style.backgroundColor='#ffffff'\""), static_cast<std::size_t>(c.perPage));
}

// Ten at nine to a page leave one record on the second page, and 18 fill exactly two pages without
// an empty third. With 15 to a page the second holds 3. A start past the end, 7 of 2, falls back
// to the last page, and one that is no number to the first.
INSTANTIATE_TEST_SUITE_P(Vehicles, DispatchPaging,
                         ::testing::Values(PagingCase{"None", 0, 9, "", "没有记录", 0},
                                           PagingCase{"NineOfNine", 9, 9, "", "第 1 / 1 页", 9},
                                           PagingCase{"TenSecondPage", 10, 9, "2", "第 2 / 2 页", 1},
                                           PagingCase{"EighteenTwoPages", 18, 9, "2", "第 2 / 2 页", 9},
                                           PagingCase{"BeyondTheEnd", 18, 9, "7", "第 2 / 2 页", 9},
                                           PagingCase{"FifteenRows", 18, 15, "2", "第 2 / 2 页", 3},
                                           PagingCase{"StartThatIsNoNumber", 10, 15, "x", "第 1 / 1 页", 10},
                                           PagingCase{"TenOfFifteen", 10, 15, "", "第 1 / 1 页", 10}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Dispatch, TheBarEchoesTheSearchFieldsEncodedAndOffersTheRefineLine) {
  const Reply plain = post(kDesk, {{"keyword", "\"<k>"}}, {{"action", "dosearch"}});
  EXPECT_THAT(plain.body, HasSubstr("name=\"keyword\" value=\"&quot;&lt;k&gt;\""));
  // The refine line appears only when ResultSearch is posted, as in the second request, where its
  // keyword comes back trimmed from " 7 " to "7".
  EXPECT_THAT(plain.body, Not(HasSubstr("pcORcz")));
  EXPECT_THAT(plain.body, HasSubstr("onclick=\"window.location.href='Car_Dispatch.asp'\""));
  const Reply refine = post(kDesk, {{"ResultSearch", "1"}, {"ReSearch", "del"}, {"pcORcz", " 7 "}}, {{"action", "dosearch"}});
  EXPECT_THAT(refine.body, HasSubstr("value=\"del\" checked><font color=\"red\">在结果中排除</font>"));
  EXPECT_THAT(refine.body, HasSubstr("name=\"pcORcz\" size=\"10\" value=\"7\""));
}

}  // namespace
}  // namespace lumora
