// The document form: publishes a new document into a folder, edits one of
// the author's own documents, or files an official document of the
// author's whose flow has ended, prefilled from its last revision. It
// posts to the save as one multipart form and writes nothing itself.
#include <string>

#include "runtime/output/record_attachments.h"
#include "documents/library/library.h"
#include "documents/library/pages.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::library {
namespace {

// I_init first settles what the form shows and only then writes it. The values gather in a Form:
// from the request for a new document, from prefillFiling for an official one, or from the stored
// row for an edit. Hidden fields tell the save which of these it receives. In the browser
// ShowSelect fills in the chosen folder, and check copies the editor's text into DocContent before
// the post.
constexpr std::string_view kRefused = "对不起，您没有修改该记录的权限。";

// The folder picker's block stands before everything else of the page.
constexpr std::string_view kShowSelect = R"HTML(<script language="javascript">
function ShowSelect() {
  pickerOpen("OA_DocTree.asp", {width: 250, height: 300}, function (value) {
    if (value == null || value.oaid === "" || value.oaid === undefined) return;
    document.form1.CatNumberDis.value = value.name;
    document.form1.CatNumber.value = value.oaid;
  });
}
</script>
)HTML";

// The edited text lives in a frame and not in a form field, so check must copy it into DocContent
// before testing it; without the copy the save would not get the edited text. The attachment check
// runs last and its answer decides whether the form is sent.
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
function trimmed(s) { return String(s).replace(/^\s+|\s+$/g, ""); }
function check() {
  var f = document.form1;
  if (f.CatNumber.value.length == 0) { alert("请填写文档类别！"); return false; }
  f.DocContent.value = frames.message.document.body.innerHTML;
  if (f.DocNumber.value.length == 0) { alert("请填写文档编号！"); f.DocNumber.focus(); return false; }
  if (f.DocSubject.value.length == 0) { alert("请填写文档标题！"); f.DocSubject.focus(); return false; }
  // The editing frame's page leaves a line break in an empty body.
  if (trimmed(f.DocContent.value).length == 0) { alert("请填写文件内容！"); return false; }
  return checkAttachments(f);
}
</script>
<script language="javascript">
function GoBack() { window.history.back(); }
</script>
)HTML";

// Members that the chosen mode does not fill stay empty and print as empty inputs.
struct Form {
  // The folder stays text because the page only passes it on; the save parses it and ends when it
  // is no number.
  std::string mode, folder, folderName, title, subject, content, number;
  std::optional<long long> document;  // the edited document, when found
};

// The newest revision at the document's last work point.
void prefillFiling(runtime::PageContext& ctx, const Value& odNumber, Form& form) {
  // The highest order number wins, and on a tie the lowest ODID: of (order 2, ODID 9), (3, 14) and
  // (3, 12) the point is 12. The second query then takes the highest ODID among the revisions at
  // that point. If either query finds nothing, subject and content stay empty and the author types
  // them.
  const db::Recordset point = ctx.db().query(
      "SELECT ODID FROM OD_Sequence WHERE ODNumber = ? ORDER BY OrderNumber DESC, ODID", {odNumber});
  if (point.eof()) return;
  const db::Recordset rev = ctx.db().query(
      "SELECT ODSubject, ODContent FROM OD_Accept WHERE ODNumber = ? AND CurrentStag = ? ORDER BY ODID DESC",
      {odNumber, point["ODID"]});
  if (rev.eof()) return;
  form.subject = rev["ODSubject"].toText();
  form.content = rev["ODContent"].toText();
}

// Only the value is escaped. The name goes into the markup as it is, so callers must pass plain
// field names, here fixed words with at most a row number behind them.
std::string hidden(std::string_view name, std::string_view value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\" value=\"" +
         html::attr(value) + "\">";
}

// The row number ties a tick to its fields. If the second row has serial number 5, ticking
// DelAttach2 makes the save read XuHaoID2 and remove attachment 5. Both prefixes must therefore
// stay the same here and in the save.
void writeAttachmentRows(runtime::PageContext& ctx, long long document) {
  long long i = 0;
  for (const Attachment& a : attachments(ctx, document)) {
    // This counts rows from 1 and is not the serial number, which can have gaps once attachments
    // have been removed.
    const std::string n = std::to_string(++i);
    ctx.response.write("<tr><td width=\"115\"><input type=\"checkbox\" name=\"DelAttach" + n + "\" id=\"DelAttach" + n +
                       "\" value=\"1\">删除附件" + n + hidden("DelFile" + n, a.fileName) +
                       hidden("DelID" + n, std::to_string(document)) +
                       hidden("XuHaoID" + n, std::to_string(a.serial)) +
                       "</td><td width=\"495\" align=\"left\"><span style=\"cursor:pointer\" onclick=\"openWin('" +
                       attachmentAddress(document, a.serial) + "')\">" + html::text(a.title) + "</span></td></tr>\n");
  }
}

}  // namespace

// All refusals come before the form's first output, so a refused request never receives part of
// the form.
void PQoadocumentinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.setExpires(-1);
  Form form;
  form.mode = ctx.request["AddOrEdit"].toText();
  form.folder = ctx.request["CatNumber"].toText();
  form.folderName = ctx.request["CatNumberDis"].toText();
  const Value odNumber = ctx.request["ODNumber"];
  bool filing = false;
  if (form.mode == "add") {
    form.title = "发布一个文档";
    // A number that is not an official document of the author's leaves this a plain new document.
    // The save repeats the test before it files anything.
    filing = isOwnOfficialDocument(ctx, odNumber);
    if (filing) prefillFiling(ctx, odNumber, form);
  } else if (form.mode == "edit") {
    form.title = "修改文档！";
    // A key that is unreadable or names no document leaves doc empty; the form then keeps the
    // folder from the request and lists no attachments.
    const std::optional<long long> id = whole::read(ctx.request["OAID"], whole::kSigned);
    const std::optional<Document> doc = id ? readDocument(ctx, *id) : std::nullopt;
    if (doc) {
      if (!runtime::isSessionAccount(ctx, doc->author)) {
        ctx.response.write(kRefused);
        // The page must end here, or the lines below would fill the form with another author's
        // document.
        runtime::endPage();
      }
      form.document = doc->id;
      form.subject = doc->subject;
      form.content = doc->content;
      form.number = doc->number;
      // The stored folder replaces the one in the request, so the form opens on the document's
      // real place. The name from the request remains only when none is found for that folder.
      form.folder = std::to_string(doc->folder);
      if (const auto name = folderName(ctx, doc->folder)) form.folderName = *name;
    }
  } else {
    // Beyond this point the mode is either "add" or "edit".
    runtime::endPage();
  }

  auto& out = ctx.response;
  out.write(std::string(kShowSelect) + std::string(kOpenWinScript) +
            "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n<title></title>\n" +
            runtime::pickerScriptTag() + std::string(runtime::kAttachmentScript) + std::string(kScripts) +
            "</head>\n<body>\n<div align=\"center\">\n");
  // File inputs need the multipart encoding to send their contents. The "return" in onsubmit
  // matters: without it a false from check would not stop the post.
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"OA_DocumentInforDo.asp\""
            " enctype=\"multipart/form-data\" onsubmit=\"return check()\">\n"
            "<table width=\"90%\" align=\"center\" border=\"0\" cellspacing=\"0\"><tr><td bgcolor=\"#F5F5F5\">\n"
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" bordercolorlight=\"#054B92\" bordercolordark=\"#FFFFFF\">\n"
            "<tr bgcolor=\"#336699\"><td><font color=\"#FFFFFF\">&nbsp;" + form.title + "</font></td></tr>\n<tr><td>\n");
  out.write(hidden("AddOrEdit", form.mode));
  // The save takes Source as the sign to file and marks the official document with this number as
  // filed. An edit never writes the pair, since filing is set only in "add".
  if (filing) out.write(hidden("Source", "IsGongWen") + hidden("ODNumber", odNumber.toText()));
  // The save updates the document this key names, if there is one, and inserts a new row
  // otherwise.
  out.write(hidden("ZQID", ctx.request["OAID"].toText()) + "\n");
  // The visible folder name is only for reading; the save goes by the hidden CatNumber, so the
  // picker has to set both. The 50-character limits on number and title match the length to which
  // the save cuts them.
  out.write("<table width=\"100%\" border=\"0\" cellspacing=\"0\">\n"
            "<tr><td width=\"115\"><input type=\"button\" value=\"选择类别\" class=\"buttons02\" onclick=\"ShowSelect()\">"
            "<font color=\"red\">*</font></td><td width=\"495\"><input type=\"text\" name=\"CatNumberDis\" readonly"
            " size=\"50\" maxlength=\"50\" class=\"longtext\" value=\"" + html::attr(form.folderName) + "\">" +
            hidden("CatNumber", form.folder) + "</td></tr>\n"
            "<tr><td>文档编号<font color=\"red\">*</font></td><td><input type=\"text\" name=\"DocNumber\" size=\"50\""
            " maxlength=\"50\" class=\"longtext\" value=\"" + html::attr(form.number) + "\"></td></tr>\n"
            "<tr><td>标题<font color=\"red\">*</font></td><td><input type=\"text\" name=\"DocSubject\" size=\"50\""
            " maxlength=\"50\" class=\"longtext\" value=\"" + html::attr(form.subject) + "\"></td></tr>\n"
            "<tr><td>内容<font color=\"red\">*</font></td><td><input type=\"checkbox\" name=\"alertevery\" value=\"1\">"
            "保存时发送阅读通知(短消息方式)。</td></tr>\n<tr><td colspan=\"2\" width=\"610\">\n");
  runtime::EditorBlock editor;
  editor.html = form.content;
  // check and the save both look for the text under this name, so it must change in all three
  // places or in none.
  editor.field = "DocContent";
  runtime::writeEditorBlock(ctx, editor);
  out.write("</td></tr>\n");
  // Only a stored document has attachments to list; a new or filed one starts without rows.
  if (form.document) writeAttachmentRows(ctx, *form.document);
  // The return button is of type "button", so it goes back in the browser's history without
  // posting the form.
  out.write(runtime::attachmentFormTail(
      "<input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\">&nbsp;&nbsp;"
      "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\">"));
}

}  // namespace lumora::documents::library
