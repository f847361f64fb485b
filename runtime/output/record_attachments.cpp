// The attachments of the records with files in OA_XingWenAttach.
#include "runtime/output/record_attachments.h"

#include <map>
#include <mutex>

#include "runtime/output/attach_rows.h"
#include "runtime/text/html.h"

namespace lumora::runtime::output {
namespace {

// Describes each kind of record once, as an AttachmentTable from attachmentTableOf, and lets the
// row listing, the removal and the storing work through that one description, so that they agree
// on which rows belong to an owner. The rest is form markup, tied together by field names.
// checkAttachments cuts the six letters of "Attach" off a file field's name to find its title:
// Attach12 leaves "12", which leads to AttachTitle12. A block that has no such title field needs
// only its file.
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

const std::string kAttachmentScriptText = "<script language=\"javascript\">\n" + attachRowScripts() +
                                          std::string(kCheckAttachments) + "</script>\n";

}  // namespace

// A view of the string above, so that string has to be defined first: within one file such objects
// are set up in order of definition. Another file's static initializer must not read it, as it may
// run before this one.
const std::string_view kAttachmentScript = kAttachmentScriptText;

const std::string_view kSendingLayer = R"HTML(<div id="wait1" style="display:none; position:absolute; left:5px; right:10px; top:0; width:136px; z-index:103">
<table width="546" height="363" border="0"><tr><td>
<p align="center"><font color="red">系统正在发送，请稍候... </font></p>
<p align="center"><font color="blue">Going ...</font></p>
</td></tr></table>
</div>
)HTML";

// The closing tags fit a page that has opened a div, the form and three nested tables, with a cell
// open in each of the outer two. `buttons` goes in as markup, unescaped.
std::string attachmentFormTail(std::string_view buttons) {
  return "<tr><td></td><td id=\"bottomFJ\"></td></tr>\n<tr><td></td><td></td></tr>\n</table>\n</td></tr>\n</table>\n"
         "</td></tr>\n<tr><td height=\"10\"></td></tr>\n<tr><td align=\"right\"><input type=\"button\" name=\"Addatt\""
         " value=\"新增附件\" class=\"buttons02\" onclick=\"AddAttach()\">&nbsp;&nbsp;" +
         std::string(buttons) + "</td></tr>\n</table>\n</form>\n</div>\n</body>\n</html>\n";
}

// The owner key alone does not single out a record: document 12 and request 12 share XingWenID 12,
// as do a document's "S" rows and its handler's "A" rows. OAID settles the order of equal serial
// numbers.
db::Recordset recordFiles(db::Connection& conn, const RecordFiles& kind, const Value& owner) {
  return conn.query(
      "SELECT OAID, FileName, FileTitle, SerialNumber FROM OA_XingWenAttach"
      " WHERE Module = ? AND XingWenID = ? AND SendOrAccept = ?"
      " ORDER BY SerialNumber, OAID",
      {std::string(kind.module), owner, std::string(kind.letter)});
}

// The point is written even for an empty extension: owner 12, "S", serial 3 gives "12-S-3.".
std::string storedFileName(const Value& owner, std::string_view letter, long long serial,
                           std::string_view extension) {
  return std::to_string(owner.toInt64()) + "-" + std::string(letter) + "-" + std::to_string(serial) + "." +
         std::string(extension);
}

void writeAttachmentRows(PageContext& ctx, const RecordFiles& kind, const Value& owner, bool ids,
                         std::string_view folder) {
  std::size_t n = 0;
  for (const auto& a : storedAttachments(ctx.db(), attachmentTableOf(kind), owner.toInt64())) {
    // DelFile must stay before AttachOAID, because removeTickedAttachments takes the value two
    // names after a ticked box. The address is escaped for the script string first and for the
    // attribute second, since the browser undoes them in the opposite order.
    ctx.response.write("<tr><td>" +
                       deleteBox(++n, {{"DelFile", a.fileName}, {"AttachOAID", a.rowKey.toText()}},
                                 ids ? FieldIds::Named : FieldIds::Without) +
                       "</td><td align=\"left\"><span style=\"cursor:pointer\" onclick=\"" +
                       html::attr("openWin('" + js::str(std::string(folder) + a.fileName) + "')") + "\">" +
                       html::text(a.title) + "</span></td></tr>\n");
  }
}

const AttachmentTable& attachmentTableOf(const RecordFiles& kind) {
  // One table a kind, made on first use and kept for the process.
  static std::mutex lock;
  // References into a map stay valid while others are added, and no entry is erased or changed, so
  // callers may keep the result without the lock.
  static std::map<std::string, AttachmentTable> tables;
  // ownerKey is not part of the id, so two kinds must differ in module, letter or owner table to
  // get tables of their own.
  const std::string id = std::string(kind.module) + std::string(kind.letter) + std::string(kind.ownerTable);
  const std::lock_guard<std::mutex> held(lock);
  auto found = tables.find(id);
  if (found != tables.end()) return found->second;
  AttachmentTable t;
  t.table = "OA_XingWenAttach";
  t.ownerColumn = "XingWenID";
  // Rows of every module count for the serial: the stored names carry none.
  t.marks = {{"Module", std::string(kind.module), false}, {"SendOrAccept", std::string(kind.letter)}};
  t.ownerTable = std::string(kind.ownerTable);
  t.ownerKey = std::string(kind.ownerKey);
  t.rowKey = "OAID";
  // The letter is copied into the function because the table outlives the call, while `kind` holds
  // only views.
  t.storedName = [letter = std::string(kind.letter)](long long key, long long serial, std::string_view extension) {
    return storedFileName(Value(key), letter, serial, extension);
  };
  return tables.emplace(id, std::move(t)).first->second;
}

void removeTickedAttachments(PageContext& ctx, UpLoadClass& up, const RecordFiles& kind, const Value& owner,
                             FileChanges& changes) {
  // The row's own name is removed, never the posted one.
  removeAttachments(ctx, attachmentTableOf(kind), owner.toInt64(), "OAID", tickedValuesAfter(up, 2), changes);
}

void storePostedAttachments(PageContext& ctx, UpLoadClass& up, const RecordFiles& kind, const Value& owner,
                            FileChanges& changes) {
  storePostedFiles(ctx, up, attachmentTableOf(kind), owner.toInt64(), changes);
}

}  // namespace lumora::runtime::output
