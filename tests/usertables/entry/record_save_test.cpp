// The record save: the stored form of each field type, fields matched to
// their definitions by name, customers, assets with their owner and log,
// applications with their approval state, and the record-level rules.
#include <gmock/gmock.h>

#include <tuple>

#include "runtime/flows/form_waiting.h"
#include "runtime/access/password.h"
#include "tests/usertables/support/usertables_fixture.h"
#include "testkit/cases.h"

namespace lumora::usertables {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::kSchemaRights;
using testkit::Fields;
using testkit::Reply;

// Posts records as the form would and compares what reaches the tables. SetUp makes an information
// table and an application form and signs li in with the rights for information rows, customers
// and assets. define() creates fields through the real field save, so definition and column exist
// together, and save() posts the record. enterAtNode5() has to run before a test expects an
// application to enter approval, since without it no node admits li.
class RecordSave : public testing::UserTablesTest {
 protected:
  // Both tables are made under the schema rights before li signs in, because li's information
  // right includes the new table's key.
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
    info_ = makeTable("I");
    form_ = makeTable("A");
    signIn("li", {"CHKINF" + std::to_string(info_), "CHKQAA01", "CHKQAA10", "CHKASS01"});
  }
  std::string table(long long n) const { return "OA_Lumora_" + std::to_string(n); }
  // fields is taken by value, so the three routing parameters can be added without touching the
  // caller's list, which some tests post twice. The post is always multipart, as the form may
  // carry pictures.
  Reply save(const std::string& type, const std::string& tableKey, const std::string& mode, Fields fields,
             const std::vector<testkit::FilePart>& files = {}) {
    fields.emplace_back("TableType", type);
    fields.emplace_back("CurrentUsrID", tableKey);
    fields.emplace_back("addoreditinfo", mode);
    return postMultipart("/Usr_NewRowDo.asp", fields, files);
  }
  // A definition through the field save, as the administrator makes it.
  void define(const std::string& type, const std::string& tableKey, const std::string& name,
              const std::string& zdlx, Fields changes = {}) {
    // The field save needs the administrator, but a full signIn would drop li. Only the session's
    // user is swapped for the call, and both values are put back so the test carries on as li.
    const Value user = session().get("UserName"), duty = session().get("OADuty");
    session().set("UserName", "sa");
    addField(type, tableKey, name, zdlx, std::move(changes));
    session().set("UserName", user);
    session().set("OADuty", duty);
  }
  // li holds a position whose entry condition admits the form's process
  // at node 5.
  void enterAtNode5() {
    exec("INSERT INTO ZQ_DutyPower (Department, DutyName) VALUES (3, '科员')");
    // The row just inserted has the highest key, which becomes li's position.
    const std::string position = scalar("SELECT MAX(ZQID) FROM ZQ_DutyPower").toText();
    // A duty is written as position*department, for example "1*3" for position 1 in department 3.
    // User row and session must hold the same value, as the running session would otherwise still
    // have the old one.
    exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = 'li'", {position + "*3"});
    session().set("OADuty", position + "*3");
    // scalar takes the first row, so the tests depend on that being the process of the application
    // form from SetUp.
    const long long process = scalar("SELECT OAID FROM OA_CheckProSet").toInt64();
    // The node number 5 differs from the 0 of a waiting row and the posted Workstag of 1, so a
    // stored 5 can only come from the node. Its condition compares zqid with li's position.
    exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, AgreeNode, NotAgreeNode, AgreeFinished,"
         " DisAgreeFinished, EnterCondition) VALUES (?, 5, 0, 0, '1', '1', ?)",
         {process, " zqid = " + position + " "});
  }

  long long info_ = 0, form_ = 0;
};

// definition holds the changes to the field's definition, posted the values beyond the three that
// identify field 1, and stored the exact text expected in the column, blanks included.
struct StoredCase {
  std::string name, zdlx;
  Fields definition, posted;
  std::string stored;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

// Joins the fixture to the case table, so each case runs on freshly made tables.
class StoredForms : public RecordSave, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredForms, EachTypeStoresItsForm) {
  const StoredCase& c = GetParam();
  define("I", std::to_string(info_), "值", c.zdlx, c.definition);
  // The form posts the number of fields, then name and type for each under its number. The name
  // goes without PQ, while the column read below has it.
  Fields posted{{"myzdsm", "1"}, {"myzdmc1", "值"}, {"myzdlx1", c.zdlx}};
  posted.insert(posted.end(), c.posted.begin(), c.posted.end());
  const Reply r = save("I", std::to_string(info_), "add", posted);
  // A successful save answers with a script that reloads the list in the window that opened the
  // form.
  EXPECT_THAT(r.body, HasSubstr("parent.creator.location.reload();"));
  EXPECT_EQ(scalar("SELECT PQ值 FROM " + table(info_)).toText(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(UserTables, StoredForms, ::testing::Values(
    StoredCase{"TextAsPosted", "字符型", {{"zdcd", "20"}}, {{"zd1", " a <b> "}}, " a <b> "},
    StoredCase{"DateAndTimeEmpty", "日期时间型", {{"bhsj", "on"}}, {}, "0000-00-00 00:00:00"},
    StoredCase{"DateOnly", "日期时间型", {},
               {{"zdyear1", "2004"}, {"zdmonth1", " 8"}, {"zdday1", "1"}}, "2004-08-01 "},
    StoredCase{"FiveDigitYear", "日期时间型", {}, {{"zdyear1", "20041"}, {"zdmonth1", "1"}, {"zdday1", "2"}},
               "0041-01-02 "},
    StoredCase{"TimeOnly", "日期时间型", {{"bhrq", ""}, {"bhsj", "on"}},
               {{"zdhour1", "9"}, {"zdminute1", "5"}, {"zdsecond1", "0"}}, "09:05:00"},
    StoredCase{"NeitherPart", "日期时间型", {{"bhrq", ""}}, {{"zdyear1", "2004"}}, ""},
    StoredCase{"ListJoined", "下拉列表型", {{"xllbz", "北京&上海&天津"}}, {{"xlxl1", "北京&天津"}, {"zd1", "x"}},
               "北京&天津"},
    StoredCase{"LinkAbsolute", "下载导航型", {{"zdcd", "100"}}, {{"zd1", "https://a.cn/x"}}, "https://a.cn/x"},
    StoredCase{"LinkRelative", "下载导航型", {{"zdcd", "100"}}, {{"zd1", "files/a.doc"}},
               "http://127.0.0.1/files/a.doc"},
    StoredCase{"LinkInCapitals", "下载导航型", {{"zdcd", "100"}}, {{"zd1", "HTTP://a"}}, "http://127.0.0.1/HTTP://a"},
    StoredCase{"TwoChoices", "逻辑型", {{"ljxone", "是"}, {"ljxtwo", "否"}}, {{"zd1", "否"}}, "否"}),
    [](const auto& info) { return info.param.name; });

TEST_F(RecordSave, FieldsAreMatchedToTheirDefinitionsByName) {
  // By plsx 甲 now comes first, so a save that matched fields by position would write the posted
  // "b" into 甲.
  define("I", std::to_string(info_), "乙", "字符型", {{"plsx", "2"}});
  define("I", std::to_string(info_), "甲", "字符型", {{"plsx", "1"}});
  // The form was opened when 乙 was the only field: it is field 1 there.
  save("I", std::to_string(info_), "add", {{"myzdsm", "1"}, {"myzdmc1", "乙"}, {"myzdlx1", "字符型"}, {"zd1", "b"}});
  const db::Recordset row = query("SELECT * FROM " + table(info_));
  EXPECT_EQ(row["PQ乙"].toText(), "b");
  EXPECT_TRUE(row["PQ甲"].isNull());
  // A field whose type changed meanwhile, or that is gone, is not written.
  save("I", std::to_string(info_), "add", {{"myzdsm", "2"}, {"myzdmc1", "甲"}, {"myzdlx1", "数字型"}, {"zd1", "1"},
                                           {"myzdmc2", "丙"}, {"myzdlx2", "字符型"}, {"zd2", "c"}});
  // The second save still adds its row, only without the two fields. 甲 is null there and in the
  // first row, which makes two.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table(info_) + " WHERE PQ甲 IS NULL").toInt64(), 2);
}

TEST_F(RecordSave, PicturesAreKeptWhenNoFileComes) {
  define("I", std::to_string(info_), "照片", "图片型");
  const Fields fields{{"myzdsm", "1"}, {"myzdmc1", "照片"}, {"myzdlx1", "图片型"}};
  // A picture arrives as a file part under the field's input name, zd1, not among the ordinary
  // fields.
  save("I", std::to_string(info_), "add", fields, {{"zd1", "a.gif", "image/gif", "GIF89a-bytes"}});
  EXPECT_EQ(scalar("SELECT PQ照片 FROM " + table(info_)).rawBytes(), "GIF89a-bytes");
  Fields edit = fields;
  edit.emplace_back("UsrID", "1");
  // A browser sends a file input left empty as a part with no name and no bytes. Storing that
  // would wipe the picture on each edit that doesn't choose a new one.
  save("I", std::to_string(info_), "edit", edit, {{"zd1", "", "application/octet-stream", ""}});
  EXPECT_EQ(scalar("SELECT PQ照片 FROM " + table(info_)).rawBytes(), "GIF89a-bytes");
}

TEST_F(RecordSave, InformationRowsNeedTheTablesRight) {
  // wang has no right for the table. The reply is blank, so the row count is what proves that
  // nothing was written.
  signIn("wang");
  EXPECT_EQ(save("I", std::to_string(info_), "add", {}).body, "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table(info_)).toInt64(), 0);
  // A GET changes nothing.
  signIn("li", {"CHKINF" + std::to_string(info_)});
  // li has the right this time, so only the request method can be what stops the save.
  EXPECT_EQ(get("/Usr_NewRowDo.asp", {{"TableType", "I"}, {"CurrentUsrID", std::to_string(info_)},
                                      {"addoreditinfo", "add"}}).body, "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table(info_)).toInt64(), 0);
}

TEST_F(RecordSave, CustomersAreRefusedTwiceAndTheirPasswordHashed) {
  const Fields c{{"UserName", "kh1"}, {"TureName", "客户"}, {"UserPassWord", "Pass_1"}, {"EmailAddress", "a@b.cn"}};
  EXPECT_EQ(save("C", "ZQ_Customer", "add", c).location,
            "MsgSessionURL.asp?msg=" + urlEncode("成功新建客户资料！"));
  // The hash is kept to compare with after the edit. It must differ from the typed password and
  // still verify against it.
  const std::string hash = scalar("SELECT UserPassWord FROM ZQ_Customer WHERE UserName = 'kh1'").toText();
  EXPECT_NE(hash, "Pass_1");
  EXPECT_TRUE(runtime::verifyPassword("Pass_1", hash));
  // AccountState isn't posted, so the save itself sets a new account to 1.
  EXPECT_EQ(scalar("SELECT AccountState FROM ZQ_Customer").toText(), "1");
  EXPECT_EQ(save("C", "ZQ_Customer", "add", c).location,
            "MessageBoxReturn.asp?msg=" + urlEncode("对不起，系统已经存在该客户名，请重新输入。"));
  // The dot in "a.b" is outside the letters, digits and underscore allowed in an account name.
  EXPECT_EQ(save("C", "ZQ_Customer", "add", {{"UserName", "a.b"}, {"UserPassWord", "x"}}).location,
            "MessageBoxReturn.asp?msg=" + urlEncode("客户账号含有非法字符！合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。"));
  // An empty password on an edit keeps the stored one.
  EXPECT_EQ(save("C", "ZQ_Customer", "edit", {{"UserName", "kh1"}, {"TureName", "新名"}, {"UserPassWord", ""}}).location,
            "MsgSessionURL.asp?msg=" + urlEncode("成功更新客户资料！"));
  EXPECT_EQ(scalar("SELECT UserPassWord FROM ZQ_Customer").toText(), hash);
  EXPECT_EQ(scalar("SELECT TureName FROM ZQ_Customer").toText(), "新名");
  // One row in all: neither refused add left anything behind, and the edit updated the customer
  // instead of adding another.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Customer").toInt64(), 1);
  // The same edit without CHKQAA10 gets a blank page, matching the rule for opening the form.
  signIn("clerk", {"CHKQAA01"});
  EXPECT_EQ(save("C", "ZQ_Customer", "edit", {{"UserName", "kh1"}, {"TureName", "改"}}).body, "");
}

TEST_F(RecordSave, AssetsKeepOneOwnerRowAndALogOfEncodedEntries) {
  exec("INSERT INTO ZQ_Department (DepartName) VALUES ('财务')");
  // The log names the recorder by TureName with the account in brackets, so the name has to be
  // known before the first save.
  exec("UPDATE ZQ_UserInfor SET TureName = '李四' WHERE UserName = 'li'");
  // Kind 1 takes the owner from UserName and kind 2 from DepartMentID. The three saves go through
  // an employee, a department and no owner.
  EXPECT_EQ(save("S", "Assets", "add", {{"TagTitle", "ZC1"}, {"Name", "电脑"}, {"OwnerType", "1"},
                                        {"UserName", "li"}, {"AssetNotes", "<script>x</script>"}}).location,
            "MsgSessionURL.asp?msg=" + urlEncode("成功新建资产资料！"));
  const std::string oaid = scalar("SELECT OAID FROM Assets").toText();
  save("S", "Assets", "edit", {{"OAID", oaid}, {"TagTitle", "ZC1"}, {"Name", "电脑"}, {"OwnerType", "2"},
                               {"DepartMentID", "1"}, {"AssetNotes", "借出"}});
  save("S", "Assets", "edit", {{"OAID", oaid}, {"TagTitle", "ZC1"}, {"Name", "电脑"}, {"OwnerType", ""},
                               {"AssetNotes", "归还"}});
  const std::string notes = scalar("SELECT AssetNotes FROM Assets").toText();
  // rfind with position 0 tests for a prefix: the first entry stays at the front and later ones
  // are added behind it. The time is the test clock's, written without padding. The typed note is
  // encoded, while the link to the employee is real markup.
  EXPECT_EQ(notes.rfind("<br><br><font color=green>时间：2026-1-5 8:03:09</font><br>记录者：李四[li]<br>"
                        "资产所有者（员工）：<a href='PeopleInforDis.asp?UserName=li' target='_new'>李四</a><br>"
                        "使用记录：&lt;script&gt;x&lt;/script&gt;<br><br>", 0), 0u);
  // The department is logged by name, 财务, although the form posted its key 1.
  EXPECT_THAT(notes, HasSubstr("资产所有者（部门）：财务<br>使用记录：借出<br><br>"));
  // With no kind of owner, the owner line is left out of the entry altogether.
  EXPECT_THAT(notes, HasSubstr("[li]<br>使用记录：归还"));
  const db::Recordset owner = query("SELECT * FROM AssetAssignment");
  // Three saves leave one assignment row, as an edit updates the row made by the add.
  EXPECT_EQ(owner.recordCount(), 1);
  EXPECT_EQ(owner["OwnerType"].toText(), "");
  EXPECT_EQ(owner["OwnerValue"].toText(), "1");  // a kind of none keeps the value
}

TEST_F(RecordSave, AssetsOutsideTheScopeAreNotChanged) {
  exec("INSERT INTO Assets (TagTitle) VALUES ('外部')");
  // Owner 77 is no department below keeper's 5, so CHKASS02 doesn't reach the asset. The title is
  // read back to show that the refusal came before the write.
  exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (1, '2', '77')");
  signIn("keeper", {"CHKASS02"}, 5);
  EXPECT_EQ(save("S", "Assets", "edit", {{"OAID", "1"}, {"TagTitle", "改"}}).location,
            "MessageBoxReturn.asp?msg=" + urlEncode("对不起，您不能修改该记录。"));
  EXPECT_EQ(scalar("SELECT TagTitle FROM Assets").toText(), "外部");
}

// New rows, an edit that enters the flow and a delete each carry the
// form's waiting counts (the fixture's TearDown checks them against the
// table after every test as well).
TEST_F(RecordSave, ApplicationSavesAndDeletesKeepTheWaitingCounts) {
  enterAtNode5();
  const std::string form = std::to_string(form_);
  // Workstag 1 asks to enter approval, and the row goes to node 5. The next save leaves it out,
  // and that row waits at 0.
  save("A", form, "add", {{"Workstag", "1"}});
  save("A", form, "add", {});
  // Each entry reads form|stage|rows. ElementsAre wants the full list in order, so a stray or
  // leftover count fails as well.
  EXPECT_THAT(testkit::storedWaitingCounts(db()), ElementsAre(form + "|0|1", form + "|5|1"));
  save("A", form, "edit", {{"UsrID", "2"}, {"Workstag", "1"}});
  // Moving row 2 from 0 to 5 must lower one count as it raises the other, and a stage without rows
  // has no entry left.
  EXPECT_THAT(testkit::storedWaitingCounts(db()), ElementsAre(form + "|5|2"));
  get("/Usr_RowDelete.asp", {{"id", "1"}, {"CurrentUsrID", form}});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table(form_)).toInt64(), 1);
  // Deleting row 1 takes it out of stage 5, leaving row 2 there alone.
  EXPECT_THAT(testkit::storedWaitingCounts(db()), ElementsAre(form + "|5|1"));
}

TEST_F(RecordSave, ApplicationsEnterTheirFlowOrStayAtZero) {
  enterAtNode5();
  Reply r = save("A", std::to_string(form_), "add", {{"Workstag", "1"}});
  EXPECT_THAT(r.body, Not(HasSubstr("alert(")));
  // The posted 1 is only the wish to enter. What gets stored is the number of the admitting node.
  EXPECT_EQ(scalar("SELECT WorkStag FROM " + table(form_)).toInt64(), 5);
  EXPECT_EQ(scalar("SELECT UserName FROM " + table(form_)).toText(), "li");

  // In approval now: neither the applicant nor anyone else changes it by its key.
  r = save("A", std::to_string(form_), "edit", {{"UsrID", "1"}});
  EXPECT_EQ(r.location, "MessageBoxReturn.asp?msg=" + urlEncode("对不起，您不能修改该记录。"));
  // The stage is set directly in the table, past the code that keeps the counts. Without the
  // rebuild the check in TearDown would find them out of step.
  exec("UPDATE " + table(form_) + " SET WorkStag = 9998");
  runtime::waiting::rebuild(db());
  // 9998 is closed even to the applicant, unlike 9999, which is opened for changes further down.
  EXPECT_EQ(save("A", std::to_string(form_), "edit", {{"UsrID", "1"}, {"Workstag", "1"}}).location,
            "MessageBoxReturn.asp?msg=" + urlEncode("对不起，您不能修改该记录。"));
  EXPECT_EQ(scalar("SELECT WorkStag FROM " + table(form_)).toInt64(), 9998);

  // A vehicle application whose process admits no one: saved at 0, with the alert.
  r = save("CAR", "-1", "add", {{"Workstag", "1"}, {"ApplyReason", "出差"}, {"Sdate", "2026-1-6 8:00"},
                                {"Persons", "3"}, {"RouteLine", "京"}});
  // The application is kept even though it can't enter the flow, and the alert runs before the
  // window is reloaded or closed. In the script the address has \x26 for "&".
  EXPECT_THAT(r.body, HasSubstr("alert('您的申请已经保存，但您不能够进入系统审批流程，请联系系统管理员。')\r\n"
                                "if (parent.creator && !parent.creator.closed) {\r\n"
                                "parent.creator.location.reload();\r\nparent.window.close()\r\n"
                                "} else {\r\nparent.location.href = "
                                "'Usr_searchcust.asp?action=dosearch\\x26CurrentUsrID=-1\\x26TableType=CAR';\r\n}\r\n"));
  const db::Recordset car = query("SELECT * FROM OA_Car_Apply");
  EXPECT_EQ(car["WorkStag"].toInt64(), 0);
  EXPECT_EQ(car["Persons"].toInt64(), 3);
  // The typed time is stored as text, unpadded, while ApplyDate comes from the test clock.
  EXPECT_EQ(car["SDate"].toText(), "2026-1-6 8:00");
  EXPECT_EQ(car["ApplyDate"].toDate(), (Date{2026, 1, 5, 8, 3, 9}));
  // An edit with Persons empty keeps the number; a refused row may be changed again.
  exec("UPDATE OA_Car_Apply SET WorkStag = 9999");
  // Workstag isn't posted here, so saving the refused row puts it back to 0, where it can be
  // submitted again.
  save("CAR", "-1", "edit", {{"UsrID", "1"}, {"ApplyReason", "再次"}, {"Persons", ""}});
  EXPECT_EQ(scalar("SELECT Persons FROM OA_Car_Apply").toInt64(), 3);
  EXPECT_EQ(scalar("SELECT WorkStag FROM OA_Car_Apply").toInt64(), 0);
  signIn("wang");
  EXPECT_EQ(save("CAR", "-1", "edit", {{"UsrID", "1"}, {"ApplyReason", "抢"}}).location,
            "MessageBoxReturn.asp?msg=" + urlEncode("对不起，您不能修改该记录。"));
  // The text is still li's: the row stands at 0, so wang was refused for not being its applicant.
  EXPECT_EQ(scalar("SELECT ApplyReason FROM OA_Car_Apply").toText(), "再次");
}

// Room and vehicle applications keep the typed times beside their date
// keys, which an edit writes again; a text that reads as no date and time
// keeps no key.
TEST_F(RecordSave, TypedApplicationTimesGetTheirDateKeys) {
  // The two kinds are addressed by -1 and -2 instead of a table key but share the same four time
  // columns, so one body tests both.
  for (const auto& [type, kind, table] : {std::tuple{"CAR", "-1", "OA_Car_Apply"},
                                          std::tuple{"MeetingRoom", "-2", "OA_MeetingRoom_Apply"}}) {
    SCOPED_TRACE(type);
    // The leading blank stays in the typed text but not in the key, where " 2026-1-6 8:05" becomes
    // "2026-01-06 08:05:00". Slashes are read as well as hyphens.
    save(type, kind, "add", {{"ApplyReason", "会"}, {"Sdate", " 2026-1-6 8:05"}, {"Edate", "2026/01/06 18:30:00"},
                             {"MeetingRoomID", "1"}});
    const std::string row = "SELECT Sdate, Edate, SDateKey, EDateKey FROM " + std::string(table);
    db::Recordset rs = query(row);
    EXPECT_EQ(rs["Sdate"].toText(), " 2026-1-6 8:05");
    EXPECT_EQ(rs["SDateKey"].toText(), "2026-01-06 08:05:00");
    EXPECT_EQ(rs["EDateKey"].toText(), "2026-01-06 18:30:00");
    const std::string key = query("SELECT OAID FROM " + std::string(table))["OAID"].toText();
    // 30 February doesn't exist, so its key must become null instead of keeping the one from the
    // add. A date without a time is valid and gets midnight.
    save(type, kind, "edit", {{"UsrID", key}, {"ApplyReason", "会"}, {"Sdate", "2026-2-30 8:00"}, {"Edate", "2026-2-1"},
                              {"MeetingRoomID", "1"}});
    rs = query(row);
    EXPECT_EQ(rs["Sdate"].toText(), "2026-2-30 8:00");
    EXPECT_TRUE(rs["SDateKey"].isNull());
    EXPECT_EQ(rs["EDateKey"].toText(), "2026-02-01 00:00:00");
  }
}

TEST_F(RecordSave, InformationRowsGetNoApplicantAndNoAlert) {
  // No fields are posted and the table has none defined, yet a row is added. Workstag is ignored,
  // as information rows have no approval.
  const Reply r = save("I", std::to_string(info_), "add", {{"Workstag", "1"}});
  EXPECT_THAT(r.body, Not(HasSubstr("alert(")));
  // UsrID is the only column, so there is no place for an applicant or a stage, and a save that
  // tried to write either would fail.
  EXPECT_EQ(db().columnsOf(table(info_)), std::vector<std::string>{"UsrID"});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table(info_)).toInt64(), 1);
}

TEST_F(RecordSave, AMissingColumnSavesNothing) {
  define("I", std::to_string(info_), "好", "字符型");
  // Dropping the column behind the definition's back leaves a field the save still expects to
  // write.
  db().dropColumn(table(info_), "PQ好");
  const Reply r = save("I", std::to_string(info_), "add", {{"myzdsm", "1"}, {"myzdmc1", "好"}, {"myzdlx1", "字符型"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  // The failure must not leave a row without its field.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table(info_)).toInt64(), 0);
}

}  // namespace
}  // namespace lumora::usertables
