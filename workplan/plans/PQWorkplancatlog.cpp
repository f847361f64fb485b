// The plan form: a new top plan, a new sub-plan or an edit, with the
// editor for the content, the responsible persons' picker and the
// attachment rows. Opens only for a maintainer of the plan (or of the
// parent a new plan goes under).
#include "workplan/plans/pages.h"

#include <cstdio>
#include <string>

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "workplan/attach_script.h"
#include "workplan/plan_records.h"

namespace lumora::workplan::plans {
namespace {

// The form's client functions. openWin serves both the people picker (one
// argument) and the editor's picture upload (address, name, features).
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
function openWinAttach(url) {
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
function openWin(url, name, features) {
  if (arguments.length > 1) { return window.open(url, name, features); }
  pickerOpen(url, {width: 465, height: 380}, function (value) {
    if (value == null || value === "") return;
    var parts = String(value).split("$#@&!");
    document.form1.UserList.value = parts[0];
    if (parts.length > 1) document.form1.UserListDis.value = parts[1];
  });
}
function check() {
  var f = document.form1;
  f.Content.value = document.getElementById("message").contentWindow.document.body.innerHTML;
  if (f.TypeID.value == "") { alert("计划类别不能为空！"); f.TypeID.focus(); return false; }
  if (f.Content.value.replace(/^\s+|\s+$/g, "") == "") { alert("计划内容不能为空！"); return false; }
  if (!isDateText(f.SDate.value)) { alert("请输入正确的起始时间"); f.SDate.focus(); return false; }
  if (!isDateText(f.EDate.value)) { alert("请输入正确的结束时间"); f.EDate.focus(); return false; }
  if (!isDateText(f.Fdate.value)) { alert("请输入正确的发起时间"); f.Fdate.focus(); return false; }
  if (f.NumberTime.value == "") { alert("请填写计划工时！"); f.NumberTime.focus(); return false; }
  if (f.NumberTime.value.replace(/\s/g, "") === "" || isNaN(Number(f.NumberTime.value))) {
    alert("请输入正确的计划工时，计划工时必须是数字"); f.NumberTime.focus(); return false;
  }
  if (f.UserList.value == "") { alert("负责人不能为空！"); return false; }
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.type != "file") continue;
    if (e.value.replace(/^\s+|\s+$/g, "") == "") { alert("请选择附件！"); e.focus(); return false; }
    var title = f.elements["AttachTitle" + e.name.substring(6)];
    if (title == null || title.value.replace(/^\s+|\s+$/g, "") == "") { alert("请填写附件标题"); if (title) title.focus(); return false; }
  }
  return true;
}
function GoBack() { window.history.back(); }
</script>
)HTML";

// What the form shows, filled by I_init and only read by writeForm. For a new plan just the title
// and the three dates are set; the other values stay default-constructed. The title is plain text
// here, parent name included, and is escaped when it is written.
struct PlanForm {
  std::string title;
  Value name, typeId, content, sDate, eDate, fDate, numberTime, userList;
};

// Gives the date in the YYYY-MM-DD form that the hint beside each date field asks for: year 2031,
// month 3, day 5 become "2031-03-05". The text takes ten characters and a terminator; snprintf
// would cut a longer one at the buffer's end rather than write past it.
std::string today(const Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// Writes the drop-down of plan categories, the OA_Dictionary rows of ZDType '4'. When `selected`
// is blank, as for a new plan, or matches no row, no option is marked and the browser shows the
// first one. The client check for an empty TypeID therefore catches mainly a list without options.
void writeCategories(runtime::PageContext& ctx, const Value& selected) {
  auto& out = ctx.response;
  out.write("<select name=\"TypeID\">\n");
  for (const auto& row : ctx.db().query("SELECT OAID, TypeName FROM OA_Dictionary WHERE ZDType = '4' ORDER BY OAID")) {
    const Value& id = row["OAID"];
    // Both columns hold whole numbers, so their texts compare as the numbers do.
    const bool mark = !selected.isBlank() && selected.toText() == id.toText();
    // The option's value is the key that is posted as TypeID; the category name is display text
    // only.
    out.write("<option value=\"" + html::attr(id) + "\"" + (mark ? " selected" : "") + ">" +
              html::text(row["TypeName"]) + "</option>\n");
  }
  out.write("</select>");
}

// Each responsible person's name followed by "；", an account without a
// user as an empty name.
std::string responsibleNames(runtime::PageContext& ctx, const std::string& userList) {
  // The stored list separates accounts with a plain ";", the display text ends each name with the
  // full-width "；". With accounts "a;b" named 甲 and 乙 the result is "甲；乙；". It is for reading
  // only: the accounts themselves travel in the hidden UserList field, so this text need not be
  // split again.
  std::string names;
  if (userList.empty()) return names;
  // One name lookup per account, in the order of the list, so the names line up with the accounts.
  for (const std::string& account : vb::split(userList, ";"))
    names += runtime::showusername(ctx, account).toText() + "；";
  return names;
}

// One date line of the form. Label and field name go into the markup as they stand, so pass
// constants for them; only the value is escaped.
void writeDateRow(runtime::PageContext& ctx, std::string_view label, std::string_view field, const Value& v) {
  ctx.response.write("<tr><td class=\"main1\" align=\"right\">" + std::string(label) +
                     "</td><td class=\"main1\"><input type=\"text\" name=\"" + std::string(field) +
                     "\" maxlength=\"25\" class=\"longtext\" value=\"" + html::attr(v) +
                     "\"> <font color=\"gray\">格式：YYYY-MM-DD</font></td></tr>\n");
}

// Lists the plan's stored attachments, each with a delete box and the hidden fields that identify
// it. A browser leaves an unticked box out of the post but sends the hidden fields, so DelFile,
// DelID and XuHaoID arrive for every listed row and DelAttach only for the ticked ones.
void writeAttachments(runtime::PageContext& ctx, long long plan) {
  int i = 0;
  for (const auto& row : ctx.db().query(
           "SELECT FileName, FileTitle, ProID, SerialNumber FROM OA_ProAttachments"
           " WHERE ProID = ? AND type = '1' ORDER BY SerialNumber",
           {plan})) {
    // The number ties one row's fields together and counts lines, not serial numbers: attachments
    // with SerialNumber 3 and 7 become rows 1 and 2, and the second posts DelAttach2, DelFile2,
    // DelID2 and XuHaoID2, where XuHaoID2 holds the 7.
    const std::string n = std::to_string(++i);
    const std::string file = "../file/" + row["FileName"].toText();
    // The path sits in a script string inside an attribute, so it goes through js::str first and
    // html::attr second. The browser undoes them the other way round, attribute first and script
    // string after; swapping the two calls would break names with quotes.
    ctx.response.write("<tr><td class=\"main1\" align=\"right\"><input type=\"checkbox\" name=\"DelAttach" + n +
                       "\" value=\"1\">删除附件" + n + "<input type=\"hidden\" name=\"DelFile" + n + "\" value=\"" +
                       html::attr(row["FileName"]) + "\"><input type=\"hidden\" name=\"DelID" + n + "\" value=\"" +
                       html::attr(row["ProID"]) + "\"><input type=\"hidden\" name=\"XuHaoID" + n + "\" value=\"" +
                       html::attr(row["SerialNumber"]) + "\"></td><td class=\"main1\" align=\"left\">"
                       "<span style=\"cursor:pointer\" onclick=\"openWinAttach('" +
                       html::attr(std::string_view(js::str(file))) + "')\">" + html::text(row["FileTitle"]) +
                       "</span></td></tr>\n");
  }
}

// Writes the whole page from top to bottom. The field names must stay in step with check() in
// kScripts, which reaches the fields by name. `plan` is used only when `edit` is set. The form
// posts as multipart/form-data because attachment files cannot be sent in the default encoding.
void writeForm(runtime::PageContext& ctx, const PlanForm& f, bool edit, long long plan) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title></title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n" +
            runtime::pickerScriptTag(1) +
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n");
  writeAttachScript(out);
  out.write(kScripts);
  out.write("</head>\n<body>\n<form id=\"form1\" name=\"form1\" method=\"post\" action=\"CatlogDo.asp\""
            " enctype=\"multipart/form-data\" onsubmit=\"return check()\">\n"
            "<table width=\"100%\" border=\"0\" cellpadding=\"3\" cellspacing=\"1\">\n"
            "<tr><td colspan=\"2\" bgcolor=\"#336699\"><img src=\"../images/arrow1.gif\" align=\"absmiddle\">"
            " <font color=\"#ffffff\">" + html::text(f.title) + "</font></td></tr>\n");
  out.write("<tr><td class=\"main1\" align=\"right\">计划类别<font color=\"red\">*</font></td><td class=\"main1\">");
  writeCategories(ctx, f.typeId);
  // ZQID and ParentID go back as the request sent them, not as the numbers I_init read from them.
  // The tree's links send just one of the two: ParentID for a new plan, ZQID for an edit.
  out.write("</td></tr>\n<tr><td class=\"main1\" align=\"right\">计划名称<font color=\"red\">*</font></td>"
            "<td class=\"main1\"><input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(ctx.request["ZQID"]) +
            "\"><input type=\"hidden\" name=\"ParentID\" value=\"" + html::attr(ctx.request["ParentID"]) +
            "\"><input type=\"text\" name=\"Name\" size=\"30\" maxlength=\"50\" class=\"longtext\" value=\"" +
            html::attr(f.name) + "\"></td></tr>\n"
            "<tr><td class=\"main1\" colspan=\"2\">计划内容</td></tr>\n<tr><td class=\"main1\" colspan=\"2\">\n");
  // The editor's text lives in a frame, not in a form field. Before it tests anything, check()
  // copies the body of the frame "message" into the field "Content", so the field name given here
  // has to match the one in the script.
  runtime::writeEditorBlock(ctx, runtime::EditorBlock{f.content.toText(), "Content", 600, 160,
                                                      runtime::PictureUpload::Offered, "PQWoreokeditI_init"});
  out.write("</td></tr>\n");
  // The third field is spelled "Fdate", unlike SDate and EDate. check() uses the same spelling,
  // and script names are case-sensitive, so change both together or neither.
  writeDateRow(ctx, "开始日期", "SDate", f.sDate);
  writeDateRow(ctx, "结束日期", "EDate", f.eDate);
  writeDateRow(ctx, "发起日期", "Fdate", f.fDate);
  // The picker button calls openWin with one argument, which selects its picker branch. The answer
  // is cut at "$#@&!": the first part goes into the hidden UserList, the second, if present, into
  // the read-only UserListDis. An empty answer leaves both as they were.
  out.write("<tr><td class=\"main1\" align=\"right\">计划工时</td><td class=\"main1\"><input type=\"text\""
            " name=\"NumberTime\" maxlength=\"25\" class=\"longtext\" value=\"" + html::attr(f.numberTime) +
            "\"> <font color=\"gray\">人日（如100、60.5）</font></td></tr>\n"
            "<tr><td class=\"main1\" align=\"right\"><input type=\"button\" name=\"sendto\" value=\"选择负责人\""
            " title=\"选择负责人\" class=\"buttons02\" onclick=\"openWin('../PowerSelect.asp')\"><font color=\"red\">*</font></td>"
            "<td class=\"main1\"><input type=\"hidden\" name=\"UserList\" value=\"" + html::attr(f.userList) +
            "\"><textarea name=\"UserListDis\" rows=\"2\" cols=\"80\" readonly>" +
            html::text(responsibleNames(ctx, f.userList.toText())) + "</textarea></td></tr>\n");
  // A new plan has no key yet, and `plan` is still 0 for it, so there are no stored attachments to
  // list.
  if (edit) writeAttachments(ctx, plan);
  out.write("<tr><td class=\"main1\"></td><td class=\"main1\"><font color=\"red\">*号要求必须填写</font></td></tr>\n"
            "<tr><td colspan=\"2\" id=\"bottomFJ\"></td></tr>\n</table>\n"
            "<table width=\"100%\"><tr><td height=\"10\"></td></tr><tr><td align=\"right\">"
            "<input type=\"button\" name=\"Addatt\" value=\"新增附件\" class=\"buttons02\" onclick=\"AddAttach()\"> "
            "<input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\"> "
            "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\">"
            "</td></tr></table>\n</form>\n</body>\n</html>\n");
}

}  // namespace

// Start-up, the author gate, the mode and the right on the plan are settled in this order, and the
// form is written last, so a refused request has had none of the form sent.
void PQWorkplancatlog::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  requirePlanAuthor(ctx);
  const Value mode = ctx.request["AddOrEdit"];
  const bool add = mode.isText() && mode.text() == "add";
  const bool edit = mode.isText() && mode.text() == "edit";
  // The mode must match exactly; "Add" is neither. Code below relies on this call not returning,
  // since any mode but add would run into the edit branch.
  if (!add && !edit) runtime::endPage();

  PlanForm f;
  // Today is the default for all three dates; an edit replaces them with the stored ones.
  f.sDate = f.eDate = f.fDate = today(ctx.now());
  long long plan = 0;
  if (add) {
    const long long parent = runtime::wholeNumber(ctx.request["ParentID"]);
    const db::Recordset rs = ctx.db().query("SELECT Name FROM OA_Work_Plan WHERE ZQID = ?", {parent});
    // The conditional splits the two cases. ParentID 0 means a new top plan, which takes an
    // administrator. Any other parent, say 12, must exist in the table and be maintainable by the
    // user itself.
    if (parent == 0 ? !isPlanAdministrator(ctx) : rs.eof() || !mayMaintainPlan(ctx, parent, Reach::PlanItself))
      refuseNoRight(ctx);
    // Under a parent named A the title reads "新建计划(A)子计划"; for a top plan the bracketed part drops
    // out.
    f.title = "新建计划" + (rs.eof() ? std::string() : "(" + rs["Name"].toText() + ")") + "子计划";
  } else {
    plan = runtime::wholeNumber(ctx.request["ZQID"]);
    // The reach differs from the one for adding, as the maintainer's tree does: the head of a
    // block offers only the add link, while the plans below it offer edit, delete and rights too.
    if (!mayMaintainPlan(ctx, plan, Reach::BelowToken)) refuseNoRight(ctx);
    f.title = "修改计划";
    const db::Recordset rs = ctx.db().query(
        "SELECT Name, TypeID, Content, SDate, EDate, Fdate, NumberTime, UserList FROM OA_Work_Plan WHERE ZQID = ?",
        {plan});
    // Without a row the form keeps its defaults: blank fields and today's dates.
    if (!rs.eof()) {
      f.name = rs["Name"];
      f.typeId = rs["TypeID"];
      f.content = rs["Content"];
      f.sDate = rs["SDate"];
      f.eDate = rs["EDate"];
      f.fDate = rs["Fdate"];
      f.numberTime = rs["NumberTime"];
      f.userList = rs["UserList"];
    }
  }
  writeForm(ctx, f, edit, plan);
}

}  // namespace lumora::workplan::plans
