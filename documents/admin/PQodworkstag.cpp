// The work stage form: a new stage, or the stored values of one stage.
#include "documents/admin/pages.h"

#include "documents/ordered_form.h"
#include "runtime/rights.h"
#include "runtime/startup.h"

namespace lumora::documents {

void PQodworkstag::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC03")) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  OrderedValues values;
  values.key = ctx.request["ODID"];
  if (mode == "edit") {
    // A key that is no number fails here with the standard error report.
    const db::Recordset rs = ctx.db().query(
        "SELECT StagName, OrderNumber, Remark FROM OD_WorkStag WHERE ODID = ?", {values.key.toInt64()});
    if (!rs.eof()) values = {values.key, rs["StagName"], rs["OrderNumber"], rs["Remark"]};
  }
  writeOrderedForm(ctx, {"工作点", "StagName", "OD_WorkStagDo.asp"},
                   mode == "add" ? "新建工作点" : "修改工作点", values);
}

}  // namespace lumora::documents
