// The store-room flow's query form: a period preset with today, all rooms
// or one, and a material when wanted.
#include "materials/ledgers/pages.h"

#include "materials/query_form.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::ledgers {

// Writes a query form whose action, KuFangTJ.asp, receives the period, room and material; no flow
// is computed here. The start-up calls come first, and the right test follows before the room
// query, so a user without CHKFIN06 gets no form.
void PQMaterialkufang::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN06")) runtime::endPage();
  // Read once, so both date boxes start on the same day.
  const Date today = ctx.now();
  auto& out = ctx.response;
  // The check finds its fields through form1 and the two date names, which must match the form
  // below.
  out.write(queryFormHead(true, dateCheckScript("form1", {kStartDate, kEndDate}, false)));
  // The value "all" stands beside real room ids, and is the sole choice when no rooms exist.
  std::string rooms = "<select name=\"room\" id=\"room\">\n<option value=\"all\">全部库房</option>\n";
  for (const db::Row& r : ctx.db().query("SELECT CSID, StoreRoom FROM CS_MaterialRoom ORDER BY CSID"))
    rooms += "<option value=\"" + html::attr(r["CSID"]) + "\">" + html::text(r["StoreRoom"]) + "</option>\n";
  rooms += "</select>";
  out.write(queryFormBody(
      {.heading = "库房流水帐统计", .headingCell = "height=\"60\"", .formCell = "height=\"284\"", .formName = "form1",
       .action = "KuFangTJ.asp", .afterTable = "<p></p>\n"},
      labelledRow("统计日期", "从 " + dateBoxes(kStartDate, today) + "<br>\n到 " + dateBoxes(kEndDate, today),
                  "align=\"left\" height=\"40\"") +
          labelledRow("库房", rooms, "align=\"left\"") +
          labelledRow("物资", materialControls(2), "align=\"left\" width=\"279\" height=\"91\"", "height=\"91\"") +
          buttonsRow("Submit3", "Submit22", 56)));
}

}  // namespace lumora::materials::ledgers
