// The stock-goods ledger's query form: a period preset with today and the
// material chosen in the picker, checked in the browser before the post.
#include "materials/ledgers/pages.h"

#include "materials/query_form.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::ledgers {

void PQMatfinancemater::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN09")) runtime::endPage();
  const Date today = ctx.now();
  auto& out = ctx.response;
  out.write(queryFormHead(true, dateCheckScript("form1", {kStartDate, kEndDate}, true)));
  out.write(queryFormBody({.heading = "库存商品台帐", .formName = "form1", .action = "FinanceMaterialAccount3.asp"},
                          labelledRow("统计日期",
                                      "从 " + dateBoxes(kStartDate, today) + "<br>\n到 " + dateBoxes(kEndDate, today),
                                      "height=\"40\"") +
                              labelledRow("物资编号", materialControls(1)) + buttonsRow("Submit", "Submit2", 80)));
}

}  // namespace lumora::materials::ledgers
