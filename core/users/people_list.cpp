// The shared parts of the people lists: scope, search columns, table frame.
#include "core/users/people_list.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/access/scope.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"
#include "runtime/output/list_footer.h"

namespace lumora::core::users {

namespace search = runtime::search;

// Selects, searches and renders the people lists of the user administration. A DepartmentScope
// carries the administrator's reach and applies it in two ways: covers tests one department in
// memory, condition limits a query. writePeopleList joins that condition with the account states
// and the search terms, runs the query, and hands the rows to writePeopleTable before it writes
// the bar. The callbacks in PeopleTable supply the cells that differ between lists.
bool DepartmentScope::covers(const Value& departmentId) const {
  if (all) return true;
  if (departmentId.isBlank() || !vb::isNumeric(departmentId)) return false;
  const long long id = departmentId.toInt64();
  for (long long k : ids)
    if (k == id) return true;
  return false;
}

search::Condition DepartmentScope::condition(std::string_view column) const {
  search::Condition c;
  if (all) return c;
  // An empty list must not fall through: it would produce "IN ()", and an empty condition would
  // mean all departments.
  if (ids.empty()) {
    c.add("1 = 0");  // a scope without departments holds no account
    return c;
  }
  std::string sql(column);
  sql += " IN (";
  std::vector<Value> values;
  // Placeholders and values grow together; ids 3 and 7 give "IN (?, ?)" with 3 and 7 in that
  // order.
  for (long long k : ids) {
    sql += values.empty() ? "?" : ", ?";
    values.emplace_back(k);
  }
  sql += ")";
  c.add(sql, std::move(values));
  return c;
}

std::optional<DepartmentScope> departmentScope(runtime::PageContext& ctx, bool all) {
  DepartmentScope scope;
  if (all) {
    scope.all = true;
    return scope;
  }
  scope.ids = runtime::ownDepartmentAndBelow(ctx);
  // Returns nullopt instead of an empty scope so that writePeopleList can show the no-department
  // message.
  if (scope.ids.empty()) return std::nullopt;
  return scope;
}

DepartmentScope applicantScope(runtime::PageContext& ctx) {
  DepartmentScope scope;
  scope.all = runtime::haspower(ctx, "CHKHRS03");
  const bool all = scope.all;
  const Value own = ctx.session.get("DepartMentID");
  // Unlike departmentScope, this adds no departments below and keeps an empty scope, which covers
  // no department and whose condition matches no row.
  if (!all && !own.isBlank() && vb::isNumeric(own)) scope.ids.push_back(own.toInt64());
  return scope;
}

void redirectNoDepartment(runtime::PageContext& ctx) {
  runtime::messageBoxNone(ctx, 0, "对不起，您不属于任何部门，请联系系统管理员，设置您所在部门");
}

// The u prefix is the alias that writePeopleList gives to ZQ_UserInfor; both have to change
// together.
const search::Field kPeopleFields[3] = {{"UserName", "u.UserName", search::Match::Contains},
                                        {"TureName", "u.TureName", search::Match::Contains},
                                        {"sex", "u.Sex", search::Match::Contains}};
const search::KindOption kPeopleKinds[3] = {
    {"UserName", "用户账号"}, {"TureName", "真实姓名"}, {"sex", "性别"}};

bool listRequested(const Request& request) {
  const Value action = request["action"];
  return action.isEmpty() || action.toText() == "search";
}

// Leaves the table and its centred block open; the caller has to append kTableEnd.
std::string tableTop(std::string_view title, int span) {
  return "<div align=\"center\"><center>\n"
         "<table align=\"center\" width=\"100%\" bgcolor=\"#FFFFFF\" border=\"1\" "
         "bordercolordark=\"#FFFFFF\" bordercolorlight=\"#C0C0C0\" cellspacing=\"0\">\n"
         "<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"" +
         std::to_string(span) +
         "\"><font color=\"#FFFFFF\"><img src=\"images/arrow1.gif\"> " + std::string(title) +
         "</font></td></tr>\n";
}

void writePeopleTable(runtime::PageContext& ctx, const search::Result& r, const PeopleTable& t) {
  runtime::guard(ctx, "showcontent", [&] {
    // Six fixed cells plus one for each operation head: two heads give filler rows 8 cells wide.
    // opCells has to return as many cells as there are heads.
    const int columns = 6 + static_cast<int>(t.opHeads.size());
    std::string o = tableTop(t.title, 8);
    o += "<tr bgcolor=\"#E1E1E1\" height=\"23\">";
    for (const char* head : {"用户账号", "部门", "真实姓名", "性别", "电话", "电子邮件"})
      o += "<td nowrap align=\"center\"><b><font color=\"#ff6000\">" + std::string(head) +
           "</font></b></td>";
    for (std::string_view head : t.opHeads)
      o += "<td nowrap" + std::string(t.opHeadAttrs) + "><b><font color=\"#ff6000\">" +
           std::string(head) + "</font></b></td>";
    o += "</tr>\n";
    long long written = 0;
    for (const auto& row : r.rows) {
      o += kHoverRow;
      // The results of accountCell and opCells go into the page as they are, so those callbacks
      // must escape their own values; the other cells are escaped here.
      o += "<td>&nbsp;" + t.accountCell(row["UserName"]) + "</td>";
      o += "<td>&nbsp;" + html::text(row["DepartName"]) + "</td>";
      o += "<td>&nbsp;" + html::text(row["TureName"]) + "</td>";
      o += "<td align=\"center\">&nbsp;" + html::text(row["Sex"]) + "</td>";
      o += "<td align=\"center\">&nbsp;" + html::text(row["Telphone"]) + "</td>";
      o += mailCell(row["Email"]);
      o += t.opCells(row);
      o += "</tr>\n";
      ++written;
    }
    o += runtime::fillerRowsToPage(written, r.paging.rowsPerPage, kHoverRow, columns);
    o += kTableEnd;
    // The table is written in one piece at the end, so a failure while a row is being built leaves
    // no half table in the response.
    ctx.response.write(o);
  });
}

void listStartups(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
}

void writePeopleList(runtime::PageContext& ctx, const std::optional<DepartmentScope>& scope,
                     const std::vector<Value>& states, std::span<const search::Field> fields,
                     const PeopleTable& table, const search::BarOptions& bar) {
  // Comes before the scope test, so an administrator without a department still gets the bar when
  // no list is requested.
  if (!listRequested(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
    return;
  }
  // Does not return, so scope holds a value from here on.
  if (!scope) redirectNoDepartment(ctx);
  const search::Criteria terms = search::requestCriteria(ctx.request, fields);
  search::ListQuery q;
  q.columns = "u.UserName, u.TureName, u.Sex, u.Telphone, u.Email, d.DepartName";
  q.from = "ZQ_UserInfor u";
  q.joins = "LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID";
  q.key = "u.UserName";
  search::Condition where = scope->condition("u.DepartMentID");
  std::string marks;
  // Two states give "?, ?". The caller must pass at least one state, or the IN list would be
  // empty.
  for (std::size_t i = 0; i < states.size(); ++i) marks += i ? ", ?" : "?";
  where.add("u.AccountState IN (" + marks + ")", states);
  q.where = where.sql;
  // Holds the department keys first and the states after them, matching the order of the
  // placeholders in where.sql.
  q.params = where.params;
  q.orderBy = "u.DepartMentID, u.UserName";
  const search::Result r = search::run(ctx.db(), q, search::conditionOf(terms, fields, kAnyAccount),
                                       ctx.request["start"], search::rowsPerPage(ctx));
  writePeopleTable(ctx, r, table);
  search::writeBar(ctx, search::BarState::of(r.paging, terms), bar);
}

std::string actionAndDelete(const db::Row& row, std::string_view image, std::string_view alt,
                            std::string_view function) {
  const Value& account = row["UserName"];
  // Account and name are escaped for the script string first and the whole call for the attribute
  // second, because the browser undoes the attribute escaping before it runs the script. The
  // reverse order would let a quote in a name end the string.
  return "<img src=\"" + std::string(image) + "\" border=\"0\" alt=\"" + std::string(alt) +
         "\" style=\"cursor: pointer\" onclick=\"" +
         html::attr(std::string(function) + "('" + js::str(account) + "','" + js::str(row["TureName"]) + "')") +
         "\">&nbsp;<a href=\"DelPeople.asp?UserName=" +
         html::attr(url::param(account) + "&TureName=" + url::param(row["TureName"])) +
         "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a>";
}

std::string mailCell(const Value& email, std::string_view attrs) {
  return "<td" + std::string(attrs) + ">&nbsp;<a href=\"mailto:" + html::attr(email) + "\">" +
         html::text(email) + "</a></td>";
}

std::string resumeLink(const Value& account) {
  // The account passes through three layers, innermost first: query parameter, script string,
  // attribute. The visible text needs only the HTML escaping.
  const std::string address = "hr/PeopleResume.asp?UserName=" + url::param(account);
  return "<a style=\"color: blue; text-decoration: none; cursor: pointer\" onclick=\"" +
         html::attr("window.open('" + js::str(address) +
                    "','','resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, "
                    "toolbar=no')") +
         "\">" + html::text(account) + "</a>";
}

}  // namespace lumora::core::users
