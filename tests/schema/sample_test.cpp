// The sample database: the organisation loads into a new database, holds
// together (every key it names exists), its accounts sign in with the sample
// password, and the pages run on it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "platform/http/server_objects.h"
#include "platform/value/vb.h"
#include "runtime/setup/install.h"
#include "runtime/access/password.h"
#include "testkit/calendar_shares.h"
#include "testkit/mail_rows.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

const std::string kPassword = "Muster-2026";

class Sample : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    runtime::loadSampleData(db(), kPassword);
  }
  long long count(const std::string& sql) { return scalar(sql).toInt64(); }
  // Signs the account in through the login form, in a new session.
  void as(const std::string& account) {
    newSession();
    post("/loginverify.asp", {{"username", account}, {"password", kPassword}});
    ASSERT_EQ(session().get("islongin").toText(), "true") << account;
  }
  // wangfang hands in a room ("MeetingRoom", process -2) or vehicle ("CAR",
  // process -1) application through the record form's save; its key.
  long long applyAsClerk(const std::string& type, const std::string& process) {
    const std::string table = type == "CAR" ? "OA_Car_Apply" : "OA_MeetingRoom_Apply";
    as("wangfang");
    const testkit::Reply saved = postMultipart(
        "/Usr_NewRowDo.asp",
        {{"TableType", type}, {"CurrentUsrID", process}, {"addoreditinfo", "add"}, {"Workstag", "1"}, {"myzdsm", "0"},
         {"ApplyReason", "新员工入职培训"}, {"Sdate", "2026-01-08 9:00"}, {"Edate", "2026-01-08 11:00"}, {"Remark", ""},
         {"MeetingRoomID", "1"}, {"RouteLine", "公司—机场"}, {"Persons", "2"}},
        {});
    EXPECT_EQ(saved.body.find("您不能够进入系统审批流程"), std::string::npos) << saved.body;
    const long long key =
        scalar("SELECT MAX(OAID) FROM " + table + " WHERE UserName = 'wangfang' AND ApplyReason = '新员工入职培训'").toInt64();
    EXPECT_EQ(scalar("SELECT WorkStag FROM " + table + " WHERE OAID = ?", {key}).toInt64(), 1);
    return key;
  }
};

TEST_F(Sample, LoadsAnOrganisation) {
  EXPECT_GE(count("SELECT COUNT(*) FROM ZQ_Department"), 5);
  EXPECT_GT(count("SELECT COUNT(*) FROM ZQ_Department WHERE ParentID <> 0"), 0);
  EXPECT_GE(count("SELECT COUNT(*) FROM ZQ_DutyPower"), 5);
  EXPECT_GE(count("SELECT COUNT(*) FROM ZQ_UserInfor"), 10);
  for (const char* state : {"0", "1", "2", "3"})
    EXPECT_GT(count(std::string("SELECT COUNT(*) FROM ZQ_UserInfor WHERE AccountState = '") +
                    state + "'"),
              0)
        << state;
  EXPECT_GT(count("SELECT COUNT(*) FROM ZQ_Email WHERE EmailStatus = '1'"), 0);
  EXPECT_GT(count("SELECT COUNT(*) FROM ZQ_Calendar"), 0);
  EXPECT_GT(count("SELECT COUNT(*) FROM OA_Document"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Usr_Init"), 1);
  // The sa account is the installation's, never the sample's.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'sa'"), 0);
}

// Dates follow the day the sample is loaded (the fixture's clock).
TEST_F(Sample, CalendarAndMailAreCurrent) {
  EXPECT_GT(count("SELECT COUNT(*) FROM ZQ_Calendar WHERE Year = 2026 AND Month = 1 AND Day = 5"),
            0);
  EXPECT_EQ(scalar("SELECT MAX(EmailDate) FROM ZQ_Email").toDate().iso(), "2026-01-05 08:03:09");
}

TEST_F(Sample, AccountsSignInWithTheSamplePasswordEachWithItsOwnSalt) {
  std::set<std::string> hashes;
  for (const auto& row : query("SELECT UserName, UserPassWord FROM ZQ_UserInfor")) {
    const std::string hash = row["UserPassWord"].toText();
    SCOPED_TRACE(row["UserName"].toText());
    EXPECT_EQ(hash.find(kPassword), std::string::npos);
    EXPECT_TRUE(runtime::verifyPassword(kPassword, hash));
    EXPECT_TRUE(runtime::verifyPassword("MUSTER-2026", hash));  // the login is case-blind
    EXPECT_FALSE(runtime::verifyPassword("wrong", hash));
    hashes.insert(hash);
  }
  EXPECT_EQ(static_cast<long long>(hashes.size()), count("SELECT COUNT(*) FROM ZQ_UserInfor"));

  const auto reply = post("/loginverify.asp", {{"username", "zhangwei"}, {"password", kPassword}});
  EXPECT_TRUE(reply.logLines.empty());
  EXPECT_EQ(session().get("islongin").toText(), "true");
}

// Every key the sample names exists: departments, positions, folders in
// right codes, accounts in mail and in the calendar.
TEST_F(Sample, HoldsTogether) {
  std::set<long long> departments, folders;
  for (const auto& row : query("SELECT DepartMentID, ParentID FROM ZQ_Department"))
    departments.insert(row["DepartMentID"].toInt64());
  for (const auto& row : query("SELECT DepartMentID, ParentID FROM ZQ_Department")) {
    const long long parent = row["ParentID"].toInt64();
    EXPECT_TRUE(parent == 0 || (departments.count(parent) && parent != row["DepartMentID"].toInt64()));
  }
  for (const auto& row : query("SELECT ZQID FROM ZQ_Catalog")) folders.insert(row["ZQID"].toInt64());

  const std::regex list("(CHK[A-Z]{3}[0-9]+\\*)*");
  const std::regex folderCode("CHKDO[CPS]([0-9]+)\\*");
  const std::regex planCode("CHKPM[CS]([0-9]+)\\*");
  const std::regex infoCode("CHKINF([0-9]+)\\*");
  std::set<long long> plans, infoTables;
  for (const auto& row : query("SELECT ZQID FROM OA_Work_Plan")) plans.insert(row["ZQID"].toInt64());
  for (const auto& row : query("SELECT UsrID FROM Usr_Table WHERE TableType = 'I'"))
    infoTables.insert(row["UsrID"].toInt64());
  for (const auto& row : query("SELECT ZQID, Department, FunList FROM ZQ_DutyPower")) {
    const std::string funList = row["FunList"].toText();
    SCOPED_TRACE(funList);
    EXPECT_TRUE(departments.count(row["Department"].toInt64()));
    EXPECT_TRUE(std::regex_match(funList, list));
    for (std::sregex_iterator m(funList.begin(), funList.end(), folderCode), end; m != end; ++m)
      EXPECT_TRUE(folders.count(std::stoll((*m)[1].str())));
    for (std::sregex_iterator m(funList.begin(), funList.end(), planCode), end; m != end; ++m)
      EXPECT_TRUE(plans.count(std::stoll((*m)[1].str()))) << (*m)[0];
    for (std::sregex_iterator m(funList.begin(), funList.end(), infoCode), end; m != end; ++m)
      EXPECT_TRUE((*m)[1].str() == "00" || infoTables.count(std::stoll((*m)[1].str()))) << (*m)[0];
  }

  std::set<std::string> accounts;
  for (const auto& row : query("SELECT UserName FROM ZQ_UserInfor"))
    accounts.insert(row["UserName"].toText());
  for (const auto& row : query("SELECT UserName, DepartMentID, Duty FROM ZQ_UserInfor")) {
    SCOPED_TRACE(row["UserName"].toText());
    EXPECT_TRUE(departments.count(row["DepartMentID"].toInt64()));
    const std::string duty = row["Duty"].toText();
    if (duty.empty()) continue;
    // Each item as the user form writes it: position "*" department "*".
    for (const std::string& item : vb::split(duty, ",")) {
      const auto star = item.find('*');
      ASSERT_NE(star, std::string::npos) << item;
      const auto dept = query("SELECT Department FROM ZQ_DutyPower WHERE ZQID = ?",
                              {std::stoll(item.substr(0, star))});
      ASSERT_FALSE(dept.eof()) << item;
      EXPECT_EQ(item, item.substr(0, star) + "*" + dept["Department"].toText() + "*");
    }
  }
  // The sample mails are found through their recipient rows.
  EXPECT_RECIPIENT_ROWS_MATCH(db());
  EXPECT_SHARE_ROWS_MATCH(db());
  EXPECT_GT(scalar("SELECT COUNT(*) FROM ZQ_CalendarShare").toInt64(), 0);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM ZQ_EmailRecipient").toInt64(), 0);
  for (const auto& row : query("SELECT EmailFrom, EmailTo FROM ZQ_Email")) {
    EXPECT_TRUE(accounts.count(row["EmailFrom"].toText()));
    const std::string to = row["EmailTo"].toText();
    ASSERT_TRUE(to.size() > 1 && to.front() == '*' && to.back() == '*') << to;
    for (const std::string& item : vb::split(to.substr(1, to.size() - 2), "*")) {
      const auto parts = vb::split(item, "-");
      ASSERT_EQ(parts.size(), 4u) << item;
      EXPECT_TRUE(accounts.count(parts[0])) << item;
    }
  }
  for (const auto& row : query("SELECT UserName, UserLists FROM ZQ_Calendar")) {
    EXPECT_TRUE(accounts.count(row["UserName"].toText()));
    for (const std::string& u : vb::split(row["UserLists"].toText(), ";"))
      if (!u.empty()) EXPECT_TRUE(accounts.count(u)) << u;
  }
  for (const auto& row : query("SELECT CatNumber, UserName FROM OA_Document")) {
    EXPECT_TRUE(folders.count(row["CatNumber"].toInt64()));
    EXPECT_TRUE(accounts.count(row["UserName"].toText()));
  }
  // The checked bill lines have their place in the check order, which the
  // stock and the ledgers follow.
  EXPECT_GT(scalar("SELECT COUNT(*) FROM CS_MaterialVar WHERE CheckSeq IS NOT NULL").toInt64(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM CS_MaterialVar WHERE OutOrIn IN ('0', '1') AND FinanceMan <> ''"
                   " AND CheckSeq IS NULL").toInt64(),
            0);
  for (const auto& row : query("SELECT g.UserName AS Owner, m.UserName AS Member FROM OA_QQGroupUser m"
                               " JOIN OA_QQGroup g ON g.OAID = m.GroupID")) {
    EXPECT_TRUE(accounts.count(row["Owner"].toText()));
    EXPECT_TRUE(accounts.count(row["Member"].toText()));
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_QQGroupUser WHERE GroupID NOT IN (SELECT OAID FROM OA_QQGroup)"), 0);
  for (const auto& row : query("SELECT a.TagTitle, o.OwnerType, o.OwnerValue FROM Assets a"
                               " LEFT JOIN AssetAssignment o ON o.AssetID = a.OAID")) {
    SCOPED_TRACE(row["TagTitle"].toText());
    const std::string kind = row["OwnerType"].toText(), owner = row["OwnerValue"].toText();
    if (kind == "1") EXPECT_TRUE(accounts.count(owner));
    else if (kind == "2") EXPECT_TRUE(departments.count(std::stoll(owner)));
    else EXPECT_EQ(scalar("SELECT COUNT(*) FROM Assets WHERE TagTitle = ?", {owner}).toInt64(), 1) << kind;
  }
  // Short messages in the layout the message window stores: the header
  // line with the send time and both names, CR, the text, CR.
  for (const auto& row : query("SELECT m.MsgContent, m.SendDate, s.TureName AS SenderName, r.TureName AS ReceiverName"
                               " FROM OA_ShortMsg m JOIN ZQ_UserInfor s ON s.UserName = m.Sender"
                               " JOIN ZQ_UserInfor r ON r.UserName = m.Receiver")) {
    const std::string head = "（" + row["SendDate"].toText() + "） " + row["SenderName"].toText() + " 对 " +
                             row["ReceiverName"].toText() + " 说：\r<font >";
    const std::string content = row["MsgContent"].toText();
    EXPECT_EQ(content.substr(0, head.size()), head);
    EXPECT_EQ(content.substr(content.size() - 8), "</font>\r");
    EXPECT_TRUE(std::regex_match(row["SendDate"].toText(), std::regex("2026-1-[0-9]+ 8：03")));
  }
  EXPECT_GT(count("SELECT COUNT(*) FROM OA_ShortMsg"), 0);
}

// The sample loads as a whole or not at all: a second load fails on the
// accounts that exist and keeps none of its rows.
TEST_F(Sample, AFailedLoadKeepsNothing) {
  const long long departments = count("SELECT COUNT(*) FROM ZQ_Department");
  EXPECT_THROW(runtime::loadSampleData(db(), kPassword), db::DbError);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_Department"), departments);
}

// Every account that signs in has a working day: it applies (the leave
// form is in its menu), keeps a work log and reads the information centre.
TEST_F(Sample, EveryStaffAccountAppliesAndKeepsALog) {
  for (const auto& row : query("SELECT UserName FROM ZQ_UserInfor WHERE AccountState = '1'")) {
    const std::string account = row["UserName"].toText();
    SCOPED_TRACE(account);
    newSession();
    post("/loginverify.asp", {{"username", account}, {"password", kPassword}});
    ASSERT_EQ(session().get("islongin").toText(), "true");
    const std::string menu = get("/Leftmenu.asp").body;
    EXPECT_NE(menu.find(">请假申请</A>"), std::string::npos);
    EXPECT_NE(menu.find("workplan/OA_workLogList.asp"), std::string::npos);
    EXPECT_NE(menu.find("Usr_searchcust.asp?action=dosearch&amp;CurrentUsrID=2&amp;TableType=I"),
              std::string::npos);
  }
}

// Every module a new user opens has sample rows to open: each page, asked
// for as the account, shows the row.
TEST_F(Sample, EveryModuleShowsItsRows) {
  const struct {
    std::string account, address;
    testkit::Fields query;
    std::string shown;
  } pages[] = {
      {"lina", "/VideoList.asp", {}, "新员工入职培训"},
      {"zhaolei", "/VideoGroupList.asp", {}, "公司宣传片"},
      {"zhaolei", "/ChatMeeting/OA_RoomList.asp", {}, "研发讨论室"},
      {"zhaolei", "/QQGroup.asp", {}, "研发组"},
      {"wangfang", "/WebLink.asp", {}, "客户服务中心"},
      {"wangfang", "/OA_WebLinkedit.asp", {}, "快递查询"},
      {"lina", "/Usr_searchcust.asp", {{"action", "dosearch"}, {"CurrentUsrID", "Assets"}, {"TableType", "S"}},
       "ZC-2024-001"},
      {"lina", "/Usr_NewRow.asp", {{"addoreditinfo", "edit"}, {"TableType", "S"}, {"CurrentUsrID", "Assets"}, {"UsrID", "1"}},
       "name=\"UserNameDis\" maxlength=\"20\" class=\"longtext\" value=\"孙浩\""},
      {"lina", "/ShortMsg.asp", {{"UserName", "zhangwei"}, {"TrueName", "张伟"}}, "下午的部门经理例会改在第一会议室。"},
      {"sunhao", "/forum/List.asp", {{"TypeNo", "2"}}, "周末羽毛球活动报名"},
      {"lina", "/sysadmin/OA_ProcessNodesDis.asp", {{"OAID", "-1"}}, "行政部派车审批"},
      {"lina", "/sysadmin/OA_ProcessNodesDis.asp", {{"OAID", "-2"}}, "行政部会议室审批"},
      {"lina", "/OA_ChecklistCAR.asp", {{"TableType", "I"}}, "张伟"},
      {"lina", "/car/Car_DisPatch.asp", {{"action", "dosearch"}}, "王芳"},
      {"wangfang", "/OA_CheckDis.asp", {{"CurrentUsrID", "-2"}, {"UsrID", "3"}}, "该时段小会议室已有安排"},
      {"wangfang", "/messagelist.asp", {}, ">" + std::string("<font color=green>系统信息--</font>【车辆申请】通过审批</a>")},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.account + " " + p.address);
    as(p.account);
    const testkit::Reply reply = get(p.address, p.query);
    EXPECT_NE(reply.body.find(p.shown), std::string::npos) << reply.body.substr(0, 2000);
    EXPECT_EQ(reply.body.find("审批流程没有定义"), std::string::npos);
    EXPECT_TRUE(reply.logLines.empty()) << reply.logLines.front();
  }
}

// Room and vehicle applications reach their approver: a clerk hands one in,
// it waits at the keeper's node, the keeper agrees, and the clerk reads the
// notice in her inbox.
class SampleApplications : public Sample,
                           public ::testing::WithParamInterface<std::tuple<std::string, std::string, std::string>> {};

TEST_P(SampleApplications, AClerkAppliesAndTheKeeperApproves) {
  const auto& [type, process, list] = GetParam();
  const std::string table = type == "CAR" ? "OA_Car_Apply" : "OA_MeetingRoom_Apply";
  const long long key = applyAsClerk(type, process);

  as("lina");
  EXPECT_NE(get(list, {{"TableType", "I"}}).body.find("UsrID=" + std::to_string(key)), std::string::npos);
  post("/OA_CheckDo.asp", {{"CurrentUsrID", process}, {"UsrID", std::to_string(key)}, {"CurrentStag", "1"},
                           {"agree", "1"}, {"OAIdea", "同意。"}, {"operate", "1"}});
  EXPECT_EQ(scalar("SELECT WorkStag FROM " + table + " WHERE OAID = ?", {key}).toInt64(), 9998);

  as("wangfang");
  const std::string kind = type == "CAR" ? "车辆申请" : "会议室申请";
  EXPECT_NE(get("/messagelist.asp").body.find("<font color=green>系统信息--</font>【" + kind + "】通过审批"),
            std::string::npos);
}

// The notices an approver sends stand in his sent box as they stand in the
// applicant's inbox: the coloured prefix drawn, never shown as markup.
TEST_F(Sample, TheApproversSentBoxDrawsTheNoticePrefix) {
  const long long key = applyAsClerk("CAR", "-1");
  as("lina");
  post("/OA_CheckDo.asp", {{"CurrentUsrID", "-1"}, {"UsrID", std::to_string(key)}, {"CurrentStag", "1"},
                           {"agree", "0"}, {"OAIdea", "当天无车。"}, {"operate", "1"}});
  EXPECT_EQ(scalar("SELECT WorkStag FROM OA_Car_Apply WHERE OAID = ?", {key}).toInt64(), 9999);
  const long long notice =
      scalar("SELECT MAX(ZQID) FROM ZQ_Email WHERE EmailFrom = 'lina' AND EmailSubject LIKE '%没有通过审批'").toInt64();
  const std::string sent = get("/ZQ_EmailSendList.asp").body;
  EXPECT_NE(sent.find("<a href=\"MessageInfoDis.asp?ZQID=" + std::to_string(notice) +
                      "\"><font color=red>系统信息--</font>【车辆申请】没有通过审批</a>"),
            std::string::npos);
  EXPECT_EQ(sent.find("&lt;font"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleApplications,
                         ::testing::Values(std::make_tuple("MeetingRoom", "-2", "/OA_ChecklistMeeting.asp"),
                                           std::make_tuple("CAR", "-1", "/OA_ChecklistCAR.asp")),
                         [](const auto& info) { return std::get<0>(info.param) == "CAR" ? "Vehicle" : "Room"; });

// Attribute and element text back to what the browser reads.
std::string unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities)
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::strlen(entity), plain);
  return text;
}

// The values a browser posts for a form: its fields in page order, the
// checked radios and boxes and the chosen options; file fields stay empty.
testkit::Fields postedFields(const std::string& page, const std::string& formName) {
  const std::size_t start = page.find("name=\"" + formName + "\"");
  const std::string form = page.substr(start, page.find("</form>", start) - start);
  static const std::regex control(R"re(<(input|select|textarea)\b([^>]*)>)re", std::regex::icase);
  static const std::regex option(R"re(<option\b([^>]*)>)re", std::regex::icase);
  // An attribute's value, quoted either way or bare, as the browser reads it.
  const auto attr = [](const std::string& attrs, const std::string& attribute) {
    const std::regex re("\\b" + attribute + R"re(=("([^"]*)"|'([^']*)'|([^\s>]*)))re", std::regex::icase);
    std::smatch m;
    if (!std::regex_search(attrs, m, re)) return std::string();
    return unescaped(m[2].matched ? m[2].str() : m[3].matched ? m[3].str() : m[4].str());
  };
  testkit::Fields fields;
  for (std::sregex_iterator it(form.begin(), form.end(), control), end; it != end; ++it) {
    const std::string tag = toLowerAscii((*it)[1].str()), attrs = (*it)[2];
    const std::string n = attr(attrs, "name"), t = toLowerAscii(attr(attrs, "type"));
    if (n.empty() || t == "file" || t == "button" || t == "submit" || t == "reset") continue;
    const bool checked = std::regex_search(attrs, std::regex(R"(\bchecked\b)", std::regex::icase));
    if ((t == "radio" || t == "checkbox") && !checked) continue;
    if (tag == "textarea") {
      const std::size_t from = it->position() + it->length();
      fields.emplace_back(n, unescaped(form.substr(from, form.find("</textarea>", from) - from)));
    } else if (tag == "select") {
      const std::size_t from = it->position() + it->length();
      const std::string options = form.substr(from, toLowerAscii(form).find("</select>", from) - from);
      for (std::sregex_iterator o(options.begin(), options.end(), option); o != end; ++o)
        if (std::regex_search((*o)[1].str(), std::regex(R"(\bselected\b)", std::regex::icase)))
          fields.emplace_back(n, attr((*o)[1], "value"));
    } else {
      fields.emplace_back(n, attr(attrs, "value"));
    }
  }
  return fields;
}

// The sample's staff are stored the way the user form stores them: each
// account's form shows its positions chosen, and saving the form unchanged
// answers as a save does and leaves the stored account as it was.
TEST_F(Sample, StaffRecordsSaveUnchangedFromTheirForm) {
  signIn("sa");
  const std::vector<std::string> columns = {"TureName", "birthday", "DepartMentID", "Duty", "Sex", "Telphone",
                                             "Mobile", "Email", "Address", "ZIP", "SpeTech", "UserRemark",
                                             "AccountState", "UserPassWord"};
  const std::string select = "SELECT " + vb::join(columns, ", ") + " FROM ZQ_UserInfor WHERE UserName = ?";
  for (const auto& row : query("SELECT UserName FROM ZQ_UserInfor WHERE AccountState IN ('1', '2')")) {
    const std::string account = row["UserName"].toText();
    SCOPED_TRACE(account);
    const db::Recordset before = query(select, {account});
    const std::string page = get("/PeopleInfor.asp", {{"AddOrEdit", "edit"}, {"UserName", account}}).body;
    const testkit::Fields fields = postedFields(page, "form1");
    std::vector<std::string> duties;
    for (const auto& [n, v] : fields)
      if (n == "Duty") duties.push_back(v);
    EXPECT_EQ(vb::join(duties, ","), before["Duty"].toText());  // the check asks for a chosen position
    const testkit::Reply saved = postMultipart("/PepoleInforDo.asp", fields, {});
    ASSERT_TRUE(saved.location.has_value()) << testkit::encodeFields(fields);
    EXPECT_NE(saved.location->find(urlEncode("更新用户信息成功")), std::string::npos) << *saved.location;
    const db::Recordset after = query(select, {account});
    for (const std::string& column : columns) EXPECT_EQ(after[column].toText(), before[column].toText()) << column;
  }
}

// The notices table brings a panorama field, the one way a click reaches
// the picture upload: its 上传 button opens the dialog for the field's
// input, the stored picture's address comes back into it, and the saved
// notice shows the picture in its form. The sample itself ships no picture.
TEST_F(Sample, TheNoticesPanoramaFieldTakesAPictureUpToTheRecord) {
  EXPECT_TRUE(!std::filesystem::exists(uploadDir_) || std::filesystem::is_empty(uploadDir_));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Lumora_2 WHERE PQ全景图片 <> ''"), 0);
  as("wangfang");
  const testkit::Fields table = {{"TableType", "I"}, {"CurrentUsrID", "2"}};
  testkit::Fields add = table;
  add.emplace_back("addoreditinfo", "add");
  const std::string form = get("/Usr_NewRow.asp", add).body;
  ASSERT_NE(form.find("<input type=\"text\" name=\"zd5\" id=\"zd5\" size=\"50\""), std::string::npos) << form;
  EXPECT_NE(form.find("value=\"上传\" onclick=\"openWinUpload('TWup.asp?zd=zd5')\""), std::string::npos);

  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "picture-body";
  const std::string answer =
      postMultipart("/TWup.asp", {}, {{"file1", "大厅.png", "image/png", png}}, {{"zd", "zd5"}}).body;
  const std::string address = "file/20260105080309wangfang.png";
  EXPECT_NE(answer.find("if (e) e.value = \"" + address + "\";"), std::string::npos) << answer;
  EXPECT_TRUE(std::filesystem::exists(uploadDir_ / "20260105080309wangfang.png"));

  testkit::Fields fields = postedFields(form, "formnewrow");
  for (auto& [name, value] : fields) {
    if (name == "zd1") value = "前台全景";
    if (name == "zd5") value = address;
  }
  postMultipart("/Usr_NewRowDo.asp", fields, {});
  const long long key = scalar("SELECT MAX(UsrID) FROM OA_Lumora_2 WHERE PQ标题 = '前台全景'").toInt64();
  ASSERT_GT(key, 0);
  EXPECT_EQ(scalar("SELECT PQ全景图片 FROM OA_Lumora_2 WHERE UsrID = ?", {key}).toText(), address);
  testkit::Fields edit = table;
  edit.insert(edit.end(), {{"addoreditinfo", "edit"}, {"UsrID", std::to_string(key)}});
  EXPECT_NE(get("/Usr_NewRow.asp", edit).body.find("<img name=\"ptviewer\" id=\"Applet1\" src=\"" + address + "\""),
            std::string::npos);
}

// The leave process as a new user walks it: a clerk applies, her
// department head approves at the first node, the general manager at the
// second, and the clerk sees each decision and the outcome.
class SampleLeave : public Sample {
 protected:
  testkit::Reply apply() {
    testkit::Fields f{{"TableType", "A"}, {"CurrentUsrID", "1"}, {"addoreditinfo", "add"},
                      {"Workstag", "1"},  {"myzdsm", "5"}};
    const char* names[] = {"请假类别", "开始日期", "结束日期", "请假天数", "事由"};
    const char* types[] = {"下拉列表型", "日期时间型", "日期时间型", "数字型", "备注型"};
    for (int i = 0; i < 5; ++i) {
      const std::string n = std::to_string(i + 1);
      f.emplace_back("myzdmc" + n, names[i]);
      f.emplace_back("myzdlx" + n, types[i]);
    }
    f.insert(f.end(), {{"xlxl1", "事假"}, {"zdyear2", "2026"}, {"zdmonth2", "1"}, {"zdday2", "8"},
                       {"zdyear3", "2026"}, {"zdmonth3", "1"}, {"zdday3", "9"}, {"zd4", "2"},
                       {"zd5", "家中有事。"}});
    return postMultipart("/Usr_NewRowDo.asp", f, {});
  }
  testkit::Reply decide(long long key, long long node, const std::string& idea) {
    return post("/OA_CheckDo.asp", {{"CurrentUsrID", "1"}, {"UsrID", std::to_string(key)},
                                    {"CurrentStag", std::to_string(node)}, {"agree", "1"},
                                    {"OAIdea", idea}, {"operate", "1"}});
  }
  long long stage(long long key) {
    return scalar("SELECT WorkStag FROM OA_Lumora_1 WHERE UsrID = ?", {key}).toInt64();
  }
};

TEST_F(SampleLeave, AClerkAppliesTheHeadApprovesAndTheClerkSeesTheDecision) {
  as("wangfang");
  const testkit::Reply saved = apply();
  EXPECT_EQ(saved.body.find("您不能够进入系统审批流程"), std::string::npos) << saved.body;
  const long long key = scalar("SELECT MAX(UsrID) FROM OA_Lumora_1 WHERE UserName = 'wangfang'").toInt64();
  EXPECT_EQ(stage(key), 1);

  as("lina");
  const std::string waiting = get("/OA_Checklist.asp", {{"TableType", "I"}}).body;
  EXPECT_NE(waiting.find("UsrID=" + std::to_string(key)), std::string::npos);
  EXPECT_NE(decide(key, 1, "同意，请安排好工作。").location, std::nullopt);
  EXPECT_EQ(stage(key), 2);

  as("wangfang");
  const std::string trace = get("/OA_CheckDis.asp", {{"CurrentUsrID", "1"}, {"UsrID", std::to_string(key)}}).body;
  EXPECT_NE(trace.find("同意，请安排好工作。"), std::string::npos);

  as("zhangwei");
  decide(key, 2, "同意。");
  EXPECT_EQ(stage(key), 9998);
  as("wangfang");
  EXPECT_NE(get("/messagelist.asp").body.find("通过审批"), std::string::npos);
}

// A department head's own application goes to the general manager at once.
TEST_F(SampleLeave, AHeadsOwnApplicationEntersAtTheSecondNode) {
  as("lina");
  apply();
  EXPECT_EQ(stage(scalar("SELECT MAX(UsrID) FROM OA_Lumora_1 WHERE UserName = 'lina'").toInt64()), 2);
}

// A page of every landed subsystem runs on the sample: each registered
// page, requested without parameters by a signed-in sa, answers with a page
// or a redirect and reports no error.
TEST_F(Sample, EveryPageRunsOnIt) {
  // Include files that pages run after their own start-ups: requested alone
  // they have no connection to read with.
  const std::set<std::string> includes = {"/getsys.asp"};
  // Pages whose own description answers a request without its key or its
  // fields with the standard error report (one a line, sorted).
  const std::set<std::string> reportWithoutKey = {
      "/HelpDesk/QA_DocumentInforDo.asp",
      "/HelpDesk/QA_KnowledgeInforDis.asp",
      "/HelpDesk/QA_ModelDis.asp",
      "/HomeNewCustomerDO.asp",
      "/InforForWeb/OA_InforDis.asp",
      "/InforForWeb/list.asp",
      "/OD_ModelDis.asp",
      "/VideoDel.asp",
      "/VideoDetect.asp",
      "/VideoPlayRM.asp",
      "/book/BOOK_InforDo.asp",
      "/book/Book_Display.asp",
      "/car/car_Display.asp",
      "/forum/List.asp",
      "/forum/Read.asp",
      "/forum/Reply.asp",
      "/forum/delete.asp",
      "/information/OA_InforDis.asp",
      "/information/OA_InforDo.asp",
      "/information/list.asp",
      "/material/FinanceMaterialAccount3.asp",
      "/material/KuFangTJ.asp",
      "/material/MaterialAccountTJ.asp",
      "/material/MaterialCostTJ.asp",
      "/material/MaterialStockTJ.asp",
      "/meetingroom/MeetingHeaderInfor.asp",
  };
  int requested = 0;
  for (const auto* page : testkit::allPages().all()) {
    if (page->address.empty() || page->kind == runtime::PageKind::Media ||
        page->kind == runtime::PageKind::Script || includes.count(page->address))
      continue;
    SCOPED_TRACE(page->address);
    signIn("sa");  // again: one of the pages is the logout
    const auto reply = get(page->address);
    EXPECT_TRUE(reply.status == 200 || reply.status == 302) << reply.status;
    if (reportWithoutKey.count(page->address)) {
      EXPECT_NE(reply.body.find(" Error "), std::string::npos);
    } else {
      EXPECT_TRUE(reply.logLines.empty()) << reply.logLines.front();
    }
    ++requested;
  }
  EXPECT_GT(requested, 0);
}

}  // namespace
}  // namespace lumora
