// The report form: a new report on a plan the user may view, or a change
// of the user's own report, with the editor for the content and the
// attachment rows. The edit form carries a stamp of the row it shows.
#include "workplan/reports/pages.h"

#include <string>

#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "workplan/attach_script.h"
#include "workplan/plan_records.h"
#include "workplan/reports/report_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::reports {
namespace {

// openWin serves both the attachment links (one argument) and the editor's
// picture upload (address, name, features).
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
function openWin(url, name, features) {
  if (arguments.length > 1) { return window.open(url, name, features); }
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
function check() {
  var f = document.form1;
  if (f.CatNumber.value == "") { alert("请填写工作计划！"); return false; }
  f.ProContent.value = document.getElementById("message").contentWindow.document.body.innerHTML;
  if (f.ProNumber.value == "") { alert("请填写工作报告类别！"); f.ProNumber.focus(); return false; }
  if (f.ProSubject.value == "") { alert("请填写工作报告标题！"); f.ProSubject.focus(); return false; }
  if (!isDateText(f.ProDate.value)) { alert("请输入正确的发起时间"); f.ProDate.focus(); return false; }
  if (f.NumberTime.value == "") { alert("请填写所用工时！"); f.NumberTime.focus(); return false; }
  if (f.NumberTime.value.replace(/\s/g, "") === "" || isNaN(Number(f.NumberTime.value))) {
    alert("请输入正确的计划工时，计划工时必须是数字！"); f.NumberTime.focus(); return false;
  }
  if (f.ProContent.value == "") { alert("请填写工作报告内容！"); return false; }
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.type != "file") continue;
    if (e.value.replace(/^ +| +$/g, "") == "") { alert("请选择附件！"); e.focus(); return false; }
    var title = document.getElementById("AttachTitle" + e.name.substring(6));
    if (title == null || title.value.replace(/^ +| +$/g, "") == "") { alert("请填写附件标题"); if (title) title.focus(); return false; }
  }
  return true;
}
function GoBack() { window.history.back(); }
</script>
)HTML";

// The values writeForm shows. A new report fills only the heading and the plan; an edit fills the
// rest from the stored row. The flag found is kept apart from edit because an edit may name a key
// that has no report, and then there is no row to stamp.
struct ReportForm {
  std::string heading;
  Value planName, plan, category, subject, content, manDays, date;
  long long key = 0;
  bool edit = false, found = false;
};

// The field is inserted as finished markup, so the caller escapes the values in it. The required
// flag only adds the red star; the test itself is in check().
std::string row(std::string_view label, bool required, const std::string& field) {
  return "<tr><td width=\"115\" class=\"main1\" align=\"right\">" + std::string(label) +
         (required ? "<font color=\"red\">*</font>" : "") + "</td><td width=\"495\" class=\"main1\">" + field +
         "</td></tr>\n";
}

// Category numbers are compared as text, so a stored 3 and a stored "3" select the same entry.
// With a blank category no entry is marked, and the browser then shows the first one.
std::string categories(runtime::PageContext& ctx, const Value& selected) {
  std::string out = "<select name=\"ProNumber\">";
  for (const auto& r : ctx.db().query("SELECT OAID, TypeName FROM OA_Dictionary WHERE ZDType = '3' ORDER BY OAID")) {
    const bool mark = !selected.isBlank() && selected.toText() == r["OAID"].toText();
    out += "<option value=\"" + html::attr(r["OAID"]) + "\"" + (mark ? " selected" : "") + ">" +
           html::text(r["TypeName"]) + "</option>";
  }
  return out + "</select>";
}

// Writes one row for each stored attachment, with a box to mark it for deletion. The number at the
// end of the field names ties the box to the hidden fields that identify the attachment. It counts
// the rows, while XuHaoID carries the stored serial: serials 2 and 5 give DelAttach1 with XuHaoID1
// of 2, and DelAttach2 with XuHaoID2 of 5.
void writeAttachments(runtime::PageContext& ctx, long long key) {
  int i = 0;
  for (const auto& r : ctx.db().query(
           "SELECT FileName, ProID, SerialNumber, FileTitle FROM OA_ProAttachments"
           " WHERE ProID = ? AND type = '2' ORDER BY SerialNumber",
           {key})) {
    const std::string n = std::to_string(++i);
    ctx.response.write(
        "<tr><td width=\"115\" class=\"main1\"><input type=\"checkbox\" name=\"DelAttach" + n + "\" id=\"DelAttach" + n +
        "\" value=\"1\">删除附件" + n + "<input type=\"hidden\" name=\"DelFile" + n + "\" value=\"" +
        html::attr(r["FileName"]) + "\"><input type=\"hidden\" name=\"DelID" + n + "\" value=\"" + html::attr(r["ProID"]) +
        "\"><input type=\"hidden\" name=\"XuHaoID" + n + "\" value=\"" + html::attr(r["SerialNumber"]) +
        "\"></td><td width=\"495\" class=\"main1\"><a href=\"javascript:void(0)\" onclick=\"openWin('" +
        html::attr(js::str("../file/" + r["FileName"].toText())) + "')\">" + html::text(r["FileTitle"]) +
        "</a></td></tr>\n");
  }
}

void writeForm(runtime::PageContext& ctx, const ReportForm& f) {
  auto& out = ctx.response;
  writeAttachScript(out);
  // check() runs on submit. It first copies the editor's body from the frame "message" into
  // ProContent, since the form itself does not see what was typed there. It then pairs each file
  // field with its title by cutting six characters off the field's name: what remains, such as 3,
  // leads to AttachTitle3. Renaming these fields breaks the pairing.
  out.write(kScripts);
  out.write("<html>\n<head>\n<title></title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n</head>\n<body>\n"
            "<form id=\"form1\" name=\"form1\" method=\"post\" action=\"OA_ProjectInforDo.asp\" enctype=\"multipart/form-data\""
            " onsubmit=\"return check()\">\n<table width=\"90%\" align=\"center\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n"
            "<tr><td bgcolor=\"#336699\" height=\"19\"><font color=\"#ffffff\">" + f.heading + "</font></td></tr>\n"
            "<tr><td><table width=\"100%\" border=\"1\" bgcolor=\"#F5F5F5\" cellpadding=\"3\" cellspacing=\"0\">\n");
  // The mode and the key go back as they were asked for, so the save page learns from them whether
  // it adds or changes a report.
  out.write("<input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(ctx.request["AddOrEdit"]) + "\">"
            "<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(ctx.request["ZQID"]) + "\">");
  // The stamp is taken only for a report that was found; a new report has no stored row that
  // another save could have changed.
  if (f.found) out.write("<input type=\"hidden\" name=\"RowStamp\" value=\"" + reportStamp(ctx, f.key) + "\">");
  // The plan is shown by name in a read-only field and sent by number in the hidden CatNumber,
  // which is the one check() wants filled.
  out.write("\n" + row("工作计划", false,
                      "<input type=\"text\" name=\"CatNumberDis\" size=\"50\" maxlength=\"50\" readonly class=\"longtext\" value=\"" +
                          html::attr(f.planName) + "\"><input type=\"hidden\" name=\"CatNumber\" value=\"" +
                          html::attr(f.plan) + "\">"));
  out.write(row("报告类别", true, categories(ctx, f.category)));
  out.write(row("报告标题", true,
                "<input type=\"text\" name=\"ProSubject\" size=\"50\" maxlength=\"50\" class=\"longtext\" value=\"" +
                    html::attr(f.subject) + "\">"));
  out.write(row("报告日期", true,
                "<input type=\"text\" name=\"ProDate\" maxlength=\"25\" class=\"longtext\" value=\"" + html::attr(f.date) +
                    "\"> <font color=\"gray\">格式：YYYY-MM-DD</font>"));
  out.write(row("所用工时", true,
                "<input type=\"text\" name=\"NumberTime\" maxlength=\"25\" class=\"longtext\" value=\"" +
                    html::attr(f.manDays) + "\"> <font color=\"gray\">人日（如100、60.5）</font>"));
  out.write("<tr><td colspan=\"2\" class=\"main1\">报告内容<font color=\"red\">*</font></td></tr>\n"
            "<tr><td colspan=\"2\" width=\"610\">\n");
  // The name ProContent given to the editor has to be the one check() fills and the form posts.
  runtime::writeEditorBlock(ctx, runtime::EditorBlock{f.content.toText(), "ProContent", 600, 180,
                                                      runtime::PictureUpload::Offered, "PQWoreokedit2I_init"});
  out.write("</td></tr>\n");
  // Stored attachments are listed only for an edit; a new report has none yet.
  if (f.edit) writeAttachments(ctx, f.key);
  out.write("<tr><td width=\"115\" class=\"main1\"></td><td width=\"495\" class=\"main1\" id=\"bottomFJ\"></td></tr>\n"
            "</table></td></tr>\n<tr><td align=\"right\">"
            "<input type=\"button\" name=\"Addatt\" value=\"新增附件\" class=\"buttons02\" onclick=\"AddAttach()\"> "
            "<input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\"> "
            "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\">"
            "</td></tr>\n</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace

// Fills one ReportForm by either of two ways and hands it to writeForm. The rights are tested
// while it is being filled, before any of the form is written, so a refusal never follows half a
// form.
void PQWoroaprojectinf::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  // Keeps the browser from showing a stored copy of the form, which would carry old values and an
  // old stamp.
  ctx.response.setExpires(-1);
  const Value mode = ctx.request["AddOrEdit"];
  // The mode must be exactly "add" or "edit" in lower case; anything else, a missing one included,
  // ends the page.
  const bool add = mode.isText() && mode.text() == "add";
  const bool edit = mode.isText() && mode.text() == "edit";
  if (!add && !edit) runtime::endPage();

  ReportForm f;
  f.edit = edit;
  // Plan number and name are first taken from the request. For a new report they stay; for an edit
  // the stored plan replaces them below.
  f.plan = ctx.request["CatNumber"];
  f.planName = ctx.request["CatNumberDis"];
  if (add) {
    f.heading = "报告";
    // A report goes only on a plan the user may view.
    if (!f.plan.isBlank()) {
      // A plan number that cannot be read is refused like a plan without the right, and testing it
      // first keeps the empty optional from being used. A blank plan never gets here: the form
      // opens without one, and check() stops it on submit.
      const std::optional<long long> plan = whole::read(f.plan, whole::kKey);
      if (!plan || !mayViewPlan(ctx, *plan)) refuseNoRight(ctx);
    }
  } else {
    f.heading = "修改工作报告！";
    f.key = runtime::wholeNumber(ctx.request["ZQID"]);
    // A key without a report does not end the page: the form opens with its report fields empty,
    // and found stays false.
    if (const std::optional<Report> r = findReport(ctx, f.key)) {
      if (!isAuthor(ctx, *r)) {
        ctx.response.write(kNoEditRight);
        runtime::endPage();
      }
      // Being the author is not enough: one who can no longer view the plan is refused as well.
      if (!mayViewPlan(ctx, r->plan)) refuseNoRight(ctx);
      f.found = true;
      // The stored plan takes the place of the one in the request, so an address with another
      // CatNumber does not move the form to another plan.
      f.plan = r->plan;
      f.category = r->category;
      f.subject = r->subject;
      f.content = r->content;
      f.manDays = r->manDays;
      f.date = r->date;
      const Value name = ctx.db().scalar("SELECT Name FROM OA_Work_Plan WHERE ZQID = ?", {r->plan});
      // When the lookup brings back no name, the one from the request stays in the field.
      if (!name.isEmpty()) f.planName = name;
    }
  }
  writeForm(ctx, f);
}

}  // namespace lumora::workplan::reports
