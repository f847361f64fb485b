// The stock report's query form: one cut-off day preset with today.
#include "materials/statistics/pages.h"

#include "materials/query_form.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::statistics {

// Writes the form that sends one cut-off day to MaterialStockTJ.asp, where PQMatmaterialstoc2
// reports the stock under the same right.
void PQMatmaterialstoc::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN04")) runtime::endPage();
  // PQMatmaterialstoc2 reads the day from the request under these three names, so a renamed field
  // must change there too.
  constexpr DateNames kCutoff{"year", "month", "day"};
  auto& out = ctx.response;
  out.write(queryFormHead(false, dateCheckScript("powersearch", {kCutoff}, false)));
  out.write(queryFormBody({.heading = "统计分析图表", .formName = "powersearch", .action = "MaterialStockTJ.asp"},
                          labelledRow("统计截止日期", dateBoxes(kCutoff, ctx.now()) + " ", "height=\"40\"") +
                              buttonsRow("Submit", "Submit2", 80)));
}

}  // namespace lumora::materials::statistics
