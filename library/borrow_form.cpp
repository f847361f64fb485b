// The frame of the forms over one borrow record.
#include "library/borrow_form.h"

#include "library/borrow_records.h"
#include "library/return_address.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::library {

// Frames a form over one borrow record and answers its save. writeFormTop leaves the form, its
// tables and the panels' cell open, the page then writes its panels, and writeFormEnd closes
// everything, so the two must be called as a pair and in this order. countCheck and hiddenField
// build the pieces that a page puts into BorrowForm beforehand. answerStep ends the page in each
// of its branches.
void answerStep(runtime::PageContext& ctx, bool changed, long long key, std::string_view msg,
                std::string_view ownList) {
  if (changed) runtime::messageBoxURL(ctx, 1, msg, listAddress(ctx, ownList));
  // Reached only when the step changed nothing. The lookup tells a deleted record from one in
  // another state, and only the latter gets the box.
  if (!borrowRecordExists(ctx.db(), key)) runtime::endPage();
  runtime::messageBoxURL(ctx, 1, kRecordHandled, listAddress(ctx, ownList));
}

// The script, hidden fields, title and action are inserted as they are. With `checked` set, the
// form calls check(), so form.check must define a function of that name, for example the one from
// countCheck.
void writeFormTop(runtime::PageContext& ctx, const BorrowForm& form) {
  ctx.response.write(
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n<title></title>\n"
      "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\n"
      "<script language=\"javascript\" src=\"../type.js\"></script>\n"
      "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n</head>\n"
      "<script language=\"javascript\">\nfunction GoBack()\n{\n  window.history.back();\n}\n" +
      std::string(form.check) +
      "</script>\n<body marginheight=\"25\" marginwidth=\"0\" topmargin=\"10\" leftmargin=\"0\">\n"
      "<form name=\"form1\" id=\"form1\" method=\"post\" action=\"" + std::string(form.action) + "\"" +
      (form.checked ? " onsubmit=\"return check()\"" : "") + ">\n" + form.hiddenFields +
      "<table border=\"0\" width=\"90%\" align=\"center\" cellspacing=\"0\" cellpadding=\"0\">\n"
      "<tr><td width=\"100%\" bgcolor=\"#F5F5F5\">\n"
      "<table border=\"1\" width=\"100%\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\" cellspacing=\"0\" "
      "cellpadding=\"0\">\n<tr><td bgcolor=\"#336699\" height=\"20\" valign=\"middle\"><font color=\"#FFFFFF\">&nbsp;"
      "<img src=\"../images/arrow1.gif\">&nbsp;" + std::string(form.title) + "</font></td></tr>\n"
      "<tr><td><table border=\"0\" width=\"100%\">\n<tr><td colspan=\"4\">\n");
}

// The closing tags mirror the opening ones of writeFormTop in reverse, so a change to the tables
// there needs its counterpart here.
void writeFormEnd(runtime::PageContext& ctx, std::string_view rows, std::string_view buttons) {
  ctx.response.write("</td></tr>\n" + std::string(rows) +
                     "</table></td></tr>\n</table>\n</td></tr>\n<tr><td height=\"10\"></td></tr>\n"
                     "<tr><td width=\"90%\" align=\"right\">" + std::string(buttons) +
                     "&nbsp;&nbsp;&nbsp;</td></tr>\n</table>\n</form>\n</body>\n</html>\n");
}

// The field name becomes part of script expressions: "Num" gives window.form1.Num.value. The
// message stands in a double-quoted script string without encoding, so it has to be a fixed text
// without quotes or line breaks.
std::string countCheck(std::string_view field, std::string_view message) {
  const std::string f(field);
  return "function check()\n{\n  if (!isNumber(window.form1." + f + ".value)) {\n    alert(\"" + std::string(message) +
         "\");\n    window.form1." + f + ".focus();\n    return false;\n  }\n  return true;\n}\n";
}

// Only the value is encoded; the name is expected to be a literal from the page.
std::string hiddenField(std::string_view name, const Value& value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) +
         "\" class=\"longtext\" value=\"" + html::attr(value) + "\">\n";
}

}  // namespace lumora::library
