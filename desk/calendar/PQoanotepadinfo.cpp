// The note editor dialog: a new note or one of the user's own notes, its
// name checked in the browser and handed back to the notepad, which saves.
#include "desk/calendar/pages.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::calendar {
namespace {

// Shows a form for one note and hands the result back to the page that opened it, without writing
// to the database. I_init fills the fields; NotePadDo checks the name and returns content, name
// and key through pickerClose, or through window.returnValue where that is absent. The load
// handler first sets an answer with an empty Filename, so a window closed without saving leaves
// that one behind.
constexpr std::string_view kScripts = R"JS(<script language="javascript">
window.onload = function () { window.returnValue = {Filename: ""}; };
function NotePadDo()
{
  var name = document.getElementById("FileName");
  if (name.value == "") {
    alert("请填写文档名称。");
    name.focus();
    return;
  }
  if (Str1HasCharOfStr2(name.value, "<>|/?*:\"")) {
    alert("文档名称不能包含下列字符：<>|/?*:\"");
    name.focus();
    return;
  }
  var answer = {content: document.getElementById("Content").value, Filename: name.value,
                OAID: document.getElementById("OAID").value};
  window.returnValue = answer;
  if (window.pickerClose) pickerClose(answer); else window.close();
}
function CancelNote()
{
  if (window.pickerClose) pickerClose(); else window.close();
}
</script>
)JS";

}  // namespace

// The defaults describe a new note, and "edit" replaces them with the stored one.
void PQoanotepadinfo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  // For a new note the key stays empty, and the empty OAID handed back tells it from an existing
  // note.
  std::string key, name = "未命名文档", text, title = "未命名文档";
  if (ctx.request["AddOrEdit"].toText() == "edit") {
    const std::string id = ctx.request["OAID"].toText();
    if (vb::len(id) < 4) throw VbError(vberr::kInvalidCall, "无效的过程调用或参数");
    // Position 5 counts from 1, so "abcd12" gives "12". The hidden field carries this bare number,
    // not the longer form the request came with.
    key = vb::mid(id, 5);
    // A rest that is empty or no number fails here with the standard error
    // report; a number that is no key names no note (keys start at 1).
    const db::Recordset rs = ctx.db().query("SELECT FileName, Content FROM OA_NotePad WHERE OAID = ? AND UserName = ?",
                                            {whole::readKey(Value(key), whole::kKey).value_or(0), ctx.session.get("UserName")});
    // When the user has no such note, name, text and title become empty while the key is kept, so
    // the answer still refers to that key.
    name = rs.eof() ? "" : rs["FileName"].toText();
    text = rs.eof() ? "" : rs["Content"].toText();
    title = name;
  }
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>" +
            html::text(title) + "</title>\n<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n");
  out.write(runtime::pickerScriptTag());
  out.write(kScripts);
  // NotePadDo finds OAID, Content and FileName by id, so these ids must stay. The hidden Filename
  // has no id and is not read by it. Stored text goes through html::attr inside attributes and
  // html::text inside the textarea, so that a quote or a closing tag in a note does not end the
  // field early.
  out.write("</head>\n<body style=\"margin: 5px; overflow: hidden; background-color: #336699; color: white\">\n"
            "<table align=\"center\" width=\"100%\" height=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr><td width=\"100%\" bgcolor=\"#F5F5F5\">"
            "<input type=\"hidden\" name=\"OAID\" id=\"OAID\" value=\"" + html::attr(key) + "\">"
            "<input type=\"hidden\" name=\"Filename\" value=\"" + html::attr(name) + "\">"
            "<textarea id=\"Content\" name=\"Content\" style=\"width: 100%; height: 100%; background-color: LemonChiffon; "
            "border: 1px solid; color: black\">" + html::text(text) + "</textarea></td></tr>\n"
            "<tr><td width=\"100%\" height=\"25\" align=\"center\" valign=\"middle\"><hr size=\"1\" noshade>"
            "<font color=\"white\">文档名称：</font><input type=\"text\" id=\"FileName\" name=\"FileName\" class=\"txtinput\" value=\"" +
            html::attr(name) + "\">&nbsp;&nbsp;<input type=\"button\" name=\"btnOK\" value=\"保存\" class=\"buttons02\" "
            "onclick=\"NotePadDo()\">&nbsp;<input type=\"button\" name=\"btnCancle\" value=\"取消\" class=\"buttons02\" "
            "onclick=\"CancelNote()\"></td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::desk::calendar
