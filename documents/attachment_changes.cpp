// The attachment rows, scripts and file changes of the document forms.
#include "documents/attachment_changes.h"

#include <algorithm>
#include <cctype>

#include "documents/drafting/document_files.h"
#include "runtime/output/attach_rows.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/text/html.h"

namespace lumora::documents {
namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void removeUploads(runtime::PageContext& ctx, const std::vector<std::string>& names,
                   const std::vector<std::string>& kept) {
  for (const std::string& name : names) {
    if (name.empty() || contains(kept, name)) continue;
    runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
  }
}

constexpr std::string_view kCheckAttachments = R"HTML(// Every file block needs a file and a title.
function checkAttachments(f)
{
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.type != "file") continue;
    if (e.value.replace(/^\s+|\s+$/g, "") == "") {
      alert("请选择附件！");
      e.focus();
      return false;
    }
    var t = document.getElementById("AttachTitle" + e.name.substring(6));
    if (t != null && t.value.replace(/^\s+|\s+$/g, "") == "") {
      alert("请填写附件标题");
      t.focus();
      return false;
    }
  }
  return true;
}
)HTML";

const std::string kAttachmentScriptText = "<script language=\"javascript\">\n" + runtime::attachRowScripts() +
                                          std::string(kCheckAttachments) + "</script>\n";

}  // namespace

const std::string_view kAttachmentScript = kAttachmentScriptText;

const std::string_view kSendingLayer = R"HTML(<div id="wait1" style="display:none; position:absolute; left:5px; right:10px; top:0; width:136px; z-index:103">
<table width="546" height="363" border="0"><tr><td>
<p align="center"><font color="red">系统正在发送，请稍候... </font></p>
<p align="center"><font color="blue">Going ...</font></p>
</td></tr></table>
</div>
)HTML";

std::string attachmentFormTail(std::string_view buttons) {
  return "<tr><td></td><td id=\"bottomFJ\"></td></tr>\n<tr><td></td><td></td></tr>\n</table>\n</td></tr>\n</table>\n"
         "</td></tr>\n<tr><td height=\"10\"></td></tr>\n<tr><td align=\"right\"><input type=\"button\" name=\"Addatt\""
         " value=\"新增附件\" class=\"buttons02\" onclick=\"AddAttach()\">&nbsp;&nbsp;" +
         std::string(buttons) + "</td></tr>\n</table>\n</form>\n</div>\n</body>\n</html>\n";
}

void writeAttachmentRows(runtime::PageContext& ctx, const Value& owner, std::string_view letter, bool ids) {
  int n = 0;
  for (const auto& row : documentFiles(ctx.db(), owner, letter)) {
    const std::string i = std::to_string(++n);
    const auto named = [&](const std::string& name) {
      return "name=\"" + name + "\"" + (ids ? " id=\"" + name + "\"" : std::string());
    };
    ctx.response.write("<tr><td><input type=\"checkbox\" " + named("DelAttach" + i) + " value=\"1\">删除附件" + i +
                       "<input type=\"hidden\" " + named("DelFile" + i) + " value=\"" + html::attr(row["FileName"]) +
                       "\"><input type=\"hidden\" " + named("AttachOAID" + i) + " value=\"" + html::attr(row["OAID"]) +
                       "\"></td><td align=\"left\"><span style=\"cursor:pointer\" onclick=\"" +
                       html::attr("openWin('" + js::str("file/" + row["FileName"].toText()) + "')") + "\">" +
                       html::text(row["FileTitle"]) + "</span></td></tr>\n");
  }
}

void removeTickedAttachments(runtime::PageContext& ctx, runtime::UpLoadClass& up, const Value& owner,
                             std::string_view letter, FileChanges& changes) {
  if (!up.FormItem) return;
  const std::vector<std::string>& names = *up.FormItem;
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (names[i].rfind("DelAttach", 0) != 0 || up.Form(names[i]).toText() != "1") continue;
    if (i + 2 >= names.size()) continue;
    const std::string text = up.Form(names[i + 2]).toText();
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    const Value oaid(std::stoll(text));
    // The row's own name is removed, never the posted one.
    const db::Recordset rs = ctx.db().query(
        "SELECT FileName FROM OA_XingWenAttach WHERE OAID = ? AND Module = ? AND XingWenID = ? AND SendOrAccept = ?",
        {oaid, std::string(kDocumentModule), owner, std::string(letter)});
    if (rs.eof()) continue;
    changes.freed.push_back(rs["FileName"].toText());
    ctx.db().execute("DELETE FROM OA_XingWenAttach WHERE OAID = ?", {oaid});
  }
}

void storePostedAttachments(runtime::PageContext& ctx, runtime::UpLoadClass& up, const Value& owner,
                            std::string_view letter, FileChanges& changes) {
  if (!up.FileItem) return;
  const std::vector<std::string>& fields = *up.FileItem;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const long long serial = nextSerialNumber(ctx.db(), owner, letter);
    const std::string stored = storedFileName(owner, letter, serial, up.Form(fields[i] + "_Ext").toText());
    (void)runtime::uploadPath(ctx, {stored});  // refuses an extension that would leave the folder
    Value name(stored);
    if (!up.Save(fields[i], name)) continue;
    changes.written.push_back(stored);
    const std::string n = fields[i].size() > 6 ? fields[i].substr(6) : std::string();
    ctx.db().execute(
        "INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {owner, std::string(letter), serial, stored, up.Form("AttachTitle" + n), std::string(kDocumentModule)});
  }
}

void removeFreedFiles(runtime::PageContext& ctx, const FileChanges& changes) {
  removeUploads(ctx, changes.freed, changes.written);
}

void removeWrittenFiles(runtime::PageContext& ctx, const FileChanges& changes) {
  removeUploads(ctx, changes.written, changes.freed);
}

}  // namespace lumora::documents
