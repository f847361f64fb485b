// The catalogue-style condition dialog of the vehicle folder: number,
// category, name, publisher, summary, author and stock state. No page opens
// it; it is reached by its address.
#include <string>

#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "vehicles/condition_dialog.h"
#include "vehicles/records/pages.h"

namespace lumora::vehicles::records {
namespace {

// Builds seven labelled field rows and hands them to writeConditionDialog together with the script
// and the call doSearch(). In the browser doSearch gathers the values of form1 into one object,
// sets it as the window's returnValue and passes the same object to pickerClose. The input names
// in the rows and the names read in the script must agree to the letter, case included: it is
// carname here, not CarName.
constexpr std::string_view kScript = R"HTML(<script language="javascript">
function doSearch() {
  var f = document.form1;
  window.returnValue = {type: "dosearch", CodeNumber: f.CodeNumber.value, TypeID: f.TypeID.value, carname: f.carname.value,
                        PubName: f.PubName.value, Content: f.Content.value, Author: f.Author.value, Status: f.Status.value};
  pickerClose(window.returnValue);
}
</script>
)HTML";

// The name goes into the attribute unescaped, so it has to be a plain literal, as in the calls
// below.
std::string text(std::string_view name) {
  return "<input type=\"text\" name=\"" + std::string(name) + "\" class=\"middletext\">";
}

}  // namespace

void PQCarcarsearcondi::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  // Stays empty when the dictionary has no rows; the select then offers just its blank entry,
  // whose value is "".
  std::string categories;
  for (const auto& r : ctx.db().query("SELECT OAID, TypeName FROM car_Dictionary ORDER BY OAID"))
    categories += "<option value=\"" + r["OAID"].toText() + "\">" + html::text(r["TypeName"]) + "</option>";
  const std::string rows =
      conditionRow("车辆编号", text("CodeNumber")) +
      conditionRow("车辆类别", "<select name=\"TypeID\" id=\"TypeID\"><option value=\"\">----所有类别----</option>" + categories +
                                  "</select>") +
      conditionRow("车辆名称包含", text("carname")) + conditionRow("出版社名称包含", text("PubName")) +
      conditionRow("内容简介包含", text("Content")) + conditionRow("作者", text("Author")) +
      conditionRow("在库状态", "<select name=\"Status\" id=\"Status\" size=\"1\" style=\"width: 150px\">"
                               "<option value=\"\">---全部---</option><option value=\"1\">可用</option>"
                               "<option value=\"2\">停用</option><option value=\"3\">丢失</option></select>");
  writeConditionDialog(ctx, rows, "doSearch()", kScript);
}

}  // namespace lumora::vehicles::records
