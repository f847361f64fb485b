// The record form of the department and folder pages.
#include "core/departments/record_form.h"

#include "runtime/frame/boxes.h"
#include "runtime/output/ordered_form.h"
#include "runtime/text/html.h"

namespace lumora::core::departments {
namespace {

// The order number is checked as the browser reads numbers; the server
// stores what reaches it as a whole number or refuses it.
std::string checkScript(const RecordForm& f) {
  const std::string noun(f.orderNoun);
  const std::string field(f.nameField);
  return "<script language=\"javascript\">\n" +
         runtime::isIssueIDValidScript(noun) +
         "function check() {\n"
         "\tif (document.form1." + field + ".value.length == 0) {\n"
         "\t\talert(\"" + std::string(f.nameMissing) + "\");\n"
         "\t\tdocument.form1." + field + ".focus();\n"
         "\t\treturn false;\n\t}\n"
         "\treturn isIssueIDValid(document.form1.OrderNumber.value);\n}\n"
         "function GoBack() {\n\twindow.history.back();\n}\n"
         "</script>\n";
}

std::string row(std::string_view label, bool required, const std::string& field) {
  return "<tr><td width=\"115\">" + std::string(label) +
         (required ? "<font color=\"red\">*</font>" : "") + "</td><td>" + field + "</td></tr>\n";
}

}  // namespace

long long postedOrderNumber(runtime::PageContext& ctx, std::string_view noun) {
  const std::string n(noun);
  const Value posted = ctx.request["OrderNumber"];
  if (posted.toText().empty())
    runtime::messageBoxReturn(ctx, 0, "请输入合法" + n + "。");
  const std::optional<long long> order = ctx.request.number("OrderNumber");
  if (!order || *order > 2147483647)
    runtime::messageBoxReturn(ctx, 0, "请输入合法" + n + "，" + n + "必须是数字形式。");
  if (*order < 0)
    runtime::messageBoxReturn(ctx, 0, "请输入合法" + n + "，" + n + "不能为负数。");
  return *order;
}

void writeRecordForm(runtime::PageContext& ctx, const RecordForm& f) {
  auto& out = ctx.response;
  out.write(R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
)~");
  out.write(checkScript(f));
  out.write("</head>\n<body topmargin=\"25\" leftmargin=\"0\" style=\"margin:25px 0 0 0\">\n");
  out.write("<form name=\"form1\" method=\"post\" action=\"" + std::string(f.action) +
            "\" onsubmit=\"return check()\">\n");
  out.write(R"~(<table width="90%" border="1" align="center" cellpadding="0" cellspacing="0" bordercolor="#C0C0C0" style="border-collapse:collapse">
)~");
  out.write("<tr><td height=\"23\" bgcolor=\"#336699\"><img src=\"images/arrow1.gif\" border=\"0\"> "
            "<font color=\"#ffffff\">" + f.header + "</font></td></tr>\n");
  out.write("<tr><td>\n<table width=\"100%\" border=\"0\" cellpadding=\"3\" cellspacing=\"1\">\n");
  out.write(row(f.nameLabel, true,
                f.hiddenFields + "<input type=\"text\" name=\"" + std::string(f.nameField) +
                    "\" class=\"longtext\"" + f.nameAttributes + " value=\"" + html::attr(f.name) +
                    "\">"));
  out.write(row(f.orderLabel, true,
                "<input type=\"text\" name=\"OrderNumber\" class=\"longtext\"" + f.orderAttributes +
                    " value=\"" + html::attr(f.orderNumber) + "\">"));
  out.write(row(f.remarkLabel, false,
                "<textarea name=\"Remark\"" + f.remarkAttributes + ">" + html::text(f.remark) +
                    "</textarea>"));
  out.write(R"~(<tr><td colspan="2"><font color="red">*号要求必须填写</font></td></tr>
<tr><td colspan="2">&nbsp;</td></tr>
</table>
</td></tr>
</table>
<table width="90%" align="center" border="0"><tr><td align="right"><input type="submit" name="btnOK" value="确认" class="buttons02"> <input type="button" name="btnret" value="返回" class="buttons02" onclick="GoBack()"></td></tr></table>
</form>
</body>
</html>
)~");
}

}  // namespace lumora::core::departments
