// The usage report's condition dialog: part of the plate and of the name,
// the type, and the period of use, starting on today and a month ahead;
// handed back as an object whose `type` is "dosearch" once confirmed.
#include <string>

#include "platform/value/vb.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"
#include "runtime/text/html.h"
#include "vehicles/condition_dialog.h"
#include "vehicles/dispatch/pages.h"

namespace lumora::vehicles::dispatch {
namespace {

constexpr std::string_view kScripts = R"HTML(<script language="javascript">
function doSearch() {
  var f = document.form1;
  window.returnValue = {type: "dosearch", CodeNumber: f.CodeNumber.value, CarName: f.CarName.value,
                        SDate: f.SDate.value, EDate: f.EDate.value, CarType: f.CarType.value};
  pickerClose(window.returnValue);
}
</script>
<script language="javascript">
)HTML";

constexpr std::string_view kScriptsAfter = R"HTML(</script>
)HTML";

}  // namespace

void PQCarcarusecondit::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Date today = ctx.now();
  const std::string start = runtime::formatdate(ctx, Value(today)).toText();
  const std::string end = runtime::formatdate(ctx, Value(vb::dateAdd("m", 1, today))).toText();
  const std::string rows =
      conditionRow("车牌号码", "<input type=\"text\" name=\"CodeNumber\" class=\"middletext\">") +
      conditionRow("车辆名称包含", "<input type=\"text\" name=\"CarName\" class=\"middletext\">") +
      conditionRow("车辆类型", "<select name=\"CarType\" id=\"CarType\"><option value=\"\">----所有类型----</option>" +
                                  vehicleTypeOptions(ctx) + "</select>") +
      conditionRow("使用时间介于", "<input type=\"text\" name=\"SDate\" class=\"txtinput\" value=\"" + html::attr(start) +
                                      "\">(YYYY-MM-DD)") +
      conditionRow("与", "<input type=\"text\" name=\"EDate\" class=\"txtinput\" value=\"" + html::attr(end) + "\">(YYYY-MM-DD)");
  writeConditionDialog(ctx, rows, "doSubmit()",
                       std::string(kScripts) + runtime::dialogDateCheck("SDate", "EDate") + std::string(kScriptsAfter));
}

}  // namespace lumora::vehicles::dispatch
