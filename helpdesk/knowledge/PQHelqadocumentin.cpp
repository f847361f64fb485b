// The knowledge-base entry form: a new entry, a request's solution (the
// first tab of the query's display frame, prefilled from the newest record
// of the request's last work point) or an edit of an entry with its files.
// Type, number (read-only), subject, the solution in the editor and titled
// new files go in one multipart post to the save.
#include "helpdesk/knowledge/pages.h"

#include <cstdio>
#include <string>

#include "helpdesk/knowledge/knowledge.h"
#include "helpdesk/request_access.h"
#include "runtime/access/rights.h"
#include "runtime/files/attachment_store.h"
#include "runtime/frame/startup.h"
#include "runtime/output/record_attachments.h"
#include "runtime/output/editor/editor.h"
#include "runtime/output/sanitizer.h"
#include "runtime/output/trees.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::helpdesk::knowledge {
namespace {

// Leaves the head element open: the attachment script and kCheck are written after it, and kCheck
// ends with the closing tag. openWin is used by the file titles of writeStoredFiles.
constexpr std::string_view kHead = R"HTML(<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,height=330");
}
</script>
<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
)HTML";

// check() copies the editor's HTML from the frame named message into ODContent, as the form posts
// that field and not the frame. The copy must come before the test for an empty solution.
// Returning false stops the submit, and the last decision is left to checkAttachments.
constexpr std::string_view kCheck = R"HTML(<script language="javascript">
function check()
{
  var f = document.form1;
  if (f.ReqTypeID.value == "") {
    alert("请选择请求类型！");
    f.ReqTypeID.focus();
    return false;
  }
  f.ODContent.value = frames.message.document.body.innerHTML;
  if (f.DocNumber.value == "") {
    alert("请填写文档编号！");
    f.DocNumber.focus();
    return false;
  }
  if (f.DocSubject.value == "") {
    alert("请填写主题！");
    f.DocSubject.focus();
    return false;
  }
  if (f.ODContent.value == "") {
    alert("请填写解决方案！");
    return false;
  }
  return checkAttachments(f);
}
</script>
<script language="javascript">
function GoBack()
{
  window.history.back();
}
</script>
</head>
)HTML";

// The values the form is prefilled with, whether they come from the defaults, a request or a
// stored entry. I_init fills it by position, so the order of the members matters.
struct Entry {
  Value type;  // the selected request type; blank for none
  std::string number, subject, solution;
};

// Proposes a number made of the user name and the current time to the second, zero-padded to 14
// digits: for user li at 9:07:02 it starts with li and ends in 090702. Two forms the same user
// opens within one second get the same number.
std::string defaultNumber(runtime::PageContext& ctx) {
  const Date now = ctx.now();
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return ctx.session.get("UserName").toText() + digits;
}

// A request's solution: its type and number, and the subject and text of
// the newest record of its last work point. A request the user may not
// open reads as one that is not there.
void fromRequest(runtime::PageContext& ctx, const Value& number, Entry& entry) {
  // Each early return keeps what the entry holds so far. Here that is the default number, a blank
  // type and empty texts.
  if (!mayOpenRequest(ctx, number)) return;
  auto& db = ctx.db();
  const db::Recordset request = db.query("SELECT QANumber, ReqTypeID FROM QA_Manage WHERE QANumber = ?", {number});
  if (request.eof()) return;
  entry.type = request["ReqTypeID"];
  // Replaces the proposed number, so the solution carries the number of its request.
  entry.number = request["QANumber"].toText();
  // The last work point is the one with the highest OrderNumber, and the higher QAID decides a
  // tie: points 7, 8 and 9 with orders 1, 2 and 2 give 9. That QAID is what CurrentStag of the
  // processing records is matched against.
  const db::Recordset last = db.query(
      "SELECT QAID FROM QA_Sequence WHERE QANumber = ? ORDER BY OrderNumber DESC, QAID DESC LIMIT 1", {number});
  if (last.eof()) return;
  // Takes the newest record at that point, whichever handler wrote it. If the point has none,
  // earlier points are not tried, and subject and solution stay empty.
  const db::Recordset record = db.query(
      "SELECT ODSubject, ODContent FROM QA_Accept WHERE QANumber = ? AND CurrentStag = ? ORDER BY QAID DESC LIMIT 1",
      {number, last["QAID"]});
  if (record.eof()) return;
  entry.subject = record["ODSubject"].toText();
  entry.solution = record["ODContent"].toText();
}

// Writes the type list as one select: each top-level type is followed by its children before the
// next one starts. The first option has an empty value, which check() refuses, so the user has to
// choose a type.
void writeTypes(runtime::PageContext& ctx, const Value& selected) {
  auto& out = ctx.response;
  out.write("<tr><td width=\"115\" nowrap>KB类型<font color=\"red\">*</font></td><td width=\"495\">"
            "<select name=\"ReqTypeID\" id=\"ReqTypeID\"><option value=\"\">----选择类型----</option>\n");
  // 0 stands for no selection, and the same 0 is handed on for the child types.
  const long long chosen = selected.isBlank() ? 0 : selected.toInt64();
  for (const db::Row& row : ctx.db().query(
           "SELECT ReqTypeID, ReqTypeName FROM ZQ_ReqType WHERE ParentID = 0 ORDER BY OrderNumber, ReqTypeID")) {
    out.write(std::string(row[0].toInt64() == chosen ? "<option selected value=\"" : "<option value=\"") +
              html::attr(row[0]) + "\">" + html::text(row[1]) + "</option>\n");
    runtime::tabshowreqtypechild(ctx, row[0], Value(0), selected.isBlank() ? Value(0) : selected);
  }
  out.write("</select></td></tr>\n");
}

// Lists the files of a stored entry, each with a delete box numbered from 1 that carries the file
// name, the entry's key and the file's serial. In the onclick the name is escaped first for the
// script string and then for the attribute, because the browser undoes them in the reverse order.
void writeStoredFiles(runtime::PageContext& ctx, long long entry) {
  std::size_t n = 0;
  for (const runtime::StoredAttachment& a : runtime::storedAttachments(ctx.db(), entryFiles(), entry))
    ctx.response.write("<tr><td width=\"115\" nowrap>" +
                       runtime::deleteBox(++n, {{"DelFile", a.fileName},
                                                {"DelID", std::to_string(entry)},
                                                {"XuHaoID", std::to_string(a.serial)}},
                                          runtime::FieldIds::Named) +
                       "</td><td align=\"left\"><span style=\"cursor:pointer\" onclick=\"" +
                       html::attr("openWin('../file/" + js::str(a.fileName) + "')") + "\">" + html::text(a.title) +
                       "</span></td></tr>\n");
}

}  // namespace

// Settles mode, rights and prefilled values first and writes the form only afterwards. A refusal
// therefore shows its message alone, which relies on endPage not returning.
void PQHelqadocumentin::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  auto& out = ctx.response;
  const std::string mode = ctx.request["AddOrEdit"].toText();
  const Value requestNumber = ctx.request["QANumber"];
  // Starts as a blank new entry; fromRequest fills in parts of it, and an edit replaces it as a
  // whole.
  Entry entry{Value(), defaultNumber(ctx), "", ""};
  std::optional<long long> editKey;
  if (mode == "add") {
    // An add that names a request needs the right for request solutions, while one without needs
    // the general knowledge-base right, the same as an edit.
    if (!requestNumber.isBlank()) {
      if (!runtime::haspower(ctx, kRequestSolutionRight)) {
        out.write("您没有将请求解决结果加入知识库的权限.");
        runtime::endPage();
      }
      fromRequest(ctx, requestNumber, entry);
    } else if (!runtime::haspower(ctx, kKnowledgeRight)) {
      out.write("您没有增加/删除/修改知识库的权限.");
      runtime::endPage();
    }
  } else if (mode == "edit") {
    if (!runtime::haspower(ctx, kKnowledgeRight)) {
      out.write("您没有增加/删除/修改知识库的权限.");
      runtime::endPage();
    }
    // The key must read as a whole number; a missing or malformed one raises a type mismatch
    // before the table is queried.
    const std::optional<long long> key = whole::read(ctx.request["QAID"], whole::kKey);
    if (!key) throw VbError(vberr::kTypeMismatch, "类型不匹配");
    const db::Recordset rs = ctx.db().query(
        "SELECT QAID, QANumber, ReqTypeID, ODSubject, ODContent FROM QA_Knowledge WHERE QAID = ?", {*key});
    if (!rs.eof()) {
      entry = {rs["ReqTypeID"], rs["QANumber"].toText(), rs["ODSubject"].toText(), rs["ODContent"].toText()};
      // Set only when the entry was found, so stored files are listed for an existing entry and
      // never for a new one.
      editKey = rs["QAID"].toInt64();
    }
  } else {
    runtime::endPage();
  }

  // The order is fixed: these three pieces together form the head, and only the last closes it.
  out.write(kHead);
  out.write(runtime::kAttachmentScript);
  out.write(kCheck);
  out.write("<body topmargin=\"10\" leftmargin=\"0\">\n<div align=\"center\">\n");
  // The multipart encoding is needed for the new files to be sent with the fields.
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"QA_DocumentInforDo.asp\""
            " enctype=\"multipart/form-data\" onsubmit=\"return check()\">\n");
  out.write("<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\">\n"
            "<tr><td bgcolor=\"#F5F5F5\">\n<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\""
            " bordercolordark=\"#FFFFFF\">\n");
  out.write(std::string("<tr><td bgcolor=\"#336699\" height=\"19\"><font color=\"#FFFFFF\">&nbsp;") +
            (mode == "edit" ? "修改知识库信息！" : "添加知识库") + "</font></td></tr>\n<tr><td>\n");
  out.write("<table width=\"100%\" border=\"0\">\n");
  // Only add or edit can arrive here, as any other mode has ended the page above. The save
  // receives it back through this field.
  out.write("<input type=\"hidden\" name=\"AddOrEdit\" maxlength=\"16\" value=\"" + html::attr(mode) + "\">\n");
  if (!requestNumber.isBlank())
    out.write("<input type=\"hidden\" name=\"QANumber\" value=\"" + html::attr(requestNumber) + "\">\n");
  // Echoes the posted key as it came; in add mode it has not been checked, so the escaping
  // matters.
  out.write("<input type=\"hidden\" name=\"QAID\" maxlength=\"16\" value=\"" + html::attr(ctx.request["QAID"]) +
            "\">\n");
  writeTypes(ctx, entry.type);
  // A readonly field is still posted, which a disabled one would not be, so the save receives the
  // number.
  out.write("<tr><td width=\"115\" nowrap>KB编号<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"DocNumber\" readonly class=\"longtext\" size=\"50\" maxlength=\"50\" value=\"" +
            html::attr(entry.number) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>KB主题<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"DocSubject\" class=\"longtext\" size=\"50\" maxlength=\"50\" value=\"" +
            html::attr(entry.subject) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>解决方案<font color=\"red\">*</font></td><td width=\"495\"></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  // The editor gets the stored text only through the sanitizer; a new
  // entry starts empty whatever an earlier composer left behind.
  runtime::writeEditorBlock(ctx, {entry.solution.empty() ? "" : html::richText(ctx.request, entry.solution),
                                  "ODContent", 600, 180});
  out.write("</td></tr>\n");
  if (editKey) writeStoredFiles(ctx, *editKey);
  // Closes the field table and the bordered table, then puts the buttons in a last row of the
  // outer table, still inside the form. Only btnOK is a submit button; the other two just run
  // their scripts.
  out.write("<tr><td width=\"115\"></td><td id=\"bottomFJ\"></td></tr>\n</table>\n</td></tr>\n</table>\n"
            "</td></tr>\n<tr><td height=\"10\"></td></tr>\n<tr><td align=\"right\">"
            "<input type=\"button\" name=\"Addatt\" value=\"新增附件\" class=\"buttons02\" onclick=\"AddAttach()\">"
            "&nbsp;&nbsp;<input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\">&nbsp;&nbsp;"
            "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\">"
            "</td></tr>\n</table>\n</form>\n</div>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk::knowledge
