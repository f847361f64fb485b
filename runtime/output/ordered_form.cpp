// The form of a named, ordered administration record and its checks.
#include "runtime/output/ordered_form.h"

#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::runtime::output {
namespace {

// Builds the edit form of a named, ordered record and repeats the browser's checks on the server
// when it is posted. The form page tests the right and the mode, reads the row in edit mode and
// hands the values to the writer, which puts out head, script and rows and leaves the closing
// markup to a shared ending. The save side reads the fields under the names the OrderedForm gives
// the inputs, so both sides need matching settings. A refusal leaves the page at once, so a caller
// that gets an OrderedInput back holds accepted values.
std::string up(int depth) {
  std::string prefix;
  for (int i = 0; i < depth; ++i) prefix += "../";
  return prefix;
}

std::string styles(const std::string& prefix) {
  return "<link rel=\"stylesheet\" href=\"" + prefix + "style.css\" type=\"text/css\">\n"
         "<link rel=\"stylesheet\" href=\"" + prefix + "table.css\" type=\"text/css\">\n"
         "<script language=\"javascript\" src=\"" + prefix + "type.js\"></script>\n";
}

std::string label(std::string_view given, std::string_view noun, std::string_view word) {
  return given.empty() ? std::string(noun) + std::string(word) : std::string(given);
}

// Closes what writeOrderedForm opened, innermost first: the bordered table, its cell and row, then
// the outer table, the div, the form and the page. A change to the nesting there needs the same
// change here.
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

// check() stops at the first failure: the name, then the order number through isIssueIDValid,
// which isIssueIDValidScript has to supply in the same block. The noun and the field name go into
// the script unescaped, so they must be constants without quotes or line breaks.
std::string script(const OrderedForm& form) {
  const std::string noun(form.noun);
  const std::string field(form.nameField);
  return "<script language=\"javascript\">\n"
         "function check()\n{\n"
         "  if (document.form1." + field + ".value.length == 0) {\n"
         "    alert(\"请填写" + noun + "名称\");\n"
         "    document.form1." + field + ".focus();\n"
         "    return false;\n  }\n"
         "  return isIssueIDValid(document.form1.OrderNumber.value);\n}\n" +
         isIssueIDValidScript(form.noun) +
         "function GoBack()\n{\n  window.history.back();\n}\n"
         "</script>\n";
}

// Compared against ASCII by hand, so no locale plays a part and the bytes of a multi-byte
// character match neither test; a full-width ５ ends up as NotNumber.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void writeOrderedForm(PageContext& ctx, const OrderedForm& form, std::string_view caption,
                      const OrderedValues& values) {
  const std::string prefix = up(form.depth);
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<title></title>\n");
  out.write(styles(prefix));
  out.write(script(form));
  out.write("</head>\n<body>\n<form id=\"form1\" name=\"form1\" method=\"post\" action=\"" +
            std::string(form.action) + "\" onsubmit=\"return check()\">\n");
  out.write("<div align=\"center\">\n<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr><td>\n<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#F5F5F5\""
            " bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\">\n");
  out.write("<tr bgcolor=\"#336699\" height=\"20\"><td colspan=\"2\"><font color=\"#ffffff\">"
            "<img src=\"" + prefix + "images/arrow1.gif\" align=\"absmiddle\">&nbsp;" + std::string(caption) +
            "</font></td></tr>\n");
  // The key and the name are record or request text and are encoded here, while hiddenFields goes
  // out as ready markup. The maxlength of 15 is the limit checkOrderedInput applies again, so
  // change both together.
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">" + label(form.nameLabel, form.noun, "名称") +
            "<font color=\"red\">*</font></td>\n<td width=\"495\">" + values.hiddenFields +
            "<input type=\"hidden\" name=\"" + std::string(form.keyField) + "\" value=\"" + html::attr(values.key) +
            "\"><input type=\"text\" name=\"" + std::string(form.nameField) +
            "\" class=\"longtext\" maxlength=\"15\" value=\"" + html::attr(values.name) + "\"></td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">" + label(form.orderLabel, form.noun, "序号") +
            "<font color=\"red\">*</font></td>\n<td width=\"495\"><input type=\"text\" name=\"OrderNumber\""
            " class=\"longtext\" value=\"" + html::attr(values.order) + "\"></td>\n</tr>\n");
  out.write(values.extraRows);
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">" + label(form.remarkLabel, form.noun, "描述") +
            "</td>\n<td width=\"495\"><textarea name=\"Remark\" cols=\"" + std::to_string(form.remarkCols) +
            "\" rows=\"7\">" + html::text(values.remark) + "</textarea></td>\n</tr>\n");
  writeFormEnd(ctx, EmptyRow::Shown);
}

void runOrderedFormPage(PageContext& ctx, const OrderedFormPage& page) {
  PQdbconnI_init(ctx);
  PQuploadclassI_init(ctx);
  PQhtfunctionI_init(ctx);
  if (!haspower(ctx, page.right)) endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") endPage();
  OrderedValues values;
  values.key = ctx.request[page.form.keyField];
  if (mode == "edit") {
    // Tested before the query, so under BadKey::Empty the page ends with no SQL run; under
    // BadKey::Report the conversion in the query's arguments deals with the bad key.
    if (page.badKey == BadKey::Empty && !ctx.request.number(page.form.keyField)) endPage();
    // A key that is no number fails here with the standard error report; a
    // number that is no key names no row (keys start at 1).
    const db::Recordset rs = ctx.db().query(page.editSql, {whole::readKey(values.key, whole::kFormKey).value_or(0)});
    if (!rs.eof()) {
      // Columns are read by position, so editSql has to select the name, the order number and the
      // remark in this order.
      values.name = rs[0];
      values.order = rs[1];
      values.remark = rs[2];
    }
  }
  writeOrderedForm(ctx, page.form, mode == "add" ? page.addCaption : page.editCaption, values);
}

void writeFormEnd(PageContext& ctx, EmptyRow emptyRow) {
  ctx.response.write("<tr><td colspan=\"2\"><font color=\"red\">*号要求必须填写</font></td></tr>\n");
  if (emptyRow == EmptyRow::Shown) ctx.response.write("<tr><td colspan=\"2\">&nbsp;</td></tr>\n");
  ctx.response.write(kTail);
}

// Reads left to right and must reach the end of the text: "12.7" gives 12, "-3" gives Negative,
// ".5" gives 0, and "1e3" stops at the e and gives NotNumber.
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
    // Reached only when a tenth digit is waiting, so value stays at or below 999999999 and cannot
    // overflow. Leading zeros count as digits: 0000000001 is refused too.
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
  // Catches left-over characters and text without a digit: "12a" stops at i = 2 of 3, and a lone
  // sign or point leaves both digit counts at 0.
  if (i != text.size() || (wholeDigits == 0 && fractionDigits == 0))
    return {OrderCheck::NotNumber, 0};
  // "-0.5" reads as 0 in the form, as here.
  if (negative && value > 0) return {OrderCheck::Negative, 0};
  return {OrderCheck::Ok, value};
}

// Skips UTF-8 continuation bytes (bit pattern 10xxxxxx), so a character counts once, by its first
// byte: 工作点 is nine bytes and gives 3.
std::size_t characterCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

OrderedInput checkOrderedInput(PageContext& ctx, const OrderedForm& form) {
  const std::string noun(form.noun);
  // A request that carries neither field is no post of the form.
  if (form.refusal == Refusal::ErrorReport && ctx.request[form.nameField].isEmpty() &&
      ctx.request["OrderNumber"].isEmpty())
    endPage();
  OrderedInput input;
  input.name = ctx.request[form.nameField].toText();
  if (input.name.empty()) refusePost(ctx, form.refusal, "请填写" + noun + "名称", form.depth);
  if (characterCount(input.name) > 15) refusePost(ctx, form.refusal, noun + "名称不能超过15个字", form.depth);
  const OrderNumber order = readOrderNumber(ctx.request["OrderNumber"].toText());
  // The refusing cases need no break because refusePost does not return; only Ok gets past the
  // switch.
  switch (order.check) {
    case OrderCheck::Empty: refusePost(ctx, form.refusal, "请输入合法" + noun + "序号。", form.depth);
    case OrderCheck::NotNumber:
      refusePost(ctx, form.refusal, "请输入合法" + noun + "序号，" + noun + "序号必须是数字形式。", form.depth);
    case OrderCheck::Negative:
      refusePost(ctx, form.refusal, "请输入合法" + noun + "序号，" + noun + "序号不能为负数。", form.depth);
    case OrderCheck::Ok: break;
  }
  input.order = order.value;
  input.remark = ctx.request["Remark"].toText();
  return input;
}

// Callers go on as if the value had passed, so both branches must leave the page, as the
// [[noreturn]] declaration promises.
void refusePost(PageContext& ctx, Refusal refusal, const std::string& msg, int depth) {
  // The report's description is the form's own message, never the posted text.
  if (refusal == Refusal::ErrorReport) throw VbError(vberr::kTypeMismatch, msg);
  messageBoxReturn(ctx, depth, msg);
}

}  // namespace lumora::runtime::output
