// The condition dialogs of the vehicle folder.
#include "vehicles/condition_dialog.h"

#include "runtime/frame/boxes.h"
#include "vehicles/vehicle_record.h"

namespace lumora::vehicles {

std::string conditionRow(std::string_view label, std::string_view field) {
  return "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">" + std::string(label) + "</font>&nbsp;</td><td nowrap>" +
         std::string(field) + "</td></tr>\n";
}

void writeConditionDialog(runtime::PageContext& ctx, std::string_view rows, std::string_view confirm,
                          std::string_view scripts) {
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  // Closed in any way but 确定, the dialog hands back this object.
  out.write("<html>\n<head>\n<title>查询条件</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\">\nwindow.addEventListener(\"load\", function () { window.returnValue = {type: \"\"}; });\n"
            "</script>\n</head>\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n" +
            runtime::pickerScriptTag(1) +
            "<body bgcolor=\"#97B0D0\" text=\"#000000\">\n"
            "<table bgcolor=\"#F5F8F7\" border=\"1\" width=\"100%\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\""
            " cellspacing=\"0\"><tr><td>\n<form name=\"form1\" method=\"post\">\n"
            "<table bgcolor=\"#F5F8F7\" border=\"1\" width=\"100%\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\""
            " cellspacing=\"0\">\n");
  out.write(rows);
  out.write("<tr><td colspan=\"2\" align=\"center\" height=\"30\"><input type=\"button\" id=\"button\" name=\"button\" value=\"确定\""
            " class=\"buttons02\" onclick=\"" + std::string(confirm) + "\"> <input type=\"button\" id=\"button9\" name=\"button9\""
            " value=\"关闭\" class=\"buttons02\" onclick=\"pickerClose()\"></td></tr>\n</table>\n</form>\n</td></tr></table>\n");
  out.write(scripts);
  out.write("</body>\n</html>\n");
}

std::string vehicleTypeOptions(runtime::PageContext& ctx) { return dictionaryOptions(ctx.db(), "1", Value()); }

std::string searchDocScript(std::string_view dialog, int width, int height,
                            std::span<const std::string_view> fields) {
  std::string o = "<script language=\"javascript\">\nfunction searchDoc() {\n  pickerOpen(\"" + std::string(dialog) +
                  "\", {width: " + std::to_string(width) + ", height: " + std::to_string(height) +
                  ", args: \"\"}, function (value) {\n    if (!value || !value.type) return;\n    var f = document.form1;\n";
  for (const std::string_view f : fields) o += "    f." + std::string(f) + ".value = value." + std::string(f) + ";\n";
  return o + "    f.submit();\n  });\n}\n</script>\n";
}

std::string conditionForm(std::string_view action, std::span<const std::string_view> fields) {
  std::string o = "<form method=\"post\" action=\"" + std::string(action) + "\" name=\"form1\">\n";
  for (const std::string_view f : fields) o += "<input type=\"hidden\" name=\"" + std::string(f) + "\" value=\"\">\n";
  return o + "</form>\n";
}

}  // namespace lumora::vehicles
