// The vehicle folder's own editor of the vehicle types ("1") and states
// ("2") in the shared dictionary: the entries of one type by order number,
// one opened in place, an add row; changes and deletes stay within the type.
#include <string>

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/ordered_list.h"
#include "vehicles/records/pages.h"

namespace lumora::vehicles::records {
namespace {

// Tests the right and the type, applies the edit the request asks for, then prints the list as it
// stands after that edit. I_init builds one OrderedList and hands it to runOrderedEdits and to
// showcontent, so the writes and the printed table share their scope and checks. The texts and
// field names here also feed the browser's check script.
constexpr runtime::OrderChecks kChecks{"请填写名称",
                                       "请输入合法序号。",
                                       "请输入合法序号，序号必须是数字形式。",
                                       "请输入合法序号，序号不能为负数。",
                                       "TypeNameA",
                                       "OrderNumberA",
                                       "TypeName",
                                       "OrderNumber"};

void showcontent(runtime::PageContext& ctx, const runtime::OrderedList& list, const std::string& type,
                 const db::Recordset& rows, const std::string& editKey) {
  runtime::guard(ctx, "showcontent", [&] {
    // The caller lets through "1" or "2" alone, so the type goes into these addresses unescaped; a
    // wider set of types would need encoding here.
    const std::string self = "OA_Dictionary.asp?CurrentType=" + type;
    const std::string query = "&CurrentType=" + type;
    // "否" leaves for the shared editor of the site root.
    const std::string cancel = "../OA_Dictionary.asp?CurrentType=" + type;
    ctx.response.write("<div align=\"center\"><center>\n" +
                       runtime::orderedListTable(list,
                                                 {.self = self, .linkPage = "OA_Dictionary.asp", .linkQuery = query,
                                                  .cancel = cancel, .headerHeight = "21"},
                                                 rows, editKey) +
                       "</center></div>\n");
  });
}

}  // namespace

void PQCarcardictionar::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string type = ctx.request["CurrentType"].toText();
  // Comes before any edit: the scope, the query and the links below rely on a type that has passed
  // this test.
  if (!runtime::haspower(ctx, "CHKCAR04") || (type != "1" && type != "2")) runtime::endPage();

  const runtime::OrderedList list{.table = "OA_Dictionary", .keyColumn = "OAID", .nameColumn = "TypeName",
                                  .scopeColumn = "ZDType", .scope = Value(type), .checks = kChecks,
                                  .refusal = runtime::Refusal::ErrorReport, .folderPrefix = "../"};
  // Runs before the query, so the rows read below already show the change; the returned key tells
  // the table which entry to open in place.
  const std::string editKey = runtime::runOrderedEdits(ctx, list);
  runtime::writeOrderedListHead(ctx, "名片夹类别管理", runtime::orderCheckScript(kChecks), "../");
  // OAID settles equal order numbers, so entries that share one keep the same order from request
  // to request.
  const db::Recordset rows = ctx.db().query(
      "SELECT OAID, TypeName, OrderNumber FROM OA_Dictionary WHERE ZDType = ? ORDER BY OrderNumber, OAID", {type});
  showcontent(ctx, list, type, rows, editKey);
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::vehicles::records
