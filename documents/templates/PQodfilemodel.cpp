// The process template form: a new template, or the stored head of one.
#include "documents/templates/pages.h"

#include "documents/templates/work_points.h"
#include "runtime/rights.h"
#include "runtime/startup.h"

namespace lumora::documents {

void PQodfilemodel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  OrderedValues values;
  values.key = ctx.request["ODID"];
  if (mode == "edit") {
    // A key that is no number fails here with the standard error report.
    const db::Recordset rs = ctx.db().query(
        "SELECT ModelName, OrderNumber, Remark FROM OD_FileModel WHERE ODID = ?", {values.key.toInt64()});
    if (!rs.eof()) values = {values.key, rs["ModelName"], rs["OrderNumber"], rs["Remark"]};
  }
  writeOrderedForm(ctx, kTemplateForm, mode == "add" ? "新建流程模板" : "修改流程模板", values);
}

}  // namespace lumora::documents
