// The attachment rows, scripts and file changes of the document forms.
#include "documents/attachment_changes.h"

#include <cassert>

#include "documents/drafting/document_files.h"
#include "runtime/output/attach_rows.h"
#include "runtime/text/html.h"

namespace lumora::documents {
namespace {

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
  std::size_t n = 0;
  for (const auto& a : runtime::storedAttachments(ctx.db(), documentAttachments(letter), owner.toInt64())) {
    ctx.response.write("<tr><td>" +
                       runtime::deleteBox(++n, {{"DelFile", a.fileName}, {"AttachOAID", a.rowKey.toText()}},
                                          ids ? runtime::FieldIds::Named : runtime::FieldIds::Without) +
                       "</td><td align=\"left\"><span style=\"cursor:pointer\" onclick=\"" +
                       html::attr("openWin('" + js::str("file/" + a.fileName) + "')") + "\">" + html::text(a.title) +
                       "</span></td></tr>\n");
  }
}

const runtime::AttachmentTable& documentAttachments(std::string_view letter) {
  const auto table = [](std::string letter, std::string owner) {
    runtime::AttachmentTable t;
    t.table = "OA_XingWenAttach";
    t.ownerColumn = "XingWenID";
    // Rows of every module count for the serial: the stored names carry none.
    t.marks = {{"Module", std::string(kDocumentModule), false}, {"SendOrAccept", letter}};
    t.ownerTable = std::move(owner);
    t.ownerKey = "ODID";
    t.rowKey = "OAID";
    t.storedName = [letter](long long key, long long serial, std::string_view extension) {
      return storedFileName(Value(key), letter, serial, extension);
    };
    return t;
  };
  static const runtime::AttachmentTable documents = table("S", "OD_Manage");
  static const runtime::AttachmentTable revisions = table("A", "OD_Accept");
  assert((letter == "S" || letter == "A") && "documents and revision records have files");
  return letter == "S" ? documents : revisions;
}

void removeTickedAttachments(runtime::PageContext& ctx, runtime::UpLoadClass& up, const Value& owner,
                             std::string_view letter, runtime::FileChanges& changes) {
  // The row's own name is removed, never the posted one.
  runtime::removeAttachments(ctx, documentAttachments(letter), owner.toInt64(), "OAID",
                             runtime::tickedValuesAfter(up, 2), changes);
}

void storePostedAttachments(runtime::PageContext& ctx, runtime::UpLoadClass& up, const Value& owner,
                            std::string_view letter, runtime::FileChanges& changes) {
  runtime::storePostedFiles(ctx, up, documentAttachments(letter), owner.toInt64(), changes);
}

}  // namespace lumora::documents
