// The folder picker of the document form: the tree as far as the user's
// folder rights reach, one radio button per folder; the choice goes back
// as the dialog's value {oaid, name}.
#include <string>

#include "documents/library/library.h"
#include "documents/library/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"

namespace lumora::documents::library {
namespace {

// The page is written in one pass: the head with this script, then a block for each top folder,
// into which showdoctree writes the folders below. Clicking a radio button calls ClickS, which
// keeps the folder's number and name in two script variables; NotePadDo passes them on through
// pickerClose. A CurrentID of 0 means nothing is chosen yet. The load handler first sets a result
// with an empty oaid, which the document form's ShowSelect ignores.
constexpr std::string_view kScript = R"(<script language="javascript">
window.addEventListener("load", function () { var o = new Object(); o.oaid = ""; window.returnValue = o; });
var CurrentID = 0;
var CName = 0;
function ClickS(ID, Name) {
  CurrentID = ID;
  CName = Name;
}
function NotePadDo() {
  if (CurrentID == 0) {
    alert("请选择文档类别。");
    return false;
  }
  var o = new Object();
  o.name = CName;
  o.oaid = CurrentID;
  window.returnValue = o;
  pickerClose(o);
  return true;
}
</script>
)";

}  // namespace

// Rights are tested here for the top level only; the levels below are left to showdoctree, which
// is not handed the rights object.
void PQoadoctree::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQtreeviewjsI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  out.write("<html>\n<head>\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n" +
            runtime::pickerScriptTag() + std::string(kScript) +
            "<title>选择文件类别</title>\n</head>\n<body bgcolor=\"#f2f8ff\">\n"
            "<table width=\"100%\" height=\"100%\" border=\"1\" bordercolordark=\"#054B92\" cellspacing=\"0\">\n"
            "<tr height=\"20\"><td><font color=\"#ff6000\"><b>文档类别</b></font></td><td width=\"120\" nowrap>"
            "<input type=\"button\" name=\"btnOK\" value=\" 选择 \" class=\"buttons02\" onclick=\"NotePadDo()\">"
            "<input type=\"button\" name=\"btnCancle\" value=\" 放弃 \" class=\"buttons02\" onclick=\"pickerClose()\">"
            "</td></tr>\n<tr bgcolor=\"#f2f8ff\"><td colspan=\"2\" valign=\"top\" style=\"font-family:宋体;font-size:9pt\">\n");
  FolderRights rights(ctx);
  // Equal order numbers fall back to the key, so the list keeps the same order on each call.
  for (const auto& row : ctx.db().query(
           "SELECT ZQID, CatName FROM ZQ_Catalog WHERE ParentID = 0 ORDER BY OrderNumber, ZQID")) {
    const long long id = row["ZQID"].toInt64();
    // A folder numbered 0 could not be chosen, since the script reads 0 as no choice, and with
    // parent 0 it would be its own child. A folder the user may not enter is skipped together with
    // its whole branch.
    if (id == 0 || !rights.mayEnter(id)) continue;
    const std::string key = std::to_string(id);
    const Value& name = row["CatName"];
    // Folder 7 gets the ids Out7i for the icon, Out7t for the name and Out7s for the block below.
    // The name is encoded for the script string first, then for the attribute around it.
    out.write("<img align=middle src='images/tree_OFolder.gif' id=Out" + key +
              "i style='CURSOR: hand' class=Outline>&nbsp;<nobr><A  class=Outline id=Out" + key + "t >" +
              html::text(name) + "</a><INPUT type=radio id=tree onclick=\"javascript:ClickS(" + key + ",'" +
              html::attr(js::str(name)) + "')\" name=tree value=" + key + "></nobr><br> ");
    out.write("<div id=Out" + key + "s style='DISPLAY: '>");
    runtime::showdoctree(ctx, id, 0);
    out.write("</div>");
  }
  out.write("\n</td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::documents::library
