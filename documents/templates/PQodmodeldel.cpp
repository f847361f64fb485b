// Deletes one work point of a template; the others keep their numbers.
// The box leads back to the chart of the point's template, under the
// template's own name.
#include "documents/templates/pages.h"

#include "documents/templates/work_points.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::templates {

void PQodmodeldel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  const std::optional<long long> key = ctx.request.number("ODID");
  if (!key) runtime::endPage();
  auto& db = ctx.db();
  // The way back follows the point's own template when it is still there.
  Value templateKey = ctx.request["ModelID"];
  const db::Recordset point = db.query("SELECT ModelID FROM OD_FileModelDetail WHERE ODID = ?", {*key});
  if (!point.eof()) templateKey = point["ModelID"];
  const bool deleted = db.execute("DELETE FROM OD_FileModelDetail WHERE ODID = ?", {*key}) > 0;
  const std::string keyText = templateKey.toText();
  Value templateName;
  if (const auto t = whole::read(keyText, whole::kKey))
    templateName = db.scalar("SELECT ModelName FROM OD_FileModel WHERE ODID = ?", {*t});
  ctx.conn.reset();
  const std::string back = chartAddress(keyText, templateName.toText());
  ctx.session.set("Input", back);
  if (!deleted)
    runtime::messageBoxURL(ctx, 0, "对不起，您要删除的工作点已经不存在。", back, {.page = "MessageBoxURl.asp", .wholeReturn = true});
  runtime::messageBoxURL(ctx, 0, "删除工作点成功", back, {.page = "MessageBoxURl.asp", .wholeReturn = true});
}

}  // namespace lumora::documents::templates
