// The shared parts of the two work-point forms.
#include "documents/work_point_form.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kHead = R"HTML(<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
)HTML";

std::string radio(std::string_view name, std::string_view id, std::string_view value, bool on, std::string_view label) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" id=\"" + std::string(id) + "\" value=\"" +
         std::string(value) + "\"" + (on ? " checked" : "") + ">" + std::string(label);
}

}  // namespace

void writeWorkPointHead(runtime::PageContext& ctx, const WorkPointForm& form) {
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::pickerScriptTag() + "\n");
  out.write("<script language=\"javascript\">\nfunction GoBack()\n{\n  window.history.back();\n}\nfunction check()\n{\n");
  if (form.stageRequired)
    out.write("  if (document.form1.WorkStag.value == \"\") {\n    alert(\"请选择工作点！\");\n    return false;\n  }\n");
  out.write("  if (document.form1.EmailTo.value == \"\") {\n    alert(\"请选择办理人员！\");\n    return false;\n  }\n"
            "  return true;\n}\n");
  // The picker answers with the accounts and their names, "$#@&!" between
  // them; closed without saving it answers nothing and the fields stay.
  out.write("function openWin(url)\n{\n  pickerOpen(url, {width: " + std::to_string(form.pickerWidth) +
            ", height: " + std::to_string(form.pickerHeight) + "}, function (value) {\n"
            "    if (value == null || value === undefined || value === \"\") return;\n"
            "    var parts = String(value).split(\"$#@&!\");\n"
            "    document.form1.EmailTo.value = parts[0];\n"
            "    document.form1.EmailToDis.value = parts.length > 1 ? parts[1] : \"\";\n  });\n}\n</script>\n</head>\n");
  out.write(std::string(form.bodyTag) + "\n<form id=\"form1\" name=\"form1\" method=\"post\" action=\"" +
            std::string(form.action) + "\" onsubmit=\"return check()\">\n");
}

void writeWorkPointRows(runtime::PageContext& ctx, const WorkPointForm& form, const WorkPointRows& rows) {
  auto& out = ctx.response;
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">工作点名称<font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><select name=\"WorkStag\" id=\"WorkStag\">\n");
  for (const db::Row& row : ctx.db().query("SELECT ODID, StagName FROM OD_WorkStag ORDER BY OrderNumber, ODID"))
    out.write("<option value=\"" + html::attr(row["ODID"]) + "\"" +
              (rows.stage != 0 && row["ODID"].toInt64() == rows.stage ? " selected" : "") + ">" +
              html::text(row["StagName"]) + "</option>\n");
  out.write("</select></td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\"><input type=\"button\" name=\"sendto\" id=\"Button1\""
            " value=\"选择办理人员\" title=\"选择办理人员\" class=\"buttons02\" onclick=\"openWin('" +
            std::string(form.picker) + "')\"><font color=\"red\">*</font></td>\n<td width=\"495\">"
            "<input type=\"text\" name=\"EmailToDis\" class=\"" + std::string(form.namesClass) + "\" readonly value=\"" +
            html::attr(rows.names) + "\"><input type=\"hidden\" name=\"EmailTo\" value=\"" + html::attr(rows.userList) +
            "\"></td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">流程维护</td>\n<td width=\"495\">" +
            radio("IsInsert", "Radio1", "1", rows.insertAllowed, "允许") + "&nbsp;" +
            radio("IsInsert", "Radio2", "0", !rows.insertAllowed, "禁止") + "</td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">流转方式</td>\n<td width=\"495\">" +
            radio("ContinueType", "Radio7", "1", rows.oneFinishes, "一人完成继续") + "&nbsp;" +
            radio("ContinueType", "Radio8", "0", !rows.oneFinishes, "全部完成继续") + "</td>\n</tr>\n");
}

std::string pointFlag(const Value& posted) { return posted.toText() == "1" ? "1" : "0"; }

}  // namespace lumora::documents
