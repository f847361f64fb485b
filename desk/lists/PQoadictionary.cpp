// The shared dictionary: one type's entries (vehicle types and states,
// report, plan and media categories) for the holders of that type's right,
// as an inline list with an edit row and an add row.
#include "desk/lists/pages.h"

#include "desk/inline_list.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::lists {
namespace {

// Serves several lists from one table: CurrentType picks an entry of kTypes, which gives the right
// to check and the heading to show, and the same code is the ZDType scope for the edits and the
// query. I_init ends the page for an unknown code or a missing right before anything is changed,
// then runs the posts, and only then reads the rows for showcontent. The form address and the row
// links carry the code along, because each request chooses its type anew.
struct DictionaryType {
  std::string_view code, right, heading;
};
// The code is the value stored in ZDType, so changing one here would cut the list off from its
// rows. An empty heading, as for "1" and "2", means that no title row is drawn.
constexpr DictionaryType kTypes[] = {
    {"1", "CHKCAR04", ""},
    {"2", "CHKCAR04", ""},
    {"3", "CHKPMM01", "工作报告类别维护"},
    {"4", "CHKPMM02", "工作计划类别维护"},
    {"5", "CHKSYS08", "在线播放媒体分类"},
};

constexpr OrderChecks kChecks{"请填写名称", "请输入合法序号。", "请输入合法序号，序号必须是数字形式。",
                              "请输入合法序号，序号不能为负数。", "TypeNameA", "OrderNumberA", "TypeName", "OrderNumber"};

void showcontent(runtime::PageContext& ctx, const OrderedList& list, const DictionaryType& type,
                 const db::Recordset& rows, const std::string& editKey) {
  runtime::guard(ctx, "showcontent", [&] {
    const std::string code(type.code);
    // For type "3" the form address ends in "?CurrentType=3" and the link query is
    // "&CurrentType=3". Without the code the next request would match no type and end.
    const std::string self = "OA_Dictionary.asp?CurrentType=" + code;
    const std::string query = "&CurrentType=" + code;
    std::string titleRow;
    if (!type.heading.empty())
      titleRow = "<tr height=\"23\" bgcolor=\"#336699\"><td colspan=\"100\"><table border=\"0\" width=\"100%\" "
                 "cellspacing=\"0\" cellpadding=\"3\"><tr><td><font color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">"
                 "&nbsp;" + std::string(type.heading) + "</font></td></tr></table></td></tr>\n";
    std::string o = "<div align=\"center\"><center>\n";
    o += runtime::orderedListTable(list, {.self = self, .linkPage = "OA_Dictionary.asp", .linkQuery = query,
                                          .cancel = self, .titleRow = titleRow},
                                   rows, editKey);
    // Only type "5" gets a close button of its own; it closes the window and reloads the page that
    // opened it, so that page can show the changed entries.
    if (code == "5")
      o += "<table border=\"0\" width=\"100%\"><tr bgcolor=\"#ffffff\" height=\"23\"><td align=\"center\" valign=\"middle\" "
           "height=\"30\"><input type=\"button\" id=\"f\" name=\"f\" value=\"关闭窗口\" class=\"buttons02\" "
           "onclick=\"javascript:window.close();window.opener.location.reload();\"></td></tr></table>\n";
    o += "</center></div>\n";
    ctx.response.write(o);
  });
}

}  // namespace

void PQoadictionary::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Request& rq = ctx.request;
  const std::string current = rq["CurrentType"].toText();
  const DictionaryType* type = nullptr;
  for (const DictionaryType& t : kTypes)
    if (t.code == current) type = &t;
  // The null test has to come first, since an unknown code has no right to look up. The lines
  // below use *type and count on endPage not returning.
  if (!type || !runtime::haspower(ctx, type->right)) runtime::endPage();

  // By now current equals one of the codes in kTypes, so no other text from the request can become
  // a scope.
  const OrderedList list{.table = "OA_Dictionary", .keyColumn = "OAID", .nameColumn = "TypeName",
                         .scopeColumn = "ZDType", .scope = Value(current), .checks = kChecks};
  const std::string editKey = runOrderedEdits(ctx, list);
  writeEditorHead(ctx, "类别管理", orderCheckScript(kChecks));
  const db::Recordset rows = ctx.db().query(
      "SELECT OAID, TypeName, OrderNumber FROM OA_Dictionary WHERE ZDType = ? ORDER BY OrderNumber, OAID", {current});
  showcontent(ctx, list, *type, rows, editKey);
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::desk::lists
