// The shared parts of the desk's inline list editors.
#include "desk/inline_list.h"

#include <cmath>
#include <cstdlib>

#include "platform/value/vb.h"
#include "runtime/boxes.h"
#include "runtime/html.h"

namespace lumora::desk {

void writeListFramePage(runtime::PageContext& ctx, std::string_view title, std::string_view source) {
  ctx.response.write(
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>" +
      std::string(title) +
      "</title>\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
      "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n" +
      runtime::pickerScriptTag() +
      "</head>\n<body bgcolor=\"#336699\" style=\"margin: 0\">\n<iframe src=\"" + std::string(source) +
      "\" width=\"100%\" height=\"100%\" frameborder=\"0\" border=\"0\" framespacing=\"0\" marginheight=\"2\" "
      "marginwidth=\"0\" scrolling=\"auto\"></iframe>\n</body>\n</html>\n");
}

std::string fillerRows(long long count, int columns, std::string_view rowStart) {
  const long long fillers = count > 0 && count % 10 == 0 ? 0 : 10 - count % 10;
  std::string o;
  for (long long i = 0; i < fillers; ++i) {
    o += rowStart;
    for (int c = 0; c < columns; ++c) o += "<td align=\"center\" nowrap>&nbsp;&nbsp;</td>";
    o += "</tr>\n";
  }
  return o;
}

std::string rowLinks(std::string_view page, const Value& key, std::string_view query) {
  const std::string k = url::param(key) + std::string(query);
  return "<a href=\"" + html::attr(std::string(page) + "?OAID=" + k) +
         "\" title=\"修改\"><img src=\"images/L_edit.gif\" border=\"0\"></a>"
         "<a style=\"cursor:pointer;\" title=\"删除\" onclick=\"" +
         html::attr("return AlertMsg('" + js::str(std::string(page) + "?DeleteOAID=" + k) + "')") +
         "\"><img src=\"images/L_Delete.gif\" border=\"0\"></a>";
}

std::string radio(std::string_view name, std::string_view value, bool checked, std::string_view label) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\" value=\"" +
         std::string(value) + "\"" + (checked ? " checked" : "") + ">" + std::string(label);
}

std::string orderCheckScript(const OrderChecks& c) {
  const auto s = [](std::string_view v) { return std::string(v); };
  return "<script language=\"javascript\">\nfunction isIssueIDValid(id)\n{\n"
         "  if (id == null || id == \"\") { alert(\"" + s(c.orderEmpty) + "\"); return false; }\n"
         "  if (isNaN(id)) { alert(\"" + s(c.orderNotNumber) + "\"); return false; }\n"
         "  if (parseInt(id) < 0) { alert(\"" + s(c.orderNegative) + "\"); return false; }\n"
         "  return true;\n}\n"
         "function CheckAdd()\n{\n  if (document.frmAdd." + s(c.addName) + ".value.length == 0) {\n"
         "    alert(\"" + s(c.nameMessage) + "\");\n    document.frmAdd." + s(c.addName) + ".focus();\n    return false;\n  }\n"
         "  return isIssueIDValid(document.frmAdd." + s(c.addOrder) + ".value);\n}\n"
         "function CheckEdit()\n{\n  if (document.modi." + s(c.editName) + ".value.length == 0) {\n"
         "    alert(\"" + s(c.nameMessage) + "\");\n    document.modi." + s(c.editName) + ".focus();\n    return false;\n  }\n"
         "  return isIssueIDValid(document.modi." + s(c.editOrder) + ".value);\n}\n</script>\n";
}

namespace {

// The number a text reads as, as the browser's isNaN sees it: blanks
// around it allowed, nothing else after it.
std::optional<double> numberOf(const Value& v) {
  const std::string t = vb::trim(v.toText());
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace

std::string_view refusalOf(const OrderChecks& c, const Value& name, const Value& order) {
  if (name.toText().empty()) return c.nameMessage;
  if (order.toText().empty()) return c.orderEmpty;
  const auto n = numberOf(order);
  if (!n || std::fabs(*n) > 2e9) return c.orderNotNumber;
  if (std::trunc(*n) < 0) return c.orderNegative;
  return {};
}

long long orderNumberOf(const Value& order) { return static_cast<long long>(std::trunc(numberOf(order).value_or(0))); }

}  // namespace lumora::desk
