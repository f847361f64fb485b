// The work-point form, save and delete of a request's flow: the shifts of a
// new point, the refusals by the flow's state and by the record, the stored
// number kept on edit, the handler rows beside UserList, one transaction,
// the return address encoded whole; and the handler picker's people.
#include <gmock/gmock.h>

#include "tests/helpdesk/flow/flow_fixture.h"

namespace lumora {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;

constexpr const char* kSave = "/HelpDesk/QA_ManageSequenceDo.asp";

// The number is URL-encoded before it goes into the return address, because it is a value in that
// address's own query. The address as a whole is then handed to the message box.
std::string answer(std::string_view msg, std::string_view number) {
  return testkit::box("../MessageBoxURL.asp", msg, "HelpDesk/QA_ManageSequenceDis.asp?QANumber=" + urlEncode(number));
}

// Signs in the author with CHKODC01, the right the save asks for besides authorship; without it
// the same post gets an empty answer. The base set-up runs first, as it creates the requests the
// tests post to.
class WorkPoints : public testkit::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    signIn("author", {"CHKODC01"});
  }
  // An empty QAID makes the post a new point, and OrderNumber then names the order it goes after,
  // with 0 for the head of the flow.
  Fields add(const std::string& number, long long after, const std::string& users = "a") {
    return {{"QANumber", number}, {"QAID", ""}, {"OrderNumber", std::to_string(after)},
            {"WorkStag", std::to_string(handle)}, {"EmailTo", users}, {"IsInsert", "1"}, {"ContinueType", "0"}};
  }
  // A filled QAID makes the post an edit, and OrderNumber stays empty because an edit does not
  // move the point. The flags and the stage differ from those in add. QANumber must stay the first
  // field, as a test below replaces it by position.
  Fields edit(const std::string& number, long long key, const std::string& users = "b") {
    return {{"QANumber", number}, {"QAID", std::to_string(key)}, {"OrderNumber", ""},
            {"WorkStag", std::to_string(accept)}, {"EmailTo", users}, {"IsInsert", "0"}, {"ContinueType", "1"}};
  }
};

// Orders of a request's points before and after one insert. The new order is the one after the
// chosen point, so after 2 it is 3.
struct ShiftCase {
  std::string name;
  std::vector<long long> before;
  long long after;
  std::vector<long long> orders;  // afterwards, the new point's order marked by its place
  long long newOrder;
};
class ShiftCases : public WorkPoints, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftCases, NewPointGoesRightAfterAndTheLaterOnesMoveDown) {
  const ShiftCase& c = GetParam();
  exec("DELETE FROM QA_Sequence WHERE QANumber = 'BARE'");
  // The points already there are handled by c and the new one by a, so its place can be found by
  // its list. The orders alone would not show which point is new.
  for (long long o : c.before) point("BARE", o, "c", handle);
  EXPECT_EQ(post(kSave, add("BARE", c.after)).location, answer("新建工作点成功", "BARE"));
  EXPECT_THAT(ordersOf("BARE"), ElementsAreArray(c.orders));
  EXPECT_EQ(count("QA_Sequence", "QANumber = 'BARE' AND UserList = 'a' AND OrderNumber = ?", {c.newOrder}), 1);
  // Another request keeps its points as they were.
  EXPECT_THAT(ordersOf("R0"), ElementsAreArray({1, 2, 4}));
}

// IntoAGap shows that a gap is not used up: with 1, 2, 5 and an insert after 2, the new point
// takes 3 and the 5 still moves to 6.
INSTANTIATE_TEST_SUITE_P(FlowPage, ShiftCases,
                         ::testing::Values(ShiftCase{"AfterTheFirst", {1, 2, 3}, 1, {1, 2, 3, 4}, 2},
                                           ShiftCase{"AtTheHead", {1, 2, 3}, 0, {1, 2, 3, 4}, 1},
                                           ShiftCase{"AfterTheHighest", {1, 2, 3}, 3, {1, 2, 3, 4}, 4},
                                           ShiftCase{"IntoAGap", {1, 2, 5}, 2, {1, 2, 3, 6}, 3}),
                         [](const auto& info) { return info.param.name; });

// An edit is looked up by key and number together. With RUN's number, R0's point counts as not
// there, so a post can't carry a point over to another request.
TEST_F(WorkPoints, EditKeepsTheStoredNumberAndWritesTheHandlerRows) {
  // The post names another request; the point's own stays.
  Fields f = edit("RUN", r0[1], "a;c");
  EXPECT_EQ(post(kSave, f).location, answer("对不起，您要修改的工作点已经不存在。", "RUN"));
  f[0].second = "R0";
  EXPECT_EQ(post(kSave, f).location, answer("更新工作点成功", "R0"));
  const db::Recordset p = query("SELECT QANumber, UserList, IsInsert, ContinueType, WorkStag FROM QA_Sequence WHERE QAID = ?",
                                {r0[1]});
  EXPECT_EQ(p["QANumber"].toText(), "R0");
  // The form sends the accounts split by semicolons, while the stored list uses stars.
  // QA_PointHandler must hold the same accounts, one row for each.
  EXPECT_EQ(p["UserList"].toText(), "a*c");
  EXPECT_EQ(p["IsInsert"].toText(), "0");
  EXPECT_EQ(p["ContinueType"].toText(), "1");
  EXPECT_EQ(count("QA_PointHandler", "PointID = ?", {r0[1]}), 2);
  EXPECT_EQ(count("QA_PointHandler", "PointID = ? AND Account = 'b'", {r0[1]}), 0);
}

struct StateCase {
  std::string name;
  std::string number;
  int point;  // index into the request's points
  bool edit;  // else a new point after it
  std::string message;
};
class StateCases : public WorkPoints, public ::testing::WithParamInterface<StateCase> {};

// RUN stands at index 1, so points 0 and 1 are closed to edits. An insert after point 0 would slip
// a new point in ahead of the current one, where the flow would never reach it.
TEST_P(StateCases, PointsPastChangingAreRefused) {
  const StateCase& c = GetParam();
  const std::vector<long long>& keys = c.number == "RUN" ? run : end;
  const auto before = ordersOf(c.number);
  // An insert takes an order and not a key. RUN's orders are 1, 2, 3, so index 0 becomes order 1.
  const Reply r = post(kSave, c.edit ? edit(c.number, keys[c.point]) : add(c.number, c.point + 1));
  EXPECT_EQ(r.location, answer(c.message, c.number));
  EXPECT_EQ(ordersOf(c.number), before);
}

INSTANTIATE_TEST_SUITE_P(
    FlowPage, StateCases,
    ::testing::Values(StateCase{"EditADonePoint", "RUN", 0, true, "对不起，该工作点已经不能修改。"},
                      StateCase{"EditTheCurrentPoint", "RUN", 1, true, "对不起，该工作点已经不能修改。"},
                      StateCase{"InsertBeforeTheCurrent", "RUN", 0, false, "对不起，该工作点已经不能修改。"}),
    [](const auto& info) { return info.param.name; });

// An ended flow gets an empty answer and no message, even for an insert after its last point, and
// the form to edit that point is empty too.
TEST_F(WorkPoints, AnEndedFlowTakesNoChangeAndTheFormIsEmpty) {
  EXPECT_EQ(post(kSave, add("END", 2)).body, "");
  EXPECT_THAT(ordersOf("END"), ElementsAreArray({1, 2}));
  EXPECT_EQ(get("/HelpDesk/QA_ManageSequence.asp", {{"AddOrEdit", "edit"}, {"QAID", std::to_string(end[1])}}).body, "");
}

TEST_F(WorkPoints, LaterEditAndInsertAreAllowedAndTheFormShowsTheStoredValues) {
  // Inserting right after the current point is the earliest change a running flow takes. The old
  // third point moves to order 4 but keeps its key, so run[2] still opens its form.
  EXPECT_EQ(post(kSave, add("RUN", 2)).location, answer("新建工作点成功", "RUN"));
  EXPECT_THAT(ordersOf("RUN"), ElementsAreArray({1, 2, 3, 4}));
  const Reply form = get("/HelpDesk/QA_ManageSequence.asp",
                         {{"AddOrEdit", "edit"}, {"QAID", std::to_string(run[2])}, {"QANumber", "RUN"}});
  EXPECT_THAT(form.body, HasSubstr("修改工作点"));
  EXPECT_THAT(form.body, HasSubstr("QA_select.asp"));
}

// The refused insert of the handler rows comes after the later points were moved. The shift alone
// would leave R0 at 1, 3, 5, so the old orders prove that it was rolled back with the rest.
TEST_F(WorkPoints, AFailureAfterTheShiftLeavesNoGap) {
  refuseOn("QA_PointHandler", "INSERT");
  const Reply r = post(kSave, add("R0", 1));
  EXPECT_THAT(r.body, HasSubstr("PQHelqamanagesequ6.I_init"));
  EXPECT_THAT(ordersOf("R0"), ElementsAreArray({1, 2, 4}));
}

// A list in which no account is active is refused before anything is stored, since such a point
// would be idle from the start. The second half signs in the author without the right.
TEST_F(WorkPoints, NobodyToHandleIsRefusedAndTheRightIsNeeded) {
  EXPECT_EQ(post(kSave, add("R0", 1, "d;ghost")).location, "../MessageBoxReturn.asp?msg=" + urlEncode("请选择办理人员！"));
  newSession();
  signIn("author");
  EXPECT_EQ(post(kSave, add("R0", 1)).body, "");
  EXPECT_THAT(ordersOf("R0"), ElementsAreArray({1, 2, 4}));
}

// The number is changed in both tables, as it is what ties the points to their request. The
// characters &, # and + would cut or alter the return address if they were not encoded.
TEST_F(WorkPoints, DeleteOnlyOfAWaitingPointWithTheNumberEncoded) {
  exec("UPDATE QA_Manage SET QANumber = 'R&1#+' WHERE QANumber = 'RUN'");
  exec("UPDATE QA_Sequence SET QANumber = 'R&1#+' WHERE QANumber = 'RUN'");
  // The link sends the key alone, so the number in the answer has to be read from the stored
  // point. Once the point is gone, the answer carries an empty number.
  const auto del = [&](long long key) { return get("/HelpDesk/QA_ManageSequenceDel.asp", {{"QAID", std::to_string(key)}}); };
  EXPECT_EQ(del(run[1]).location, answer("对不起，该工作点已经不能删除。", "R&1#+"));
  EXPECT_EQ(del(run[2]).location, answer("删除工作点成功", "R&1#+"));
  EXPECT_EQ(count("QA_PointHandler", "PointID = ?", {run[2]}), 0);
  EXPECT_EQ(del(run[2]).location, answer("对不起，您要删除的工作点已经不存在。", ""));
  EXPECT_EQ(get("/HelpDesk/QA_ManageSequenceDel.asp").body, "");
}

// ---- The handler picker ---------------------------------------------------

TEST_F(WorkPoints, PickerOffersActiveHoldersOfTheRightOnceEach) {
  // Duties 5 and 6 hold the right itself. Duty 7 holds a longer code that begins the same way, so
  // the search has to compare up to the closing star.
  exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES"
       " (5, 3, 'h', 'CHKQAA04*'), (6, 3, 'g', 'CHKQAA04*'), (7, 3, 'n', 'CHKQAA041*')");
  // two holds the right through both duties and must still be listed once. The next account
  // carries a quote, a backslash and a closing script tag in its name, which would break out of
  // the script string if written as they are.
  addUser("two", "pw", "1", "5*3*,6*3*", 3, "两个");
  addUser("odd", "pw", "1", "5*3*", 3, "a\"b\\c</script>");
  addUser("other", "pw", "2", "5*3*", 3, "非系统");
  addUser("gone", "pw", "3", "5*3*", 3, "离职");
  addUser("longer", "pw", "1", "7*3*", 3, "长码");
  const Reply r = get("/HelpDesk/QA_select.asp");
  const auto occurrences = [&](const std::string& s) {
    int n = 0;
    for (auto p = r.body.find(s); p != std::string::npos; p = r.body.find(s, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences("\"two#3\", \"两个\")"), 1);
  EXPECT_THAT(r.body, Not(HasSubstr("非系统")));
  EXPECT_THAT(r.body, Not(HasSubstr("离职")));
  EXPECT_THAT(r.body, Not(HasSubstr("长码")));
  // An unencoded closing tag would end the script block in the middle of the list, whatever quotes
  // stand around it.
  EXPECT_THAT(r.body, Not(HasSubstr("c</script>")));
}

}  // namespace
}  // namespace lumora
