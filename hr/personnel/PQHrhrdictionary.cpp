// One of the four personnel dictionaries (native places, ethnic groups,
// political statuses, professional titles) as an inline list: a row opens
// for editing in place, a row is added at the foot, a row is deleted after
// a confirm. Every action comes back to the page, inside its tab.
#include <string>

#include "hr/personnel/pages.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/ordered_list.h"
#include "runtime/text/html.h"

namespace lumora::hr::personnel {
namespace {

constexpr runtime::OrderChecks kChecks{"请填写名称", "请输入合法序号。", "请输入合法序号，序号必须是数字形式。",
                                       "请输入合法序号，序号不能为负数。", "TypeNameA", "OrderNumberA", "TypeName",
                                       "OrderNumber"};

// What the list's own checks leave to the page: keys that are no whole
// number and texts longer than their columns are reported before any write.
void checkPosted(const Request& rq) {
  const auto mismatch = [] { throw VbError(vberr::kTypeMismatch, "Type mismatch"); };
  const std::string submit = rq.form()["submit"].toText();
  if (submit == "改" && !rq.number("HRID")) mismatch();
  if (!rq["DeleteHRID"].toText().empty() && !rq.number("DeleteHRID")) mismatch();
  const auto fits = [](const Value& v, long long width) {
    if (vb::len(v.toText()) > width)
      throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
  };
  if (submit == "增加") {
    fits(rq["TypeNameA"], 255);
    fits(rq["CurrentType"], 10);
  }
  if (submit == "改") fits(rq["TypeName"], 255);
}

}  // namespace

void PQHrhrdictionary::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKHRS07")) runtime::endPage();
  const Request& rq = ctx.request;
  const std::string type = rq["CurrentType"].toText();
  checkPosted(rq);
  // The browser's checks stand for the name; the server refuses what cannot be stored.
  const runtime::OrderedList list{.table = "HR_Dictionary", .keyColumn = "HRID", .nameColumn = "TypeName",
                                  .scopeColumn = "ZDType", .scope = Value(type), .checks = kChecks,
                                  .refusal = runtime::Refusal::ErrorReport, .emptyName = runtime::EmptyName::Stored,
                                  .folderPrefix = "../"};
  const std::string editKey = runtime::runOrderedEdits(ctx, list);
  runtime::writeOrderedListHead(ctx, "", runtime::orderCheckScript(kChecks), "../");
  const db::Recordset rows = ctx.db().query(
      "SELECT HRID, TypeName, OrderNumber FROM HR_Dictionary WHERE ZDType = ? ORDER BY OrderNumber, HRID", {type});
  runtime::guard(ctx, "showcontent", [&] {
    const std::string self = "HR_DictionaryEdit.asp?CurrentType=" + url::param(type);
    const std::string query = "&CurrentType=" + url::param(type);
    ctx.response.write(
        "<div align=\"center\"><center>\n<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
        "<tr><td align=\"center\">\n" +
        runtime::orderedListTable(list, {.self = self, .linkPage = "HR_DictionaryEdit.asp", .linkQuery = query,
                                         .cancel = self},
                                  rows, editKey) +
        "</td></tr></table>\n</center></div>\n");
  });
  ctx.response.write("</body></html>");
}

}  // namespace lumora::hr::personnel
