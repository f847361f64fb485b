// The approvers' lists: who sees which pending application, the take-over
// of a posted list, paging, and the rows' links.
#include "tests/approval/approve/approve_fixture.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ApprovalList : public ApproveTest {
 protected:
  void SetUp() override {
    ApproveTest::SetUp();
    exec("INSERT INTO OA_Car_Apply (OAID, UserName, WorkStag, ApplyDate) VALUES"
         " (8, 'zhou', 2, '2026-01-04 10:00:00'), (9, 'zhou', 0, NULL),"
         " (10, 'zhou', 9998, NULL), (11, 'zhou', 9999, NULL), (12, 'zhou', 4, NULL)");
    exec("UPDATE ZQ_UserInfor SET TureName = '周<一>' WHERE UserName = 'zhou'");
    node(-2, 1, 0, 0, "*100*", "1", "0", "0");
    exec("INSERT INTO OA_MeetingRoom_Apply (OAID, UserName, WorkStag) VALUES (7, 'zhou', 1)");
  }
  Reply carList(const Fields& form = {}) { return post("/OA_ChecklistCar.asp", form, {{"TableType", "I"}}); }
};

TEST_F(ApprovalList, ListsWhatWaitsForTheUserAtItsNode) {
  as("li");  // decides at nodes 1 (car 7) and 2 (car 8); 4 is no node
  const Reply r = carList();
  EXPECT_THAT(r.body, HasSubstr("用车申请审批列表"));
  EXPECT_THAT(r.body, HasSubstr(R"(name="ValueList" value="-1*8#-1*7")"));
  EXPECT_THAT(r.body, HasSubstr("OA_CheckMain.asp?CurrentUsrID=-1&UsrID=8&TableType=CAR"));
  EXPECT_THAT(r.body, HasSubstr("Usr_InfoDetail.asp?id=7&CurrentUsrID=-1&TableType=CAR"));
  EXPECT_THAT(r.body, HasSubstr("周&lt;一&gt;"));
  EXPECT_LT(r.body.find("UsrID=8&"), r.body.find("UsrID=7&"));  // newest first
  as("chen");  // node 2 only
  EXPECT_THAT(carList().body, HasSubstr(R"(name="ValueList" value="-1*8")"));
}

TEST_F(ApprovalList, PassedOnLeavesTheListSavedOnlyStays) {
  as("li");
  decide("-1", 8, 2, "1", "0");
  EXPECT_THAT(carList().body, HasSubstr(R"(value="-1*8#-1*7")"));
  decide("-1", 8, 2, "1", "1");  // chen has not yet decided: it waits at 2
  EXPECT_EQ(stage(8), 2);
  EXPECT_THAT(carList().body, HasSubstr(R"(name="ValueList" value="-1*7")"));
  as("chen");
  EXPECT_THAT(carList().body, HasSubstr(R"(name="ValueList" value="-1*8")"));
}

TEST_F(ApprovalList, PostedListKeepsOnlyWhatStillWaits) {
  as("li");
  const Reply r = carList({{"ValueList", "-1*7#-2*7#-1*9#x*1#-1*8#-1*7#5*1"}});
  EXPECT_THAT(r.body, HasSubstr(R"(name="ValueList" value="-1*7#-1*8")"));
}

TEST_F(ApprovalList, PagesByThePersonalRowsPerPage) {
  as("li");
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('li', 1)");
  Reply r = carList({{"start", "2"}});
  EXPECT_THAT(r.body, HasSubstr("第 2 / 2 页"));
  EXPECT_THAT(r.body, HasSubstr("UsrID=7&"));
  EXPECT_THAT(r.body, Not(HasSubstr("UsrID=8&")));
  r = carList({{"start", "9"}});  // beyond the end: the last page
  EXPECT_THAT(r.body, HasSubstr("第 2 / 2 页"));
}

TEST_F(ApprovalList, EachListItsOwnKindAndRight) {
  as("li", "CHKHYS03");
  EXPECT_THAT(post("/OA_ChecklistMeeting.asp", {}).body, HasSubstr(R"(name="ValueList" value="-2*7")"));
  EXPECT_THAT(post("/OA_ChecklistMeeting.asp", {{"ValueList", "-1*7"}}).body, HasSubstr(R"(name="ValueList" value="")"));
  const Reply none = carList();
  EXPECT_THAT(none.body, Not(HasSubstr("<table")));
  signIn("nobody", {"CHKCAR05"});
  const Reply empty = carList();
  EXPECT_THAT(empty.body, HasSubstr("没有记录"));
  EXPECT_EQ(count(empty.body, "<td align=\"center\">&nbsp;&nbsp;</td>"), 9 * 6);
}

TEST_F(ApprovalList, FormListNamesTheTypeAndSkipsFormsWithoutOne) {
  exec("INSERT INTO OA_ApplyType (OAID, TypeName) VALUES (3, '请假')");
  exec("INSERT INTO Usr_Table (UsrID, Name, TableType) VALUES (5, '请假单', 'A'), (6, '旧', 'A')");
  db().createTable("OA_Lumora_5", {{"UsrID", db::ColumnType::Identity}, {"UserName", db::ColumnType::VarChar, 50},
                                   {"WorkStag", db::ColumnType::Int}, {"ApplyDate", db::ColumnType::DateTime}});
  exec("INSERT INTO OA_CheckProSet (OAID, ApplyType, ProcessName, CurrentUsrID) VALUES (20, 3, 'p', 5), (21, 99, 'q', 6)");
  node(20, 1, 0, 0, "*100*", "1", "0", "0");
  node(21, 1, 0, 0, "*100*", "1", "0", "0");
  exec("INSERT INTO OA_Lumora_5 (UserName, WorkStag) VALUES ('zhou', 1)");
  runtime::waiting::rebuild(db());
  as("wang", "CHKAPP02");
  const Reply r = post("/OA_Checklist.asp", {}, {{"TableType", "I"}});
  EXPECT_THAT(r.body, HasSubstr("办公审批列表"));
  EXPECT_THAT(r.body, HasSubstr(R"(name="ValueList" value="5*1")"));
  EXPECT_THAT(r.body, HasSubstr("<td>请假</td>"));
  EXPECT_THAT(r.body, HasSubstr("OA_CheckMain.asp?CurrentUsrID=5&UsrID=1&TableType=A"));
}

}  // namespace
}  // namespace lumora::approval::testing
