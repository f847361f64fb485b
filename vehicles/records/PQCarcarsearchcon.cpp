// The vehicle condition dialog of the vehicle list and the picker: part of
// the plate and of the name, the type, part of the make; handed back as
// the vehicle condition, an object whose `type` is "dosearch" once confirmed.
#include "runtime/frame/startup.h"
#include "vehicles/condition_dialog.h"
#include "vehicles/records/pages.h"

namespace lumora::vehicles::records {
namespace {

constexpr std::string_view kScript = R"HTML(<script language="javascript">
function doSearch() {
  var f = document.form1;
  window.returnValue = {type: "dosearch", CodeNumber: f.CodeNumber.value, CarName: f.CarName.value,
                        TRCode: f.TRCode.value, CarType: f.CarType.value};
  pickerClose(window.returnValue);
}
</script>
)HTML";

}  // namespace

void PQCarcarsearchcon::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string rows =
      conditionRow("车牌号码", "<input type=\"text\" name=\"CodeNumber\" class=\"middletext\">") +
      conditionRow("车辆名称包含", "<input type=\"text\" name=\"CarName\" class=\"middletext\">") +
      conditionRow("车辆类型", "<select name=\"CarType\" id=\"CarType\"><option value=\"\">----所有类型----</option>" +
                                  vehicleTypeOptions(ctx) + "</select>") +
      conditionRow("厂牌型号", "<input type=\"text\" name=\"TRCode\" class=\"middletext\">");
  writeConditionDialog(ctx, rows, "doSearch()", kScript);
}

}  // namespace lumora::vehicles::records
