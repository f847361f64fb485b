// Save and delete pages answer with their success text only when the
// change happened: a record that has gone, another user's record or a key
// that is no number is refused in the module's own words, and nothing is
// changed.
#include <gmock/gmock.h>

#include "runtime/text/html.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using lumora::testkit::PrintTo;
using testkit::Fields;
using testkit::Rights;

class SuccessOnly : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber)"
         " VALUES (1, '总部', 0, 1), (3, '分公司', 0, 2)");
    addUser("apply1", "pw", "0", "", 1);
    addUser("apply3", "pw", "0", "", 3);
    addUser("sub1", "pw", "1", "", 1);
    addUser("far3", "pw", "1", "", 3);
    addUser("other", "pw", "1", "", 1);
    exec("INSERT INTO ZQ_LosePassword (ZQID, UserName, Remark, SourceFrom) VALUES (7, 'sub1', '', '1')");
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES (40, 1, '职员', ''),"
         " (41, 3, '分部职员', '')");
    exec("INSERT INTO ZQ_AddressList (ZQID, UserName, Name) VALUES (50, 'me', '甲'), (51, 'other', '乙')");
    exec("INSERT INTO ZQ_EmailModel (ZQID, UserName, Title) VALUES (60, 'me', 't'), (61, 'other', 't')");
    exec("INSERT INTO ZQ_Calendar (ZQID, UserName, Subject, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay,"
         " EHour, EMinute) VALUES (70, 'me', 's', 2026, 1, 5, 9, 0, 2026, 1, 5, 10, 0),"
         " (71, 'other', 's', 2026, 1, 5, 9, 0, 2026, 1, 5, 10, 0)");
    exec("INSERT INTO OD_WorkStag (ODID, StagName, OrderNumber) VALUES (80, '审核', 1)");
    exec("INSERT INTO OD_Manage (ODNumber, ODSubject, Author, CurrentStag) VALUES ('MINE', '通知', 'me', 0),"
         " ('THEIRS', '别的', 'other', 0)");
    exec("INSERT INTO OD_Sequence (ODID, ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES (90, 'MINE', 80, 'a', '0', '0', 1), (91, 'LOST', 80, 'a', '0', '0', 1)");
    exec("INSERT INTO OD_FileModel (ODID, ModelName, OrderNumber) VALUES (100, '发文', 1)");
    exec("INSERT INTO OD_FileModelDetail (ODID, ModelID, WorkStag, UserList, OrderNumber)"
         " VALUES (110, 100, 80, 'a', 1), (111, 999, 80, 'a', 1)");
    exec("INSERT INTO OA_ApplyType (OAID, TypeName) VALUES (1, '请假')");
    exec("INSERT INTO OA_CheckProSet (OAID, ApplyType, ProcessName, CurrentUsrID) VALUES (120, 1, '请假流程', 0)");
  }
};

struct Case {
  std::string name;
  Rights rights;
  std::string path;
  Fields query;
  std::string box, msg, url;  // the expected message box; an empty box: the page ends without a word
  std::string leftSql;        // rows that must be left afterwards
  long long left;
  bool post = false;
};

class SuccessOnlyCases : public SuccessOnly, public ::testing::WithParamInterface<Case> {};

TEST_P(SuccessOnlyCases, AnswersByWhatHappened) {
  const Case& c = GetParam();
  signIn("me", c.rights, 1);
  const testkit::Reply r = c.post ? post(c.path, c.query) : get(c.path, c.query);
  if (c.box.empty()) {
    EXPECT_FALSE(r.location);
    EXPECT_EQ(r.body, "");
  } else {
    EXPECT_EQ(r.location, c.box + "?msg=" + url::param(c.msg) + "&url=" + c.url);
  }
  EXPECT_EQ(scalar(c.leftSql).toInt64(), c.left);
  EXPECT_TRUE(r.logLines.empty());
}

const std::string kGoneApplicant = "对不起，您要删除的申请用户已经不存在。";
const std::string kGoneUser = "对不起，您要删除的用户已经不存在。";
const std::string kGoneRequest = "对不起，您要处理的忘记密码申请已经不存在。";
const std::string kGonePosition = "对不起，您要删除的职位已经不存在。";
const std::string kGoneCard = "对不起，您要删除的联系人信息已经不存在。";
const std::string kGoneTemplate = "对不起，您要删除的邮件模板已经不存在。";
const std::string kGoneEvent = "对不起，您要删除的事件已经不存在。";
const std::string kGonePoint = "对不起，您要删除的工作点已经不存在。";
const std::string kGoneFlowTemplate = "对不起，您要删除的流程模板已经不存在。";
const std::string kGoneDocument = "对不起，您要删除的公文已经不存在。";
const std::string kGoneProcess = "该审批流程已经不存在，可能已被删除！";
const std::string kBox = "MessageBoxURL.asp";
const std::string kPointsBack = url::param("OD_ManageSequenceDis.asp?ODNumber=MINE");
const std::string kChartBack = url::param("OD_ModelDis.asp?ODID=100&ModelName=" + url::param("发文"));

INSTANTIATE_TEST_SUITE_P(
    Pages, SuccessOnlyCases,
    ::testing::Values(
        Case{"ApplicationDeleted", {"CHKHRS01"}, "/PeopleRegisterDel.asp", {{"UserName", "apply1"}},
             kBox, "申请用户删除成功！", "peopleRegisterlist.asp",
             "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'apply1'", 0},
        Case{"ApplicationGone", {"CHKHRS01"}, "/PeopleRegisterDel.asp", {{"UserName", "ghost"}},
             kBox, kGoneApplicant, "peopleRegisterlist.asp", "SELECT COUNT(*) FROM ZQ_UserInfor", 6},
        Case{"ApplicationOfAnotherDepartment", {"CHKHRS02"}, "/PeopleRegisterDel.asp", {{"UserName", "apply3"}},
             "", "", "", "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'apply3'", 1},
        Case{"ApprovedAccountIsNoApplication", {"CHKHRS01"}, "/PeopleRegisterDel.asp", {{"UserName", "sub1"}},
             "", "", "", "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'sub1'", 1},
        Case{"UserDeleted", {"CHKHRS03"}, "/PeopleDel.asp", {{"UserName", "sub1"}}, kBox, "用户删除成功！", "",
             "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'sub1'", 0},
        Case{"UserGone", {"CHKHRS03"}, "/PeopleDel.asp", {{"UserName", "ghost"}}, kBox, kGoneUser, "",
             "SELECT COUNT(*) FROM ZQ_UserInfor", 6},
        Case{"UserOfAnotherDepartment", {"CHKHRS04"}, "/PeopleDel.asp", {{"UserName", "far3"}}, "", "", "",
             "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'far3'", 1},
        Case{"PasswordRequestHandled", {"CHKHRS01"}, "/PassWordDel.asp", {{"ZQID", "7"}}, kBox, "系统操作成功！",
             "PeopLosePasswordlist.asp", "SELECT COUNT(*) FROM ZQ_LosePassword", 0},
        Case{"PasswordRequestGone", {"CHKHRS01"}, "/PassWordDel.asp", {{"ZQID", "8"}}, kBox, kGoneRequest,
             "PeopLosePasswordlist.asp", "SELECT COUNT(*) FROM ZQ_LosePassword", 1},
        Case{"PasswordRequestNoNumber", {"CHKHRS01"}, "/PassWordDel.asp", {{"ZQID", "7 OR 1=1"}}, "", "", "",
             "SELECT COUNT(*) FROM ZQ_LosePassword", 1},
        Case{"PositionDeleted", {"CHKHRS01"}, "/ZQ_DutyPowerDel.asp", {{"ZQID", "40"}}, kBox, "删除操作成功完成！",
             "DepartMentlist.asp", "SELECT COUNT(*) FROM ZQ_DutyPower WHERE ZQID = 40", 0},
        Case{"PositionGone", {"CHKHRS01"}, "/ZQ_DutyPowerDel.asp", {{"ZQID", "49"}}, kBox, kGonePosition,
             "DepartMentlist.asp", "SELECT COUNT(*) FROM ZQ_DutyPower WHERE ZQID IN (40, 41)", 2},
        Case{"PositionOfAnotherDepartment", {"CHKHRS02"}, "/ZQ_DutyPowerDel.asp", {{"ZQID", "41"}}, "", "", "",
             "SELECT COUNT(*) FROM ZQ_DutyPower WHERE ZQID = 41", 1},
        Case{"CardDeleted", {}, "/AddressListDel.asp", {{"ZQID", "50"}}, kBox, "删除联系人信息成功！",
             "AddressListlist.asp", "SELECT COUNT(*) FROM ZQ_AddressList", 1},
        Case{"CardGone", {}, "/AddressListDel.asp", {{"ZQID", "59"}}, kBox, kGoneCard, "AddressListlist.asp",
             "SELECT COUNT(*) FROM ZQ_AddressList", 2},
        Case{"CardOfAnotherUser", {}, "/AddressListDel.asp", {{"ZQID", "51"}}, kBox, kGoneCard,
             "AddressListlist.asp", "SELECT COUNT(*) FROM ZQ_AddressList", 2},
        Case{"CardNoNumber", {}, "/AddressListDel.asp", {{"ZQID", "5x"}}, "", "", "",
             "SELECT COUNT(*) FROM ZQ_AddressList", 2},
        Case{"MailTemplateDeleted", {}, "/EmailModelDel.asp", {{"ZQID", "60"}}, kBox, "模板删除成功！",
             "EmailModellist.asp", "SELECT COUNT(*) FROM ZQ_EmailModel", 1},
        Case{"MailTemplateOfAnotherUser", {}, "/EmailModelDel.asp", {{"ZQID", "61"}}, kBox, kGoneTemplate,
             "EmailModellist.asp", "SELECT COUNT(*) FROM ZQ_EmailModel", 2},
        Case{"EventDeleted", {}, "/DelClendarBottom.asp", {{"ZQID", "70"}, {"source", "left"}}, "MessageboxURL.asp",
             "事件删除成功。", "CalendarBottom1.asp", "SELECT COUNT(*) FROM ZQ_Calendar", 1},
        Case{"EventOfAnotherUser", {}, "/DelClendarBottom.asp", {{"ZQID", "71"}, {"source", "left"}},
             "MessageboxURL.asp", kGoneEvent, "CalendarBottom1.asp", "SELECT COUNT(*) FROM ZQ_Calendar", 2},
        Case{"EventGone", {}, "/DelClendarBottom.asp", {{"ZQID", "79"}, {"source", "mid"}}, "MessageboxURL.asp",
             kGoneEvent, "CalendarBottom2.asp", "SELECT COUNT(*) FROM ZQ_Calendar", 2},
        Case{"EventNoNumber", {}, "/DelClendarBottom.asp", {{"ZQID", "x"}, {"source", "left"}}, "", "", "",
             "SELECT COUNT(*) FROM ZQ_Calendar", 2},
        Case{"WorkStageInUseStays", {"CHKODC03"}, "/OD_WorkStagDel.asp", {{"ODID", "80"}}, kBox,
             "该工作点正在被流程模板或公文流程使用，不能删除！", "OD_WorkStaglist.asp",
             "SELECT COUNT(*) FROM OD_WorkStag", 1},
        Case{"WorkStageGone", {"CHKODC03"}, "/OD_WorkStagDel.asp", {{"ODID", "89"}}, kBox, kGonePoint,
             "OD_WorkStaglist.asp", "SELECT COUNT(*) FROM OD_WorkStag", 1},
        Case{"WorkStageNoNumber", {"CHKODC03"}, "/OD_WorkStagDel.asp", {{"ODID", "8o"}}, "", "", "",
             "SELECT COUNT(*) FROM OD_WorkStag", 1},
        Case{"FlowPointDeleted", {"CHKODC01"}, "/OD_ManageSequenceDel.asp", {{"ODID", "90"}}, kBox, "删除工作点成功",
             kPointsBack, "SELECT COUNT(*) FROM OD_Sequence WHERE ODNumber = 'MINE'", 0},
        Case{"FlowPointGone", {"CHKODC01"}, "/OD_ManageSequenceDel.asp", {{"ODID", "99"}, {"ODNumber", "MINE"}},
             kBox, kGonePoint, kPointsBack, "SELECT COUNT(*) FROM OD_Sequence", 2},
        Case{"TemplatePointDeleted", {"CHKODC04"}, "/OD_ModelDel.asp", {{"ODID", "110"}}, "MessageBoxURl.asp",
             "删除工作点成功", kChartBack, "SELECT COUNT(*) FROM OD_FileModelDetail", 1},
        Case{"TemplatePointGone", {"CHKODC04"}, "/OD_ModelDel.asp", {{"ODID", "119"}, {"ModelID", "100"}},
             "MessageBoxURl.asp", kGonePoint, kChartBack, "SELECT COUNT(*) FROM OD_FileModelDetail", 2},
        Case{"FlowTemplateDeleted", {"CHKODC04"}, "/OD_FileModelDel.asp", {{"ODID", "100"}}, kBox,
             "流程模板删除成功！", "OD_FileModellist.asp", "SELECT COUNT(*) FROM OD_FileModelDetail", 1},
        Case{"FlowTemplateGoneLeavesOtherPoints", {"CHKODC04"}, "/OD_FileModelDel.asp", {{"ODID", "999"}}, kBox,
             kGoneFlowTemplate, "OD_FileModellist.asp", "SELECT COUNT(*) FROM OD_FileModelDetail", 2},
        Case{"DocumentDeleted", {}, "/OD_ManageDel.asp", {{"ODNumber", "MINE"}}, kBox, "删除公文成功！",
             "OD_Managelist.asp", "SELECT COUNT(*) FROM OD_Manage", 1},
        Case{"DocumentOfAnotherAuthor", {}, "/OD_ManageDel.asp", {{"ODNumber", "THEIRS"}}, kBox,
             "对不起，您只能删除自己的公文！", "OD_Managelist.asp", "SELECT COUNT(*) FROM OD_Manage", 2},
        Case{"DocumentGoneLeavesItsPoints", {}, "/OD_ManageDel.asp", {{"ODNumber", "LOST"}}, kBox, kGoneDocument,
             "OD_Managelist.asp", "SELECT COUNT(*) FROM OD_Sequence WHERE ODNumber = 'LOST'", 1},
        Case{"ProcessDeleted", {"CHKAPP03"}, "/sysadmin/OA_ChkProcessDel.asp", {{"OAID", "120"}},
             "../MessageBoxURL.asp", "审批流程删除成功！", "sysadmin/OA_ChkProSet.asp",
             "SELECT COUNT(*) FROM OA_CheckProSet", 0, true},
        Case{"ProcessGone", {"CHKAPP03"}, "/sysadmin/OA_ChkProcessDel.asp", {{"OAID", "129"}},
             "../MessageBoxURL.asp", kGoneProcess, "sysadmin/OA_ChkProSet.asp",
             "SELECT COUNT(*) FROM OA_CheckProSet", 1, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
