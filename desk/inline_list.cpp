// The shared parts of the desk's inline list editors.
#include "desk/inline_list.h"

#include <cmath>
#include <cstdlib>

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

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

std::string editButtons(std::string_view page) {
  return "<input type=\"submit\" name=\"submit\" id=\"submit\" value=\"改\" class=\"buttonsShort\">"
         "<input type=\"button\" name=\"submit2\" id=\"submit2\" value=\"否\" class=\"buttonsShort\" onclick=\"" +
         html::attr("window.location.href='" + js::str(page) + "'") + "\">";
}

void writeEditorHead(runtime::PageContext& ctx, std::string_view title, std::string_view checks) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>" + std::string(title) + "</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n");
  out.write(kAlertMsgScript);
  out.write("<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n");
  out.write(checks);
  out.write("</head>\n<body leftmargin=\"0\" topmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" text=\"#000000\" "
            "alink=\"#003399\">\n");
  out.setExpires(-1);
}

std::string companyListTop(std::string_view heading, int span) {
  const std::string s = std::to_string(span);
  return "<div align=\"center\"><center>\n<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" "
         "bgcolor=\"#ffffff\">\n<tr><td colspan=\"" + s + "\"><font color=\"#ff6000\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
         std::string(heading) + "</font></td></tr>\n<tr><td colspan=\"" + s +
         "\"><table bgcolor=\"#ebebeb\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#000000\" "
         "width=\"100%\" cellspacing=\"0\">\n";
}

std::string companyListEnd(int span) {
  return "</table></td></tr>\n<tr><td width=\"100%\" height=\"30\" align=\"right\" colspan=\"" + std::to_string(span) +
         "\"><hr size=\"1\" noshade><input type=\"button\" name=\"B2\" id=\"B2\" value=\"关 闭\" class=\"buttons02\" "
         "onclick=\"CloseDialog()\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr>\n</table>\n</center></div>\n";
}

std::optional<std::string> listedRecordType(runtime::PageContext& ctx, std::string_view table,
                                            std::optional<long long> key, bool companyRowsListed) {
  if (!key) return std::nullopt;
  const std::string t(table);
  const Value user = ctx.session.get("UserName");
  const db::Recordset rs =
      companyRowsListed
          ? ctx.db().query("SELECT RecordType FROM " + t + " WHERE OAID = ? AND (Username = ? OR RecordType = ?)",
                           {*key, user, "1"})
          : ctx.db().query("SELECT RecordType FROM " + t + " WHERE OAID = ? AND Username = ?", {*key, user});
  if (rs.eof()) return std::nullopt;
  return rs["RecordType"].toText();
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

std::string runOrderedEdits(runtime::PageContext& ctx, const OrderedList& list) {
  const Request& rq = ctx.request;
  const std::string table(list.table), name(list.nameColumn), scope(list.scopeColumn);
  const auto refuseIf = [&](const Value& n, const Value& order) {
    const std::string_view why = refusalOf(list.checks, n, order);
    if (why.empty()) return;
    ctx.response.redirect("MessageBoxReturn.asp?msg=" + url::param(why));
    runtime::endPage();
  };
  std::string editKey = rq["OAID"].toText().empty() ? "0" : rq["OAID"].toText();
  const std::string submit = rq.form()["submit"].toText();
  if (submit == list.addCaption) {
    const Value n = rq[name + "A"], order = rq["OrderNumberA"];
    refuseIf(n, order);
    ctx.db().execute("INSERT INTO " + table + " (" + name + ", " + scope + ", OrderNumber) VALUES (?, ?, ?)",
                     {n, list.scope, orderNumberOf(order)});
  }
  if (submit == "改") {
    if (const auto key = rq.number("OAID")) {
      const Value n = rq[name], order = rq["OrderNumber"];
      refuseIf(n, order);
      ctx.db().execute("UPDATE " + table + " SET " + name + " = ?, OrderNumber = ? WHERE OAID = ? AND " + scope + " = ?",
                       {n, orderNumberOf(order), *key, list.scope});
    }
    editKey = "0";
  }
  if (!rq["DeleteOAID"].toText().empty()) {
    if (const auto key = rq.number("DeleteOAID"))
      ctx.db().execute("DELETE FROM " + table + " WHERE OAID = ? AND " + scope + " = ?", {*key, list.scope});
  }
  return editKey;
}

}  // namespace lumora::desk
