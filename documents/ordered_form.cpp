// The form of a named, ordered administration record and its checks.
#include "documents/ordered_form.h"

#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kStyles = R"HTML(<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
)HTML";

constexpr std::string_view kTail = R"HTML(</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="right"><input type="submit" name="btnOK" value="确认" class="buttons02">　<input type="button" name="btnret" value="返回" class="buttons02" onclick="GoBack()"></td></tr>
</table>
</div>
</form>
</body>
</html>
)HTML";

std::string script(const OrderedForm& form) {
  const std::string noun(form.noun);
  const std::string field(form.nameField);
  return "<script language=\"javascript\">\n"
         "function check()\n{\n"
         "  if (document.form1." + field + ".value.length == 0) {\n"
         "    alert(\"请填写" + noun + "名称\");\n"
         "    document.form1." + field + ".focus();\n"
         "    return false;\n  }\n"
         "  return isIssueIDValid(document.form1.OrderNumber.value);\n}\n"
         "function isIssueIDValid(id)\n{\n"
         "  if (id == null || id == \"\") {\n"
         "    alert(\"请输入合法" + noun + "序号。\");\n    return false;\n  }\n"
         "  if (isNaN(id)) {\n"
         "    alert(\"请输入合法" + noun + "序号，" + noun + "序号必须是数字形式。\");\n    return false;\n  }\n"
         "  if (parseInt(id) < 0) {\n"
         "    alert(\"请输入合法" + noun + "序号，" + noun + "序号不能为负数。\");\n    return false;\n  }\n"
         "  return true;\n}\n"
         "function GoBack()\n{\n  window.history.back();\n}\n"
         "</script>\n";
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void refuse(runtime::PageContext& ctx, const std::string& msg) {
  ctx.response.redirect("MessageBoxReturn.asp?msg=" + url::param(msg));
}

}  // namespace

void writeOrderedForm(runtime::PageContext& ctx, const OrderedForm& form, std::string_view caption,
                      const OrderedValues& values) {
  const std::string noun(form.noun);
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<title></title>\n");
  out.write(kStyles);
  out.write(script(form));
  out.write("</head>\n<body>\n<form id=\"form1\" name=\"form1\" method=\"post\" action=\"" +
            std::string(form.action) + "\" onsubmit=\"return check()\">\n");
  out.write("<div align=\"center\">\n<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr><td>\n<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#F5F5F5\""
            " bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\">\n");
  out.write("<tr bgcolor=\"#336699\" height=\"20\"><td colspan=\"2\"><font color=\"#ffffff\">"
            "<img src=\"images/arrow1.gif\" align=\"absmiddle\">&nbsp;" + std::string(caption) +
            "</font></td></tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">" + noun + "名称<font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><input type=\"hidden\" name=\"ODID\" value=\"" + html::attr(values.key) +
            "\"><input type=\"text\" name=\"" + std::string(form.nameField) +
            "\" class=\"longtext\" maxlength=\"15\" value=\"" + html::attr(values.name) + "\"></td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">" + noun + "序号<font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><input type=\"text\" name=\"OrderNumber\" class=\"longtext\" value=\"" +
            html::attr(values.order) + "\"></td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">" + noun + "描述</td>\n"
            "<td width=\"495\"><textarea name=\"Remark\" cols=\"46\" rows=\"7\">" + html::text(values.remark) +
            "</textarea></td>\n</tr>\n");
  writeFormEnd(ctx, EmptyRow::Shown);
}

void runOrderedFormPage(runtime::PageContext& ctx, const OrderedFormPage& page) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, page.right)) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  OrderedValues values;
  values.key = ctx.request["ODID"];
  if (mode == "edit") {
    // A key that is no number fails here with the standard error report.
    const db::Recordset rs = ctx.db().query(page.editSql, {values.key.toInt64()});
    if (!rs.eof()) values = {values.key, rs[0], rs[1], rs[2]};
  }
  writeOrderedForm(ctx, page.form, mode == "add" ? page.addCaption : page.editCaption, values);
}

void writeFormEnd(runtime::PageContext& ctx, EmptyRow emptyRow) {
  ctx.response.write("<tr><td colspan=\"2\"><font color=\"red\">*号要求必须填写</font></td></tr>\n");
  if (emptyRow == EmptyRow::Shown) ctx.response.write("<tr><td colspan=\"2\">&nbsp;</td></tr>\n");
  ctx.response.write(kTail);
}

OrderNumber readOrderNumber(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return {OrderCheck::Empty, 0};
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t i = 0;
  long long value = 0;
  while (i < text.size() && isDigit(text[i])) {
    if (i == 9) return {OrderCheck::NotNumber, 0};
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  const std::size_t wholeDigits = i;
  std::size_t fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++fractionDigits;
  }
  if (i != text.size() || (wholeDigits == 0 && fractionDigits == 0))
    return {OrderCheck::NotNumber, 0};
  // "-0.5" reads as 0 in the form, as here.
  if (negative && value > 0) return {OrderCheck::Negative, 0};
  return {OrderCheck::Ok, value};
}

std::size_t characterCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

OrderedInput checkOrderedInput(runtime::PageContext& ctx, const OrderedForm& form) {
  const std::string noun(form.noun);
  OrderedInput input;
  input.name = ctx.request[form.nameField].toText();
  if (input.name.empty()) refuse(ctx, "请填写" + noun + "名称");
  if (characterCount(input.name) > 15) refuse(ctx, noun + "名称不能超过15个字");
  const OrderNumber order = readOrderNumber(ctx.request["OrderNumber"].toText());
  switch (order.check) {
    case OrderCheck::Empty: refuse(ctx, "请输入合法" + noun + "序号。");
    case OrderCheck::NotNumber: refuse(ctx, "请输入合法" + noun + "序号，" + noun + "序号必须是数字形式。");
    case OrderCheck::Negative: refuse(ctx, "请输入合法" + noun + "序号，" + noun + "序号不能为负数。");
    case OrderCheck::Ok: break;
  }
  input.order = order.value;
  input.remark = ctx.request["Remark"].toText();
  return input;
}

}  // namespace lumora::documents
