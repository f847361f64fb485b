// The one entry and edit form of a record of every engine table: the fixed
// rows of customers, assets and the two application kinds, one row per
// field definition (each input numbered by its definition's position and
// carrying the definition's name, which the save matches again), the
// closing rows and the client checks that follow the definitions.
#include "usertables/entry/pages.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "platform/value/whole.h"
#include "runtime/access/new_password.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/field_inputs.h"
#include "runtime/output/trees.h"
#include "usertables/engine_tables.h"
#include "usertables/record_access.h"

namespace lumora::usertables::entry {
namespace {

// Writes the HTML form that adds or edits one record of an engine table. I_init checks the rights,
// resolves the table and, for an edit, loads the record; it then writes the page from top to
// bottom: script, fixed rows, defined fields, closing part. A Form carries the context, table,
// mode, record and column names to the writers, so it has to be filled before the first of them
// runs. Refusals come before any markup, so a refused request gets a short message at most. The
// client script is joined from pieces, one of which leaves a function open for the next, so the
// order of the writes is part of its syntax.
constexpr std::string_view kNoTable = "表已经不存在！";
constexpr std::string_view kNoInfoRight = "对不起，您没有维护该信息表的权限";
constexpr std::string_view kNotYours = "对不起，您不能修改该记录。";

// Holds the context by reference and so must not outlive the request. The column names are filled
// in both modes, the record in edit mode alone.
struct Form {
  runtime::PageContext& ctx;
  RecordTable table;
  bool edit = false;
  std::optional<db::Row> record;  // edit mode only
  std::vector<std::string> columns;
  // Without a record each column reads as an empty Value, which lets the row writers use the same
  // code for adding and editing.
  Value stored(std::string_view column) const { return record ? (*record)[column] : Value(); }
  std::string text(std::string_view column) const { return stored(column).toText(); }
};

// The checks of the fixed fields: the block of the page's own type.
std::string fixedChecks(const std::string& type) {
  // These blocks become the body of IsNotOkNewRecord, where f is the form. Each failed check
  // returns at once, so their order is the order in which the user meets the messages. A type
  // without a block gets an empty text.
  if (type == "CAR")
    return R"(  if (vbTrim(f.ApplyReason.value) == "") return refuse("请填写申请事由", f.ApplyReason);
  if (vbTrim(f.Sdate.value) == "") return refuse("请填写开始时间", f.Sdate);
  if (!IsDate(vbTrim(f.Sdate.value))) return refuse("请输入正确的开始时间，时间输入格式为 YYYY-MM-DD HH:MM", f.Sdate);
  if (vbTrim(f.Edate.value) == "") return refuse("请填写结束时间", f.Edate);
  if (!IsDate(vbTrim(f.Edate.value))) return refuse("请输入正确的结束时间，时间输入格式为 YYYY-MM-DD HH:MM", f.Edate);
  if (vbTrim(f.Persons.value) == "") return refuse("请填写乘车人数", f.Persons);
  if (!IsNumeric(vbTrim(f.Persons.value))) return refuse("乘车人数必须为数字", f.Persons);
)";
  // The room's key sits in a hidden input, which cannot take the focus, so its check passes null
  // in place of a field.
  if (type == "MeetingRoom")
    return R"(  if (vbTrim(f.ApplyReason.value) == "") return refuse("请填写申请事由", f.ApplyReason);
  if (vbTrim(f.MeetingRoomID.value) == "") return refuse("选择会议室", null);
  if (vbTrim(f.Sdate.value) == "") return refuse("请填写开始时间", f.Sdate);
  if (!IsDate(vbTrim(f.Sdate.value))) return refuse("请输入正确的开始时间，时间输入格式为 YYYY-MM-DD HH:MM", f.Sdate);
  if (vbTrim(f.Edate.value) == "") return refuse("请填写结束时间", f.Edate);
  if (!IsDate(vbTrim(f.Edate.value))) return refuse("请输入正确的结束时间，时间输入格式为 YYYY-MM-DD HH:MM", f.Edate);
)";
  // An empty password is refused when adding; when editing, that check lets it through. The block
  // calls newPasswordTooLong, and I_init writes newPasswordCheckScript for this type. In the raw
  // string \n reaches the browser as an escape; a real line break there would break the JavaScript
  // string.
  if (type == "C")
    return R"(  var legal = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  if (f.UserName.value == "") return refuse("请填写客户账号", f.UserName);
  if (!allIn(f.UserName.value, legal)) return refuse("客户账号含有非法字符！\n合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。", f.UserName);
  if (f.addoreditinfo.value == "add" && f.UserPassWord.value == "") return refuse("请填写密码", f.UserPassWord);
  if (!allIn(f.UserPassWord.value, legal)) return refuse("密码中含有非法字符！\n合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。", f.UserPassWord);
  if (newPasswordTooLong(f.UserPassWord)) return false;
  if (f.UserPassWord.value != f.PassWord.value) {
    alert("两次输入的密码不一致，请重新输入！");
    f.UserPassWord.value = "";
    f.PassWord.value = "";
    f.UserPassWord.focus();
    return false;
  }
  if (f.TureName.value == "") return refuse("请填写客户姓名", f.TureName);
  if (f.EmailAddress.value != "" && !IsValidEmail(f.EmailAddress.value)) return refuse("请填写正确的邮件地址！", f.EmailAddress);
)";
  if (type == "S") return "  if (f.TagTitle.value == \"\") return refuse(\"请填写资产编号\", f.TagTitle);\n";
  return {};
}

// The script block's opening and the form's own functions around the
// shared field-check helpers.
constexpr std::string_view kScriptOpen = "<script id=\"clientEventHandlersJS\" language=\"javascript\">\n<!--\n";

// The last function stays open on purpose of the pieces that follow: fixedChecks and then
// kFieldChecksScript continue it. ToType shows one of the three owner blocks and notes its number
// in OwnerType; an unknown number changes nothing. openWinPeople splits the picker's answer at the
// first "#": "abc#Name" puts abc into UserName and Name into UserNameDis. Without a "#" the whole
// answer goes to UserName and the shown name is emptied.
constexpr std::string_view kOwnFunctions = R"JS(function ToType(number) {
  var cells = {"1": "ToR", "2": "ToB", "3": "ToA"};
  if (!cells[number]) return;
  for (var k in cells) document.getElementById(cells[k]).style.display = k == number ? "block" : "none";
  document.formnewrow.OwnerType.value = number;
}
function openWinPeople(url) {
  pickerOpen(url, {width: 250, height: 300}, function (value) {
    if (!value) return;
    var at = value.indexOf("#");
    document.formnewrow.UserName.value = at < 0 ? value : value.substring(0, at);
    document.formnewrow.UserNameDis.value = at < 0 ? "" : value.substring(at + 1);
  });
}
function IsNotOkNewRecord() {
  var f = document.formnewrow;
)JS";

// The heading flag tells the text in the page from the one in the title element. It makes a
// difference in two cases: adding an application of type A, and editing a record of a type that
// has no line of its own here.
std::string title(const std::string& type, bool edit, bool heading) {
  if (type == "A") return edit ? "修 改 申 请 单" : heading ? "填写申请单" : "填写新申请";
  if (type == "C") return edit ? "修 改 客 户 信 息" : "新建客户资料";
  if (type == "S") return edit ? "修 改 资 产 信 息" : "新建资产信息";
  if (type == "CAR") return edit ? "修改用车申请" : "新增用车申请";
  if (type == "MeetingRoom") return edit ? "修改会议申请" : "添加会议申请";
  return edit ? (heading ? " 修 改 记 录" : " 修 改 记 录 ") : "添加新记录";
}

// One fixed row: the label (with the red mark of a required row) and the cell.
class FixedRows {
 public:
  // The form is kept by reference and the rows are counted from here, so a page needs one
  // FixedRows for its whole block of fixed rows.
  FixedRows(Form& f) : f_(f) {}
  // The cell goes out as markup, so the caller encodes any stored value in it, as text and area
  // do.
  void row(std::string_view label, bool mark, const std::string& cell) {
    ++n_;
    const bool odd = n_ % 2 == 1;
    std::string input = cell;
    // The first row also carries the hidden AddOrEdit, which is thus sent once. A second FixedRows
    // on the same form would send it again.
    if (n_ == 1)
      input += "<input type=\"hidden\" name=\"AddOrEdit\" maxlength=\"" +
               std::string(f_.table.type == "S" ? "50" : "16") + "\" value=\"" +
               html::attr(f_.ctx.request["addoreditinfo"]) + "\">";
    f_.ctx.response.write(std::string("<tr bgcolor=\"") + (odd ? "#E1E1E1\" height=\"21\"" : "#C2D4E9\" height=\"23\"") +
                          "><td nowrap>&nbsp;<font color=\"ff6000\">" + std::string(label) + "</font>" +
                          (mark ? "&nbsp;<font color=\"#ff0000\">*</font>" : "") + "</td><td>" + input +
                          "</td></tr>\r\n");
  }
  // The name serves both as the input's name and as the column read from the record, so the two
  // must be spelled alike.
  std::string text(std::string_view name, std::string_view cls, int maxlength) {
    return "<input type=\"text\" name=\"" + std::string(name) + "\" class=\"" + std::string(cls) +
           "\" maxlength=\"" + std::to_string(maxlength) + "\" value=\"" + html::attr(f_.text(name)) + "\">";
  }
  std::string area(std::string_view name) {
    // A textarea holds its value as element content, hence html::text here and html::attr in the
    // inputs.
    return "<textarea id=\"" + std::string(name) + "\" name=\"" + std::string(name) +
           "\" rows=\"3\" cols=\"50\" class=\"longtext\">" + html::text(f_.text(name)) + "</textarea>";
  }

 private:
  Form& f_;
  int n_ = 0;
};

constexpr std::string_view kHint = " YYYY-MM-DD HH:MM";

void writeCustomerRows(Form& f) {
  FixedRows r(f);
  if (f.edit) {
    // When editing, the account is shown as plain text, and the hidden input keeps UserName in the
    // post. The client check reads f.UserName in both modes, so the input has to exist in both.
    r.row("客户账号", false, html::text(f.text("UserName")) + "<input type=\"hidden\" name=\"UserName\" "
          "class=\"longtext\" maxlength=\"16\" value=\"" + html::attr(f.text("UserName")) + "\">");
  } else {
    r.row("客户账号", true, "<input type=\"text\" name=\"UserName\" class=\"longtext\" maxlength=\"16\" value=\"\">");
  }
  r.row("客户姓名", true, r.text("TureName", "longtext", 15));
  // The stored password never reaches the page.
  r.row("客户密码", true,
        runtime::newPasswordInput("UserPassWord", "longtext", runtime::InputId::None,
                                  runtime::newPasswordHint(f.ctx)));
  // The client check compares this input with UserPassWord and empties both when they differ, so
  // the names here and in fixedChecks belong together.
  r.row("重复密码", true, runtime::newPasswordInput("PassWord", "longtext"));
  r.row("电子邮件", false, r.text("EmailAddress", "longtext", 100));
}

void writeAssetRows(Form& f) {
  FixedRows r(f);
  // The asset's key travels hidden in the same cell. A new asset has none yet and sends it empty.
  r.row("资产编号", !f.edit, r.text("TagTitle", "longtext", 50) +
        "<input type=\"hidden\" name=\"OAID\" class=\"longtext\" maxlength=\"50\" value=\"" +
        html::attr(f.edit ? f.text("OAID") : "") + "\">");
  r.row("资产名称", false, r.text("Name", "longtext", 50));
}

void writeApplicationRows(Form& f) {
  FixedRows r(f);
  // I_init calls this for CAR and MeetingRoom alone, so whatever is not a car is a meeting room.
  const bool car = f.table.type == "CAR";
  r.row("申请事由", !f.edit, r.area("ApplyReason"));
  if (car) {
    r.row("行车路线", false, r.area("RouteLine"));
    r.row("乘车人数", true, r.text("Persons", "longtext", 8));
  } else {
    const std::string room = f.text("MeetingRoomID");
    std::string name;
    // The record holds the room's key, and the name is fetched just for display. A blank key is
    // skipped, so the number conversion never sees it.
    if (f.edit && !vb::trim(room).empty())
      name = f.ctx.db().scalar("SELECT Name FROM OA_MeetingRoom_Infor WHERE OAID = ?",
                               {Value(room).toInt64()}).toText();
    r.row("会议室", true, "<input type=\"hidden\" id=\"MeetingRoomID\" name=\"MeetingRoomID\" value=\"" +
          html::attr(room) + "\"><input type=\"text\" readonly id=\"MeetingRoomDis\" name=\"MeetingRoomDis\" "
          "class=\"middletext\" value=\"" + html::attr(name) + "\"><input type=\"button\" id=\"button2\" "
          "name=\"button2\" class=\"buttons02\" value=\"选择\" "
          "onclick=\"openWin('meetingroom/MeetingRoom_ListShortMain.asp')\">");
  }
  r.row("开始时间", true, r.text("Sdate", "middletext", 50) + std::string(kHint));
  r.row("结束时间", true, r.text("Edate", "middletext", 50) + std::string(kHint));
  r.row("备注", false, r.area("Remark"));
}

void writeAssetOwner(Form& f) {
  auto& ctx = f.ctx;
  auto& out = ctx.response;
  // A new asset, or one without an assignment row, starts as kind "1" with no owner, which shows
  // the employee block with empty inputs.
  std::string kind = "1", owner;
  if (f.edit) {
    const db::Recordset a = ctx.db().query(
        "SELECT OwnerType, OwnerValue FROM AssetAssignment WHERE AssetID = ?", {f.stored("OAID")});
    if (!a.eof()) {
      kind = a["OwnerType"].toText();
      owner = a["OwnerValue"].toText();
    }
  }
  // The visible block and the checked radio button both follow from kind, so they agree when the
  // page opens; ToType keeps OwnerType in step after that.
  auto shown = [&](const char* k) { return std::string(kind == k ? "block" : "none"); };
  auto radio = [&](const char* k, const char* label) {
    return std::string("<input type=\"radio\" name=\"rad\" onclick=\"ToType('") + k + "')\"" +
           (kind == k ? " checked" : "") + ">" + label;
  };
  // All three owner blocks are in the page and differ in their display style alone. A block hidden
  // that way still posts its inputs, so OwnerType is what records the choice. For kind "3", ToA is
  // shown while ToR and ToB are hidden.
  out.write("<br><fieldset align=\"center\" style=\"border:1px solid #6699cc;height:90\"><legend><b>分配信息</b>"
            "</legend><br>\r\n<table style=\"border-collapse:collapse\" bordercolor=\"#003466\" cellspacing=\"0\" "
            "cellpadding=\"1\" width=\"98%\" align=\"center\" border=\"1\">\r\n<tr height=\"21\" bgcolor=\"#E1E1E1\"><td>" +
            radio("1", "员工") + radio("2", "部门") + radio("3", "资产") + "</td></tr>\r\n<tr height=\"50\"><td>"
            "<input type=\"hidden\" id=\"OwnerType\" name=\"OwnerType\" value=\"" + html::attr(kind) + "\">"
            "<div id=\"ToA\" name=\"ToA\" style=\"display:" + shown("3") + "\">资产编号：<input type=\"text\" "
            "id=\"AssetID\" name=\"AssetID\" maxlength=\"50\" class=\"longtext\" value=\"" + html::attr(owner) +
            "\"></div><div id=\"ToR\" name=\"ToR\" style=\"display:" + shown("1") + "\"><input type=\"button\" "
            "id=\"button4\" name=\"button4\" class=\"buttons02\" title=\"选择员工\" value=\"选择员工\" "
            "onclick=\"openWinPeople('AssetPeopleSelect.asp')\"><input type=\"text\" readonly id=\"UserNameDis\" "
            "name=\"UserNameDis\" maxlength=\"20\" class=\"longtext\" value=\"" +
            html::attr(runtime::showusername(ctx, Value(owner))) + "\"><input type=\"hidden\" id=\"UserName\" "
            "name=\"UserName\" maxlength=\"20\" class=\"longtext\" value=\"" + html::attr(owner) + "\"></div>"
            "<div id=\"ToB\" name=\"ToB\" style=\"display:" + shown("2") + "\"><select name=\"DepartMentID\" "
            "id=\"DepartMentID\"><option value=\"\">----选择部门----</option>");
  // A stored owner that is no department key selects none.
  const std::optional<long long> selectedKey =
      kind == "2" ? whole::read(owner, whole::kFormKey) : std::optional<long long>();
  // The key is turned back into text to be compared with each department's id. Without a key the
  // text is empty, and no department with an id matches it.
  const std::string selected = selectedKey ? std::to_string(*selectedKey) : "";
  // This right decides where the list starts: with it, at every department whose ParentID is 0;
  // without it, at the user's own department as the single root.
  const bool all = runtime::haspower(ctx, Value("CHKASS01"));
  const db::Recordset tops =
      all ? ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = 0 ORDER BY OrderNumber, DepartMentID")
          : ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department WHERE DepartMentID = ?",
                           {ctx.session.get("DepartMentID").toInt64()});
  for (const auto& d : tops) {
    const std::string id = d["DepartMentID"].toText();
    out.write("<option value=\"" + id + "\"" + (id == selected ? " selected" : "") + ">" +
              html::text(d["DepartName"]) + "</option>");
    // Called straight after the root's option and while the select is still open, so that the
    // children follow their own root and not the next one.
    runtime::tabshowdepartmentchild(ctx, d["DepartMentID"], Value(2LL),
                                    selectedKey ? Value(*selectedKey) : Value());
  }
  out.write("</select></div></td></tr>\r\n</table><br></fieldset><br>\r\n");
  // The stored log is shown on the left, and the textarea beside it starts empty because it takes
  // a new entry, not the old text. When adding there is no log to show.
  out.write("<fieldset align=\"center\" style=\"border:1px solid #6699cc;height:90\"><legend><b>资产使用情况</b>"
            "</legend><br>\r\n<table style=\"border-collapse:collapse\" bordercolor=\"#003466\" cellspacing=\"0\" "
            "cellpadding=\"1\" width=\"100%\" align=\"center\" border=\"1\"><tr><td><div id=\"testDiv\" "
            "class=\"resizeMe\"><div id=\"innerNice\">" +
            // The log is the system's own markup, kept as stored; its
            // typed parts were encoded when each entry was written.
            (f.edit ? f.text("AssetNotes") : std::string()) +
            "</div></div></td><td>输入资产使用记录<br><textarea name=\"assetnotes\" rows=\"12\" cols=\"100%\" "
            "wrap=\"on\"></textarea></td></tr></table><br></fieldset>\r\n");
}

int writeDefinedFields(Form& f) {
  auto& ctx = f.ctx;
  // The request's values go through url::param because they become part of a query string; an "&"
  // in one of them would otherwise start a new parameter. The type is taken from the resolved
  // table, not from the request.
  runtime::FieldRows rows{.edit = f.edit,
                          .evenColour = "#C2D4E9",
                          .pictureAddress = "Usr_showpic.asp?CurrentUsrID=" + url::param(ctx.request["CurrentUsrID"]) +
                                            "&TableType=" + url::param(f.table.type) + "&UsrID=" +
                                            url::param(ctx.request["UsrID"])};
  // The definitions are found by the data table's name, and the column names come from the record
  // when editing or from the database when adding. The number returned reaches the page as myzdsm
  // through writeEnd.
  return runtime::writeFieldRows(ctx, rows, fieldDefinitions(ctx, f.table.table), f.columns, f.record);
}

void writeEnd(Form& f, int fields) {
  auto& ctx = f.ctx;
  auto& out = ctx.response;
  const std::string& type = f.table.type;
  if (type == "A" || type == "CAR" || type == "MeetingRoom")
    out.write("<tr bgcolor=\"#f2f8ff\"><td align=\"right\"><input type=\"checkbox\" id=\"Workstag\" "
              "name=\"Workstag\" value=\"1\"></td><td>开始进入审批流程</td></tr>\r\n");
  if (type != "S")
    out.write("<tr height=\"30\" bgcolor=\"#f2f8ff\"><td colspan=\"2\">加&nbsp;<font color=\"#ff0000\">*</font>"
              "&nbsp;为必填项</td></tr>\r\n");
  out.write("</table>\r\n");
  // Closes the fieldset that I_init opens for this type; the two must change together. The owner
  // part follows while the form is still open, so its inputs are posted with the rest.
  if (type == "S") {
    out.write("<br></fieldset><br>\r\n");
    writeAssetOwner(f);
  }
  out.write("<p align=\"right\">");
  // The first three hand the request's own values on to the save. The client check for customers
  // also reads addoreditinfo by this name to tell adding from editing.
  for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
           {"CurrentUsrID", ctx.request["CurrentUsrID"].toText()},
           {"addoreditinfo", ctx.request["addoreditinfo"].toText()},
           {"UsrID", ctx.request["UsrID"].toText()},
           {"myzdsm", std::to_string(fields)}})
    out.write(std::string("<input type=\"hidden\" id=\"") + name + "\" name=\"" + name + "\" value=\"" +
              html::attr(value) + "\">");
  out.write("<input type=\"submit\" id=\"submit1\" name=\"submit1\" class=\"buttons02\" value=\"保存\">");
  // Customers and assets get a way back, and when editing alone. The other types get buttons to
  // reload and to close; the close goes through parent, which is the enclosing window when the
  // form sits in a frame.
  if (type == "C" || type == "S") {
    if (f.edit)
      out.write("&nbsp;&nbsp;<input type=\"button\" id=\"button2\" name=\"button2\" class=\"buttons02\" "
                "value=\"返回\" onclick=\"history.back()\">");
  } else {
    out.write("<input type=\"button\" id=\"button2\" name=\"button2\" class=\"buttons02\" value=\"刷新\" "
              "onclick=\"window.location.reload()\"><input type=\"button\" id=\"button1\" name=\"button1\" "
              "class=\"buttons02\" value=\"关闭\" onclick=\"parent.window.close()\">&nbsp;");
  }
  out.write("</p>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

void checkRights(runtime::PageContext& ctx, const std::string& type, const std::string& mode) {
  // A customer needs one right for adding and another for any other mode, while an asset needs
  // either of two. The right for an information table contains the table's number, so I_init tests
  // it once the table is known.
  if (type == "C" && !runtime::haspower(ctx, Value(mode == "add" ? "CHKQAA01" : "CHKQAA10"))) runtime::endPage();
  if (type == "S" && !runtime::haspower(ctx, Value("CHKASS01")) && !runtime::haspower(ctx, Value("CHKASS02")))
    runtime::endPage();
  if (type.empty()) runtime::endPage();
}

}  // namespace

void PQusrnewrow::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string type = ctx.request["TableType"].toText();
  const std::string mode = ctx.request["addoreditinfo"].toText();
  checkRights(ctx, type, mode);
  // A type or key that names no table ends the page here, so the code below can use the table
  // without testing it again.
  const std::optional<RecordTable> table = recordTableOf(ctx, type, ctx.request["CurrentUsrID"]);
  if (!table) {
    ctx.response.write(kNoTable);
    runtime::endPage();
  }
  // The right's name is built from the table's number: number 12 asks for CHKINF12.
  if (table->info && !runtime::haspower(ctx, Value("CHKINF" + std::to_string(table->number)))) {
    ctx.response.write(kNoInfoRight);
    runtime::endPage();
  }
  // Past this line the mode is one of the two words, so a false edit flag means adding.
  if (mode != "add" && mode != "edit") throw VbError(vberr::kInvalidCall, "addoreditinfo must be add or edit");
  Form f{ctx, *table, mode == "edit"};
  if (f.edit) {
    // The key value is bound as a parameter. Where the key column is UserName, the request's UsrID
    // is an account and stays text; otherwise it is read as a number, and 0 stands in when it
    // gives none.
    const db::Recordset rs = ctx.db().query(
        "SELECT * FROM " + ctx.db().driver().quoteIdent(table->table) + " WHERE " + table->key + " = ?",
        {table->key == "UserName" ? ctx.request["UsrID"] : Value(ctx.request.number("UsrID").value_or(0))});
    // Has to come before the row is read: an empty result has no current row to copy.
    if (rs.eof()) throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
    f.record = rs.row();
    for (int c = 0; c < rs.fieldCount(); ++c) f.columns.push_back(rs.fieldName(c));
    // The list offers an application for changing to its applicant while
    // it waits to be submitted (or was refused); an asset within the
    // user's scope.
    if ((table->application && !mayChangeApplication(ctx, *f.record)) ||
        (type == "S" && !assetInScope(ctx, f.record->operator[]("OAID")))) {
      // The tests above need the stored record, which is why the refusal comes after the query. No
      // markup has been written yet, so the message stands alone.
      ctx.response.write(kNotYours);
      runtime::endPage();
    }
  } else {
    // When adding there is no recordset to take the names from, so the database is asked for the
    // table's columns.
    f.columns = ctx.db().columnsOf(table->table);
    if (type == "C" || type == "S" || type == "CAR" || type == "MeetingRoom")
      ctx.session.set("CurrentURL", "Usr_NewRow.asp?addoreditinfo=add&UserName=&TableType=" + type);
  }

  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\r\n<title>" +
            html::text(title(type, f.edit, false)) + "</title>\r\n</head>\r\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\r\n" + runtime::pickerScriptTag() +
            "\r\n<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n"
            "<STYLE>#testDiv{border:2px outset white;padding:2px;margin:0px;left:30px;z-index:2;width:300px;"
            "height:200px;overflow:hidden;color:#3969a5;background-color:buttonface}#innerNice{border:2px inset "
            "white;padding:8px;width:100%;height:100%;overflow:auto;color:#3969a5;background-color:white}</STYLE>\r\n");
  // The order matters from here to the closing tag. kOwnFunctions ends inside IsNotOkNewRecord, so
  // whatever is written after it becomes part of that function; functions of their own, such as
  // the password script, have to come before it.
  out.write(kScriptOpen);
  out.write(runtime::kFieldCheckHelpers);
  if (type == "C") out.write(runtime::newPasswordCheckScript(ctx));
  out.write(kOwnFunctions);
  out.write(fixedChecks(type));
  out.write(runtime::kFieldChecksScript);
  // The two slashes make the end of the HTML comment a JavaScript comment as well; kScriptOpen
  // opened it.
  out.write("//-->\r\n</script>\r\n");
  // Despite the function's name, a false result is what stops the post. The scripts reach the form
  // as document.formnewrow, so its name has to stay; the multipart encoding is what lets file
  // inputs send their content.
  out.write("<body leftmargin=5 topmargin=0 >\r\n<form action=\"Usr_NewRowDo.asp\" enctype=\"multipart/form-data\" "
            "method=\"post\" id=\"formnewrow\" name=\"formnewrow\" onsubmit=\"return IsNotOkNewRecord()\">\r\n");
  // writeEnd closes this fieldset for the same type.
  if (type == "S")
    out.write("<fieldset align=\"center\" style=\"border:1px solid #6699cc;height:120\"><legend><b>资产信息</b>"
              "</legend><br>\r\n");
  out.write("<table style=\"border-collapse:collapse\" bordercolor=\"#003466\" cellspacing=\"0\" cellpadding=\"1\" "
            "width=\"98%\" align=\"center\" bgcolor=\"#5e9ec2\" border=\"1\">\r\n<tr bgcolor=\"#336699\" "
            "height=\"23\"><td colspan=\"2\"><font color=\"#ffffff\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
            html::text(title(type, f.edit, true)) + "</font><input type=\"hidden\" id=\"TableType\" "
            "name=\"TableType\" value=\"" + html::attr(type) + "\"></td></tr>\r\n");
  if (type == "C") writeCustomerRows(f);
  if (type == "S") writeAssetRows(f);
  if (type == "CAR" || type == "MeetingRoom") writeApplicationRows(f);
  // The argument is evaluated before writeEnd starts, so the field rows are written first, inside
  // the open table, and their number is ready for the hidden inputs.
  writeEnd(f, writeDefinedFields(f));
}

}  // namespace lumora::usertables::entry
