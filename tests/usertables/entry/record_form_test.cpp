// The record form: rights and record access by kind, the fixed rows of each
// kind, and one input per defined field of each type, filled from the
// stored record or the definition's default.
#include <gmock/gmock.h>

#include "tests/usertables/support/usertables_fixture.h"

namespace lumora::usertables {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::kSchemaRights;
using testkit::Fields;
using testkit::Reply;

// Sets up one information table and a user who may maintain it, so each test can ask for the form
// in its own way. SetUp creates the table as the administrator and then signs in as li, form()
// requests the page, and define() writes field definitions straight into Usr_Fields. Because
// define() goes round the field save, a test can store definitions the save might not produce, but
// it must add the matching table columns itself.
class RecordForm : public testing::UserTablesTest {
 protected:
  // The order matters: the table can only be made under the schema rights, and li's right carries
  // the table's key in its name, so it can't be built before makeTable has returned.
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
    info_ = makeTable("I");
    signIn("li", {"CHKINF" + std::to_string(info_)});
  }
  // key is sent as UsrID (the record) and table as CurrentUsrID (the table). Left out, both still
  // go into the query as empty parameters rather than being absent.
  Reply form(const std::string& type, const std::string& mode, const std::string& key = "",
             const std::string& table = "") {
    return get("/Usr_NewRow.asp", {{"addoreditinfo", mode}, {"UsrID", key}, {"CurrentUsrID", table}, {"TableType", type}});
  }
  std::string infoTable() const { return "OA_Lumora_" + std::to_string(info_); }
  // Adds the definition row only, no column. zdmc comes with its two-byte PQ prefix, which
  // substr(2) cuts for the display name: "PQ名称" gives "名称".
  void define(const std::string& zdmc, const std::string& zdlx, const std::string& extraColumns = "",
              const std::string& extraValues = "", const std::string& table = "") {
    // extraColumns and extraValues are spliced in as they stand, so each must begin with a comma
    // and quote its own texts. ", zdqsz" with ", '7'" ends the statement in "plsx, zdqsz) VALUES
    // (?, ?, ?, ?, 1, '7')". With plsx 1 on all rows, the tests count on fields being numbered in
    // the order they were defined.
    exec("INSERT INTO Usr_Fields (TableName, zdmc, XSMC, zdlx, plsx" + extraColumns + ") VALUES (?, ?, ?, ?, 1" +
             extraValues + ")",
         {table.empty() ? infoTable() : table, zdmc, zdmc.substr(2), zdlx});
  }
  long long info_ = 0;
};

TEST_F(RecordForm, RightsAndTablesByKind) {
  // Signed in without any right: the customer, asset and empty kinds answer with an empty page,
  // while an information table answers with a message.
  signIn("nobody");
  EXPECT_EQ(form("C", "add").body, "");
  EXPECT_EQ(form("S", "add").body, "");
  EXPECT_EQ(form("", "add").body, "");
  EXPECT_EQ(form("I", "add", "", std::to_string(info_)).body, "对不起，您没有维护该信息表的权限");
  // The kind is matched by case. A small "c" isn't the customer kind, so the page looks for a
  // table under that key and reports that it doesn't exist.
  EXPECT_EQ(form("c", "add", "", "ZQ_Customer").body, "表已经不存在！");
  EXPECT_EQ(form("A", "add", "", "99").body, "表已经不存在！");
  // A form table named with the type of another still needs its own right.
  EXPECT_EQ(form("A", "add", "", std::to_string(info_)).body, "对不起，您没有维护该信息表的权限");
  // Still signed in as nobody: a vehicle application can be started without any right.
  EXPECT_THAT(form("CAR", "add").body, HasSubstr("<title>新增用车申请</title>"));
  signIn("clerk", {"CHKQAA01"});
  EXPECT_THAT(form("C", "add").body, HasSubstr("<title>新建客户资料</title>"));
  // CHKQAA01 covers new customers only. Opening one for editing takes CHKQAA10 as well, which the
  // next test grants.
  EXPECT_EQ(form("C", "edit", "x").body, "");
  // A mode that is neither add nor edit ends in the error page, even for a kind that needs no
  // right.
  EXPECT_THAT(form("CAR", "view").body, HasSubstr(" Error "));
}

TEST_F(RecordForm, CustomerFormNeverShowsThePassword) {
  signIn("clerk", {"CHKQAA01", "CHKQAA10"});
  Reply add = form("C", "add");
  // A new customer's account name is typed in. On an edit it is plain text with a hidden input, so
  // the name that identifies the row can't be changed there.
  EXPECT_THAT(add.body, HasSubstr("<input type=\"text\" name=\"UserName\" class=\"longtext\" maxlength=\"16\" value=\"\">"));
  // Opening the form also leaves its own address in the session, with UserName empty because no
  // customer was named.
  EXPECT_EQ(session().get("CurrentURL").toText(), "Usr_NewRow.asp?addoreditinfo=add&UserName=&TableType=C");
  EXPECT_THAT(add.body, HasSubstr("客户账号</font>&nbsp;<font color=\"#ff0000\">*</font>"));
  EXPECT_THAT(add.body, Not(HasSubstr("返回")));
  // The password column holds a recognisable text, so that its absence from the page can be
  // checked. The angle brackets in the name show whether values are escaped.
  exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress) VALUES ('kh1', '客<户>', 'secret-hash', 'a@b.cn')");
  const Reply edit = form("C", "edit", "kh1");
  EXPECT_THAT(edit.body, HasSubstr("<td>kh1<input type=\"hidden\" name=\"UserName\""));
  EXPECT_THAT(edit.body, HasSubstr("value=\"客&lt;户&gt;\""));
  EXPECT_THAT(edit.body, Not(HasSubstr("secret-hash")));
  EXPECT_THAT(edit.body, HasSubstr("value=\"返回\""));
  EXPECT_THAT(edit.body, HasSubstr("<title>修 改 客 户 信 息</title>"));
}

TEST_F(RecordForm, ApplicationsOpenForTheirApplicantBeforeApproval) {
  // The four rows get keys 1 to 4 in this order, and the requests below use those numbers: li's
  // own at 0, li's own in approval, wang's at 0, and li's refused one at 9999.
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason, SDate) VALUES ('li', 0, '出差', '2026-1-5 8:00')");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason) VALUES ('li', 3, '在审批')");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason) VALUES ('wang', 0, '别人的')");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, ApplyReason) VALUES ('li', 9999, '被拒绝')");
  Reply r = form("CAR", "edit", "1", "-1");
  EXPECT_THAT(r.body, HasSubstr(">出差</textarea>"));
  // The start time comes back as it was stored, "2026-1-5 8:00", without being padded to the
  // pattern shown beside the input.
  EXPECT_THAT(r.body, HasSubstr("name=\"Sdate\" class=\"middletext\" maxlength=\"50\" value=\"2026-1-5 8:00\"> YYYY-MM-DD HH:MM"));
  EXPECT_THAT(r.body, HasSubstr("name=\"Workstag\" value=\"1\"></td><td>开始进入审批流程"));
  EXPECT_THAT(r.body, HasSubstr("value=\"刷新\""));
  // Each key breaks one half of the rule. Row 2 belongs to li but stands at 3, and row 3 stands at
  // 0 but belongs to wang, so both owner and state have to be checked.
  for (const char* key : {"2", "3"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(form("CAR", "edit", key, "-1").body, "对不起，您不能修改该记录。");
  }
  EXPECT_THAT(form("CAR", "edit", "4", "-1").body, HasSubstr(">被拒绝</textarea>"));
  // A key without a row is an error, not a refusal, so the two cases stay distinguishable.
  EXPECT_THAT(form("CAR", "edit", "99", "-1").body, HasSubstr(" Error "));
}

TEST_F(RecordForm, MeetingRoomShowsTheRoomName) {
  exec("INSERT INTO OA_MeetingRoom_Infor (Name) VALUES ('一号<厅>')");
  exec("INSERT INTO OA_MeetingRoom_Apply (UserName, WorkStag, MeetingRoomID) VALUES ('li', 0, 1)");
  const Reply r = form("MeetingRoom", "edit", "1", "-2");
  // The hidden input carries the room's key back to the save. The readonly one only displays the
  // name, looked up in OA_MeetingRoom_Infor and escaped.
  EXPECT_THAT(r.body, HasSubstr("name=\"MeetingRoomID\" value=\"1\"><input type=\"text\" readonly id=\"MeetingRoomDis\" "
                                "name=\"MeetingRoomDis\" class=\"middletext\" value=\"一号&lt;厅&gt;\">"));
  EXPECT_THAT(r.body, HasSubstr("<title>修改会议申请</title>"));
}

TEST_F(RecordForm, AssetsFollowTheOwnDepartmentScope) {
  // Departments 1 > 2 > 3 form one branch and 4 stands alone. Asset 1 belongs to 3 and asset 2 to
  // 4, so a user in 2 has one asset beneath and one outside.
  exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES ('总部', 0, 1)");   // 1
  exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES ('财务', 1, 1)");   // 2
  exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES ('出纳', 2, 1)");   // 3
  exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES ('分部', 0, 2)");   // 4
  exec("INSERT INTO Assets (TagTitle, Name, AssetNotes) VALUES ('ZC1', '电脑', '<br><br>记录')");
  exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (1, '2', '3')");
  exec("INSERT INTO Assets (TagTitle, Name) VALUES ('ZC2', '桌子')");
  exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (2, '2', '4')");
  // The third argument places keeper in department 2. CHKASS02 then reaches 2 and what lies below
  // it, so asset 1 opens through its owner 3 and asset 2 is refused.
  signIn("keeper", {"CHKASS02"}, 2);
  const Reply mine = form("S", "edit", "1");
  EXPECT_THAT(mine.body, HasSubstr("<OPTION selected value=3>|--|--|--出纳</OPTION>"));
  EXPECT_THAT(mine.body, HasSubstr("<option value=\"2\">财务</option>"));
  // The department list is cut to the same scope, so keeper can't hand an asset to a department
  // outside it.
  EXPECT_THAT(mine.body, Not(HasSubstr("分部")));
  EXPECT_THAT(mine.body, HasSubstr("<div id=\"ToB\" name=\"ToB\" style=\"display:block\">"));
  // The log is written out as markup, its <br> tags unescaped. That works only because the save
  // encodes the typed text before adding it to the log.
  EXPECT_THAT(mine.body, HasSubstr("<div id=\"innerNice\"><br><br>记录</div>"));
  EXPECT_EQ(form("S", "edit", "2").body, "对不起，您不能修改该记录。");
  // CHKASS01 has no scope: boss sits in 4, yet opens an asset owned by 3 and is offered
  // departments of both branches.
  signIn("boss", {"CHKASS01"}, 4);
  EXPECT_THAT(form("S", "edit", "1").body, HasSubstr("<option value=\"4\">分部</option>"));
  const Reply add = form("S", "add");
  EXPECT_THAT(add.body, HasSubstr("name=\"rad\" onclick=\"ToType('1')\" checked>员工"));
  EXPECT_THAT(add.body, HasSubstr("<fieldset align=\"center\" style=\"border:1px solid #6699cc;height:120\"><legend><b>资产信息</b>"));
  EXPECT_THAT(add.body, Not(HasSubstr("为必填项")));
}

// A stored department owner that is no key (a hand-edited or damaged row)
// opens the form with no department chosen, never an error report.
TEST_F(RecordForm, AStoredOwnerThatIsNoKeySelectsNoDepartment) {
  exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES ('总部', 0, 1)");
  // Department 2 has to exist. A lenient reading of "2.5" would give 2 and select it, which the
  // check on "selected value=2" would catch.
  exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES ('财务', 1, 1)");
  exec("INSERT INTO Assets (TagTitle, Name) VALUES ('ZC1', '电脑')");
  signIn("boss", {"CHKASS01"}, 1);
  // The values cover a number too large for 64 bits, a fraction, a negative number and plain text.
  for (const char* owner : {"99999999999999999999", "2.5", "-2", "abc"}) {
    SCOPED_TRACE(owner);
    exec("DELETE FROM AssetAssignment");
    exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (1, '2', ?)", {owner});
    const Reply r = form("S", "edit", "1");
    EXPECT_EQ(r.status, 200);
    // A failure that was caught and logged could still leave a normal-looking page, so the log
    // must be empty too.
    EXPECT_TRUE(r.logLines.empty());
    EXPECT_THAT(r.body, HasSubstr("<option value=\"1\">总部</option>"));
    EXPECT_THAT(r.body, Not(HasSubstr("selected value=2")));
  }
  exec("DELETE FROM AssetAssignment");
  // Blanks around a valid key are tolerated: ' 2 ' still selects department 2.
  exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (1, '2', ' 2 ')");
  EXPECT_THAT(form("S", "edit", "1").body, HasSubstr("<OPTION selected value=2>"));
}

TEST_F(RecordForm, DefinedFieldsOfEachType) {
  // bnwk '1' marks the field as required, which shows as the red asterisk. With the length list
  // '4,6-8' the input is expected without a maxlength.
  define("PQ名称", "字符型", ", zdqsz, bnwk, zdcd, xdcd", ", '北京', '1', '4,6-8', '1'");
  // bhrq asks for the date part and bhsj for the time part. The next definition sets bhsj to '0'
  // and must therefore get no hour input.
  define("PQ日期", "日期时间型", ", bhrq, bhsj", ", '1', '1'");
  define("PQ只日", "日期时间型", ", bhrq, bhsj", ", '1', '0'");
  define("PQ是否", "逻辑型", ", zdqsz", ", '是&否'");
  // cszly '0' means the list is written out in zdqsz, split at "&", and yxdx '1' allows several
  // choices. With cszly '1', as in the next two, zdqsz is a statement whose rows become the
  // options.
  define("PQ城市", "下拉列表型", ", zdqsz, cszly, yxdx", ", ' 北京 & 上海 &天津', '0', '1'");
  define("PQ部门", "下拉列表型", ", zdqsz, cszly, yxdx", ", 'SELECT DepartName FROM ZQ_Department ORDER BY DepartName', '1', '0'");
  define("PQ坏源", "下拉列表型", ", zdqsz, cszly, yxdx", ", 'DELETE FROM ZQ_Department', '1', '0'");
  define("PQ照片", "图片型", ", xdtp, photowidth, photoheight", ", '1', '120', '160'");
  define("PQ数量", "数字型", ", zdqsz", ", '7'");
  // define() added no columns, and a definition without its column stops the whole form, so all
  // nine are created before the first request.
  for (const char* c : {"PQ名称", "PQ日期", "PQ只日", "PQ是否", "PQ城市", "PQ部门", "PQ坏源", "PQ数量"})
    db().addColumn(infoTable(), db::ColumnDef{c, db::ColumnType::VarChar, 100});
  db().addColumn(infoTable(), db::ColumnDef{"PQ照片", db::ColumnType::Image});
  exec("INSERT INTO ZQ_Department (DepartName) VALUES ('乙部')");
  exec("INSERT INTO ZQ_Department (DepartName) VALUES ('甲部')");

  const Reply add = form("I", "add", "", std::to_string(info_));
  const std::string& a = add.body;
  EXPECT_THAT(a, HasSubstr("<input type=\"hidden\" id=\"myzdsm\" name=\"myzdsm\" value=\"9\">"));
  EXPECT_THAT(a, HasSubstr("id=\"myzdmc1\" name=\"myzdmc1\" value=\"名称\""));
  EXPECT_THAT(a, HasSubstr("<input type=\"text\" name=\"zd1\" id=\"zd1\" class=\"longtext\" size=\"50\" value=\"北京\">"));
  EXPECT_THAT(a, HasSubstr("名称</font><font color=\"#ff0000\">&nbsp;*</font>"));
  // Option values are trimmed but labels keep their inner blanks. Only the outer ends of the whole
  // list are cut, so 北京 loses its leading blank and 上海 keeps both.
  EXPECT_THAT(a, HasSubstr("<option value=\"北京\">北京 </option><option value=\"上海\"> 上海 </option>"
                           "<option value=\"天津\">天津</option>"));
  EXPECT_THAT(a, HasSubstr("<select name=\"zdxlMX5\" multiple"));
  EXPECT_THAT(a, HasSubstr("<select name=\"zdxlSx6\" style=\"width:260\"><option value=\"\"></option>"
                           "<option value=\"乙部\">乙部</option><option value=\"甲部\">甲部</option></select>"));
  // The statement is never sent to the browser; a refused one lists nothing.
  EXPECT_THAT(a, Not(HasSubstr("SELECT DepartName")));
  EXPECT_THAT(a, HasSubstr("<select name=\"zdxlSx7\" style=\"width:260\"><option value=\"\"></option></select>"));
  // The DELETE given as a list source must not have run: both departments are still there.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Department").toInt64(), 2);
  EXPECT_THAT(a, HasSubstr("请选择需要上传的图片120*160<input type=\"file\" name=\"zd8\""));
  // The definition's '7' is not filled in here. Unlike the text field, the number input opens
  // empty.
  EXPECT_THAT(a, HasSubstr("name=\"zd9\" id=\"zd9\" maxlength=\"20\" class=\"longtext\" size=\"50\" value=\"\">"));
  EXPECT_THAT(a, HasSubstr("value=\"是\">是&nbsp;&nbsp;<input type=\"radio\" id=\"zd4\" name=\"zd4\" value=\"否\">否"));

  // The dates are in the form the record save stores them, including the trailing blank of a date
  // without a time. 数量 is left out and stays null.
  exec("INSERT INTO " + infoTable() + " (PQ名称, PQ日期, PQ只日, PQ是否, PQ城市, PQ部门, PQ照片) VALUES"
       " ('<b>', '2005-03-07 08:05:09', '2005-03-07 ', '否', '北京&天津', '甲部', ?)",
       {Value::bytes(Bytes("GIF89a", 6))});
  const Reply edit = form("I", "edit", "1", std::to_string(info_));
  const std::string& e = edit.body;
  EXPECT_THAT(e, HasSubstr("value=\"&lt;b&gt;\""));
  // The stored text is cut into its parts with leading zeros kept, so "2005-03-07 08:05:09" fills
  // the inputs of field 2 with 2005, 03, 07, 08 and 09.
  for (const char* part : {"id=\"zdyear2\" class=\"yeartext\" maxlength=\"4\" size=\"4\" value=\"2005\"",
                           "id=\"zdmonth2\" class=\"monthtext\" maxlength=\"2\" size=\"2\" value=\"03\"",
                           "id=\"zdday2\" class=\"monthtext\" maxlength=\"2\" size=\"2\" value=\"07\"",
                           "id=\"zdhour2\" class=\"monthtext\" maxlength=\"2\" size=\"2\" value=\"08\"",
                           "id=\"zdsecond2\" class=\"monthtext\" maxlength=\"2\" size=\"2\" value=\"09\"",
                           "id=\"zdyear3\" class=\"yeartext\" maxlength=\"4\" size=\"4\" value=\"2005\"",
                           "id=\"zdday3\" class=\"monthtext\" maxlength=\"2\" size=\"2\" value=\"07\""}) {
    SCOPED_TRACE(part);
    EXPECT_THAT(e, HasSubstr(part));
  }
  EXPECT_THAT(e, Not(HasSubstr("zdhour3")));
  EXPECT_THAT(e, HasSubstr("value=\"否\" checked>否"));
  // The stored "北京&天津" is split again, so the first and third options are selected and 上海 is not.
  EXPECT_THAT(e, HasSubstr("<option value=\"北京\" selected>北京 </option><option value=\"上海\"> 上海 </option>"
                           "<option value=\"天津\" selected>天津</option>"));
  EXPECT_THAT(e, HasSubstr("<option value=\"甲部\" selected>甲部</option>"));
  // The picture is fetched by a separate request naming table, kind, record and field. The field
  // name goes without its PQ prefix, percent-encoded as UTF-8.
  EXPECT_THAT(e, HasSubstr("<img src=\"Usr_showpic.asp?CurrentUsrID=" + std::to_string(info_) +
                           "&amp;TableType=I&amp;UsrID=1&amp;zdmc=%E7%85%A7%E7%89%87\""));
  EXPECT_THAT(e, HasSubstr("width=\"120\" height=\"160\""));
  EXPECT_THAT(e, HasSubstr("<title> 修 改 记 录 </title>"));
}

TEST_F(RecordForm, ADefinitionWithoutItsColumnStopsTheForm) {
  // Only the definition is stored and no column is added, so the form must end in the error page
  // rather than skip the field.
  define("PQ丢失", "字符型");
  EXPECT_THAT(form("I", "add", "", std::to_string(info_)).body, HasSubstr(" Error "));
}

TEST_F(RecordForm, FrameLoadsTheFormWithItsParameters) {
  // No signIn follows the new session: the frame just passes its parameters on to the form page,
  // where rights and records are checked.
  newSession();
  const Reply r = get("/Usr_NewRowMain.asp", {{"addoreditinfo", "add"}, {"CurrentUsrID", "-1"}, {"TableType", "CAR"}});
  EXPECT_THAT(r.body, HasSubstr("<title>添加新记录</title>"));
  // UsrID wasn't given and is passed on empty, and the separators are escaped because the address
  // stands in an attribute.
  EXPECT_THAT(r.body, HasSubstr("src=\"Usr_NewRow.asp?addoreditinfo=add&amp;UsrID=&amp;CurrentUsrID=-1&amp;TableType=CAR\""));
  EXPECT_THAT(get("/Usr_NewRowMain.asp", {{"addoreditinfo", "x"}}).body, HasSubstr("<title></title>"));
}

}  // namespace
}  // namespace lumora::usertables
