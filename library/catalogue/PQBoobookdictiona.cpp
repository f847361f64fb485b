// The material types editor: the types in display order, one opened for
// editing in place, an add row and a delete by link, for holders of the
// types right. Order numbers are checked on the server as in the browser;
// a refused one gets the page's error report and nothing is stored.
#include "library/catalogue/pages.h"

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/ordered_list.h"

namespace lumora::library::catalogue {
namespace {

constexpr runtime::OrderChecks kChecks{"请填写名称", "请输入合法序号。", "请输入合法序号，序号必须是数字形式。",
                                       "请输入合法序号，序号不能为负数。", "TypeNameA", "OrderNumberA",
                                       "TypeName", "OrderNumber"};

constexpr std::string_view kSelf = "Book_DictionaryEdit.asp";

constexpr std::string_view kTitleRow =
    "<tr height=\"23\" bgcolor=\"#336699\"><td colspan=\"3\"><font color=\"#FFFFFF\">&nbsp;"
    "<img src=\"../images/arrow1.gif\">&nbsp;资料类别管理</font></td></tr>\n";

}  // namespace

void PQBoobookdictiona::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO07")) runtime::endPage();
  const runtime::OrderedList list{.table = "Book_Dictionary", .keyColumn = "BOID", .nameColumn = "TypeName",
                                  .checks = kChecks, .refusal = runtime::Refusal::ErrorReport,
                                  .emptyName = runtime::EmptyName::Stored, .folderPrefix = "../"};
  const std::string editKey = runtime::runOrderedEdits(ctx, list);
  runtime::writeOrderedListHead(ctx, "资料类别管理", runtime::orderCheckScript(kChecks), "../");
  const db::Recordset rows =
      ctx.db().query("SELECT BOID, TypeName, OrderNumber FROM Book_Dictionary ORDER BY OrderNumber, BOID");
  runtime::guard(ctx, "showcontent", [&] {
    ctx.response.write("<div align=\"center\"><center>\n" +
                       runtime::orderedListTable(list,
                                                 {.self = kSelf, .linkPage = kSelf, .cancel = kSelf,
                                                  .titleRow = std::string(kTitleRow), .headerHeight = "21"},
                                                 rows, editKey) +
                       "</center></div>\n");
  });
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::library::catalogue
