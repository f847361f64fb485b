// The material flow's query form: a period preset with today.
#include "materials/ledgers/pages.h"

#include "materials/query_form.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::ledgers {

// Tests the right, then writes a form whose action is the page that lists the flow. Both date
// boxes start at today. The form name and the two date field names go to the check script as well
// as to the form, so they must change together.
void PQMatmaterialacco::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN08")) runtime::endPage();
  const Date today = ctx.now();
  auto& out = ctx.response;
  out.write(queryFormHead(false, dateCheckScript("powersearch", {kStartDate, kEndDate}, false)));
  out.write(queryFormBody(
      {.heading = "物资流水帐统计", .formName = "powersearch", .action = "MaterialAccountTJ.asp"},
      labelledRow("统计日期", "　从 " + dateBoxes(kStartDate, today) + "<br>\n　到 " + dateBoxes(kEndDate, today),
                  "height=\"40\"") +
          buttonsRow("Submit", "Submit2", 80)));
}

}  // namespace lumora::materials::ledgers
