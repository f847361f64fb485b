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

// The form list walks its process sets in key order, each table newest
// first, and shows each row's own type, applicant, department and date.
TEST_F(ApprovalList, FormListOrderAndRowsAcrossTables) {
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName) VALUES (7, '财务部')");
  addUser("qian", "x", "1", "", 7, "钱二");
  exec("INSERT INTO OA_ApplyType (OAID, TypeName) VALUES (3, '请假'), (4, '报销')");
  exec("INSERT INTO Usr_Table (UsrID, Name, TableType) VALUES (5, '请假单', 'A'), (6, '报销单', 'A')");
  for (const char* t : {"OA_Lumora_5", "OA_Lumora_6"})
    db().createTable(t, {{"UsrID", db::ColumnType::Identity}, {"UserName", db::ColumnType::VarChar, 50},
                         {"WorkStag", db::ColumnType::Int}, {"ApplyDate", db::ColumnType::DateTime}});
  // Set 22 (table 5) comes after set 20 (table 6) by its key.
  exec("INSERT INTO OA_CheckProSet (OAID, ApplyType, ProcessName, CurrentUsrID) VALUES (22, 3, 'p', 5), (20, 4, 'q', 6)");
  node(22, 1, 2, 0, "*100*", "1", "0", "0");
  node(22, 2, 0, 0, "*200*", "1", "0", "0");
  node(20, 1, 0, 0, "*300*", "1", "0", "0");
  node(20, 3, 0, 0, "*300*100*", "1", "0", "0");
  exec("INSERT INTO OA_Lumora_5 (UsrID, UserName, WorkStag, ApplyDate) VALUES"
       " (1, 'zhou', 1, '2026-01-02 09:00:00'), (2, 'zhou', 2, NULL), (3, 'qian', 1, '2026-01-03 10:30:00'),"
       " (4, 'zhou', 0, NULL), (5, 'zhou', 9998, NULL), (6, 'qian', 1, NULL), (7, 'zhou', 9999, NULL)");
  exec("INSERT INTO OA_Lumora_6 (UsrID, UserName, WorkStag, ApplyDate) VALUES"
       " (1, 'qian', 3, '2026-01-04 11:00:00'), (2, 'zhou', 1, NULL), (3, 'gone', 3, '2026-01-01 08:00:00')");
  // Passed on at 5*6; only saved at 5*1; passed on at another node for 6*1.
  exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext) VALUES"
       " (5, 6, 1, 'wang', '1'), (5, 1, 1, 'wang', '0'), (6, 1, 1, 'wang', '1')");
  runtime::waiting::rebuild(db());
  as("wang", "CHKAPP02");
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('wang', 3)");
  const Reply first = post("/OA_Checklist.asp", {});
  EXPECT_THAT(first.body, HasSubstr(R"(name="ValueList" value="6*3#6*1#5*3#5*1")"));
  EXPECT_THAT(first.body, HasSubstr("第 1 / 2 页"));
  const std::string row = "<tr height=\"23\" bgcolor=\"#ffffff\"";
  std::vector<std::string> rows;
  for (std::size_t p = first.body.find(row); p != std::string::npos; p = first.body.find(row, p + 1))
    rows.push_back(first.body.substr(p, first.body.find("</tr>", p) - p));
  ASSERT_EQ(rows.size(), 3u);
  // An applicant without an account row shows an empty name and department.
  EXPECT_THAT(rows[0], HasSubstr("<td>报销</td><td><a href=\"PeopleInforDis.asp?UserName=gone\"></a></td><td></td>"
                                 "<td align=\"center\">2026-1-1 8:00:00</td>"));
  EXPECT_THAT(rows[0], HasSubstr("Usr_InfoDetail.asp?id=3&CurrentUsrID=6&TableType=A"));
  EXPECT_THAT(rows[1], HasSubstr("<td>报销</td><td><a href=\"PeopleInforDis.asp?UserName=qian\">钱二</a></td>"
                                 "<td>财务部</td><td align=\"center\">2026-1-4 11:00:00</td>"));
  EXPECT_THAT(rows[1], HasSubstr("OA_CheckMain.asp?CurrentUsrID=6&UsrID=1&TableType=A"));
  EXPECT_THAT(rows[2], HasSubstr("<td>请假</td><td><a href=\"PeopleInforDis.asp?UserName=qian\">钱二</a></td>"
                                 "<td>财务部</td><td align=\"center\">2026-1-3 10:30:00</td>"));
  EXPECT_THAT(rows[2], HasSubstr("OA_CheckMain.asp?CurrentUsrID=5&UsrID=3&TableType=A"));
  const Reply second = post("/OA_Checklist.asp", {{"start", "2"}});
  EXPECT_THAT(second.body, HasSubstr("第 2 / 2 页"));
  EXPECT_THAT(second.body, HasSubstr("<td>请假</td><td><a href=\"PeopleInforDis.asp?UserName=zhou\">"));
  EXPECT_THAT(second.body, HasSubstr("<td align=\"center\">2026-1-2 9:00:00</td>"));
  EXPECT_THAT(second.body, HasSubstr("OA_CheckMain.asp?CurrentUsrID=5&UsrID=1&TableType=A"));
  EXPECT_THAT(second.body, Not(HasSubstr("UsrID=3&TableType=A")));
  // A posted list keeps its own order across the tables.
  const Reply posted = post("/OA_Checklist.asp", {{"ValueList", "5*1#6*1#6*2#5*3"}});
  EXPECT_THAT(posted.body, HasSubstr(R"(name="ValueList" value="5*1#6*1#5*3")"));
  EXPECT_LT(posted.body.find("CurrentUsrID=5&UsrID=1&"), posted.body.find("CurrentUsrID=6&UsrID=1&"));
  EXPECT_LT(posted.body.find("CurrentUsrID=6&UsrID=1&"), posted.body.find("CurrentUsrID=5&UsrID=3&"));
}

}  // namespace
}  // namespace lumora::approval::testing
