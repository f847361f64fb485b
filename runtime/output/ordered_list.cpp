// The ordered-list editor of small dictionaries: its edits, checks and markup.
#include "runtime/output/ordered_list.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/list_scripts.h"
#include "runtime/text/html.h"

namespace lumora::runtime::output {

// Runs a one-page editor for small named lists: it applies the add, change or delete a request
// carries and draws the list with one row open for editing. runOrderedEdits comes first and its
// returned edit key goes to orderedListTable with rows read afterwards, so the table shows the
// stored state. The field names and button captions the table writes are the ones the edits look
// for, so both sides change together. The browser checks take their messages from the same
// OrderChecks that refusalOf uses on the server.
std::string orderCheckScript(const OrderChecks& c) {
  const auto s = [](std::string_view v) { return std::string(v); };
  return "<script language=\"javascript\">\n" + isIssueIDValidScript(c.orderEmpty, c.orderNotNumber, c.orderNegative) +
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
  // Without this test an empty text would pass as 0, because strtod then stops at the start, which
  // is also the end.
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  // The whole text must be used up, so 12abc is refused, while 1e3 reads as 1000. isfinite drops
  // inf, nan and overflowing input such as 1e999.
  if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// endPage keeps the [[noreturn]] promise on the message box branch; refuseIf relies on it to keep
// a refused value from the statement that follows.
[[noreturn]] void refuse(PageContext& ctx, const OrderedList& list, std::string_view why) {
  if (list.refusal == Refusal::ErrorReport) throw VbError(vberr::kTypeMismatch, std::string(why));
  messageBoxReturn(ctx, folderDepth(list.folderPrefix), why);
  endPage();
}

// The key a request value names: nullopt for one that is no whole number,
// which a list answering with the error report reports as its statement
// would; an empty value names no row.
std::optional<long long> keyOf(const Request& rq, const OrderedList& list, const std::string& name) {
  if (list.refusal == Refusal::ErrorReport)
    return rq[name].toText().empty() ? 0 : wholeNumber(rq[name]);
  // Here a bad key gives nullopt, and the caller skips its statement without a message.
  return rq.number(name);
}

}  // namespace

// The first failing test decides the text, so an empty name hides a bad order number. The result
// is a view of the texts behind `c`, which must outlive it.
std::string_view refusalOf(const OrderChecks& c, const Value& name, const Value& order, EmptyName emptyName) {
  if (emptyName == EmptyName::Refused && name.toText().empty()) return c.nameMessage;
  if (order.toText().empty()) return c.orderEmpty;
  const auto n = numberOf(order);
  // The column holds a 32-bit number; a larger one is refused like text.
  if (!n || std::fabs(*n) > 2e9) return c.orderNotNumber;
  // The fraction is dropped before the sign is judged: -0.5 becomes 0 and is accepted, -1.2
  // becomes -1 and is refused.
  if (std::trunc(*n) < 0) return c.orderNegative;
  return {};
}

// The limit of 2e9 in refusalOf keeps this cast in range, so call it only for an accepted value;
// text that is no number would quietly become 0. 7.9 gives 7.
long long orderNumberOf(const Value& order) { return static_cast<long long>(std::trunc(numberOf(order).value_or(0))); }

std::string runOrderedEdits(PageContext& ctx, const OrderedList& list) {
  const Request& rq = ctx.request;
  const std::string table(list.table), key(list.keyColumn), name(list.nameColumn), scope(list.scopeColumn);
  const std::string deleteKey = "Delete" + key;
  const bool scoped = !scope.empty();
  // The scope condition stands last in the statement, so withScope appends its value last; for the
  // update the order is name, order number, key, scope. Without a scope column neither adds
  // anything.
  const std::string inScope = scoped ? " AND " + scope + " = ?" : "";
  const auto withScope = [&](std::vector<Value> params) {
    if (scoped) params.push_back(list.scope);
    return params;
  };
  const auto refuseIf = [&](const Value& n, const Value& order) {
    const std::string_view why = refusalOf(list.checks, n, order, list.emptyName);
    if (!why.empty()) refuse(ctx, list, why);
  };

  std::string editKey = rq[key].toText().empty() ? "0" : rq[key].toText();
  // Taken from the posted form alone, while the delete key below is looked up through rq, since
  // rowLinks sends deletes as links.
  const std::string submit = rq.form()["submit"].toText();
  if (submit == list.addCaption) {
    const Value n = rq[name + "A"], order = rq["OrderNumberA"];
    refuseIf(n, order);
    if (scoped)
      ctx.db().execute("INSERT INTO " + table + " (" + name + ", " + scope + ", OrderNumber) VALUES (?, ?, ?)",
                       {n, list.scope, orderNumberOf(order)});
    else
      ctx.db().execute("INSERT INTO " + table + " (" + name + ", OrderNumber) VALUES (?, ?)", {n, orderNumberOf(order)});
  }
  if (submit == "改") {
    if (const auto k = keyOf(rq, list, key)) {
      const Value n = rq[name], order = rq["OrderNumber"];
      refuseIf(n, order);
      ctx.db().execute("UPDATE " + table + " SET " + name + " = ?, OrderNumber = ? WHERE " + key + " = ?" + inScope,
                       withScope({n, orderNumberOf(order), *k}));
    }
    // Closes the edited row when the list is drawn, even if the key was no number and nothing was
    // changed.
    editKey = "0";
  }
  // Tested apart from submit, so a request with both a change and a delete key runs both, the
  // change first.
  if (!rq[deleteKey].toText().empty()) {
    if (const auto k = keyOf(rq, list, deleteKey))
      ctx.db().execute("DELETE FROM " + table + " WHERE " + key + " = ?" + inScope, withScope({*k}));
  }
  return editKey;
}

std::string fillerRowsToMultipleOfTen(long long count, int columns, std::string_view rowStart) {
  // The test for an empty list is needed because 0 % 10 is 0 too: no rows get ten fillers, 13 rows
  // get 7 and 20 rows get none.
  const long long fillers = count > 0 && count % 10 == 0 ? 0 : 10 - count % 10;
  std::string o;
  for (long long i = 0; i < fillers; ++i) {
    o += rowStart;
    for (int c = 0; c < columns; ++c) o += "<td align=\"center\" nowrap>&nbsp;&nbsp;</td>";
    o += "</tr>\n";
  }
  return o;
}

std::string rowLinks(std::string_view page, std::string_view keyName, const Value& key, std::string_view query,
                     std::string_view folderPrefix) {
  // Only the key is URL-encoded; `query` is added as it stands, so it must come encoded and start
  // with &.
  const std::string k = url::param(key) + std::string(query);
  const std::string p(page), n(keyName), images = std::string(folderPrefix) + "images/";
  // The delete address is escaped for the script string first and for the attribute second. A
  // browser decodes the attribute before it runs the script, so the two steps cannot be swapped.
  return "<a href=\"" + html::attr(p + "?" + n + "=" + k) + "\" title=\"修改\"><img src=\"" + images +
         "L_edit.gif\" border=\"0\"></a>"
         "<a style=\"cursor:pointer;\" title=\"删除\" onclick=\"" +
         html::attr("return AlertMsg('" + js::str(p + "?Delete" + n + "=" + k) + "')") + "\"><img src=\"" + images +
         "L_Delete.gif\" border=\"0\"></a>";
}

// runOrderedEdits compares submit with the caption 改, so the two must stay equal. The cancel
// button has type button, so it only changes the address and posts nothing.
std::string editButtons(std::string_view cancel) {
  return "<input type=\"submit\" name=\"submit\" id=\"submit\" value=\"改\" class=\"buttonsShort\">"
         "<input type=\"button\" name=\"submit2\" id=\"submit2\" value=\"否\" class=\"buttonsShort\" onclick=\"" +
         html::attr("window.location.href='" + js::str(cancel) + "'") + "\">";
}

void writeOrderedListHead(PageContext& ctx, std::string_view title, std::string_view checks,
                          std::string_view folderPrefix) {
  const std::string p(folderPrefix);
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>" + std::string(title) + "</title>\n"
            "<link rel=\"stylesheet\" href=\"" + p + "style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"" + p + "type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"" + p + "table.css\" type=\"text/css\">\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\" src=\"" + p + "PQQUELLIN.js\"></script>\n"
            "<script language=\"javascript\" id=\"clientEventHandlersJS\">\n");
  out.write(kAlertMsgFunction);
  out.write("</script>\n");
  // The block with AlertMsg is already closed, so `checks` has to bring its own script tags, as
  // the result of orderCheckScript does.
  out.write(checks);
  out.write("</head>\n<body alink=\"#003399\" text=\"#000000\" leftmargin=\"0\" topmargin=\"0\" marginheight=\"0\" "
            "marginwidth=\"0\">\n");
  out.setExpires(-1);
}

std::string orderedListTable(const OrderedList& list, const OrderedTable& t, const db::Recordset& rows,
                             std::string_view editKey) {
  const std::string self(t.self), key(list.keyColumn), name(list.nameColumn);
  std::string o =
      "<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#ffffff\">\n"
      "<tr><td><table bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\" "
      "width=\"100%\" cellspacing=\"0\">\n";
  o += t.titleRow;
  // The form modi spans the listed rows, but only the open row has inputs, so a post carries the
  // hidden key and that one row's name and order number.
  o += "<tr height=\"" + std::string(t.headerHeight) + "\" bgcolor=\"#E1E1E1\">"
       "<td align=\"left\"><b><font color=\"#ff6000\">&nbsp;名称</font></b></td>"
       "<td align=\"left\"><b><font color=\"#ff6000\">&nbsp;排列顺序</font></b></td>"
       "<td align=\"center\"><b><font color=\"#ff6000\">操作</font></b></td></tr>\n"
       "<form id=\"modi\" name=\"modi\" method=\"post\" action=\"" + html::attr(self) + "\" onsubmit=\"return CheckEdit()\">"
       "<input type=\"hidden\" id=\"" + key + "\" name=\"" + key + "\" value=\"" + html::attr(editKey) + "\">\n";
  long long count = 0;
  for (const auto& r : rows) {
    o += kOrderedListRow;
    // Compared as text: an edit key of 05 does not open the row with key 5.
    if (r[key].toText() == editKey) {
      o += "<td align=\"left\" nowrap><input type=\"text\" id=\"" + name + "\" name=\"" + name +
           "\" class=\"middletext\" value=\"" + html::attr(r[name]) + "\"></td>"
           "<td align=\"left\" nowrap><input type=\"text\" id=\"OrderNumber\" name=\"OrderNumber\" class=\"middletext\" "
           "value=\"" + html::attr(r["OrderNumber"]) + "\"></td>"
           "<td align=\"center\" nowrap>" + editButtons(t.cancel) + "</td></tr>\n";
    } else {
      o += "<td align=\"left\" nowrap>" + html::text(r[name]) + "</td><td align=\"left\" nowrap>" +
           html::text(r["OrderNumber"]) + "</td><td align=\"center\" nowrap>" +
           rowLinks(t.linkPage, key, r[key], t.linkQuery, list.folderPrefix) + "</td></tr>\n";
    }
    ++count;
  }
  o += fillerRowsToMultipleOfTen(count, 3, kOrderedListRow);
  // HTML forms cannot nest, so modi ends before frmAdd begins. The A at the end of the field names
  // tells an add's values from a change's, and the submit value is the caption runOrderedEdits
  // looks for.
  o += "</form>\n<form id=\"frmAdd\" name=\"frmAdd\" method=\"post\" action=\"" + html::attr(self) +
       "\" onsubmit=\"return CheckAdd()\"><tr width=\"100%\" height=\"23\" bgcolor=\"#ffffff\">"
       "<td align=\"left\"><input type=\"text\" id=\"" + name + "A\" name=\"" + name +
       "A\" class=\"middletext\" maxlength=\"50\"></td>"
       "<td align=\"left\"><input type=\"text\" id=\"OrderNumberA\" name=\"OrderNumberA\" class=\"middletext\" maxlength=\"50\"></td>"
       "<td align=\"center\"><input type=\"submit\" id=\"submit\" name=\"submit\" value=\"" + std::string(list.addCaption) +
       "\" class=\"buttons02\"></td></tr>\n</form>\n</table></td></tr>\n</table>\n";
  return o;
}

}  // namespace lumora::runtime::output
