// The in and out statistics' query form: a period preset with today and
// the kind of bill to count.
#include "materials/statistics/pages.h"

#include "materials/query_form.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::statistics {

// Writes the form that sends a period and a StockType of "in" or "out" to MaterialCostTJ.asp, the
// page where PQMatmaterialcost2 works out the statistics under the same right.
void PQMatmaterialcost::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN07")) runtime::endPage();
  const Date today = ctx.now();
  auto& out = ctx.response;
  // The check script and the date boxes must be given the same form name and the same field names,
  // or the script would look for fields that the body does not write.
  out.write(queryFormHead(false, dateCheckScript("powersearch", {kStartDate, kEndDate}, false)));
  out.write(queryFormBody(
      {.heading = "物资出（入）库统计", .formName = "powersearch", .action = "MaterialCostTJ.asp"},
      labelledRow("统计日期", "　从 " + dateBoxes(kStartDate, today) + "<br>\n　到 " + dateBoxes(kEndDate, today),
                  "height=\"40\"") +
          labelledRow("类型", "<input type=\"radio\" name=\"StockType\" id=\"StockType\" value=\"in\" checked>入库"
                              "&nbsp;<input type=\"radio\" name=\"StockType\" id=\"StockType\" value=\"out\">出库") +
          buttonsRow("Submit", "Submit2", 80)));
}

}  // namespace lumora::materials::statistics
