// The result list of the search page: the statement rebuilt from the posted
// criteria and the field definitions (every value bound, every name from a
// definition or a checked number), paged in the database; the result table
// with its cells by field type, approval states and row actions; and the
// result bar that carries the criteria to the next page.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/flows/approval_nodes.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/output/search_bar.h"
#include "runtime/output/trees.h"
#include "usertables/engine_tables.h"
#include "usertables/field_cells.h"
#include "usertables/record_access.h"
#include "usertables/search/search_parts.h"
#include "runtime/flows/application_states.h"
#include "platform/value/whole.h"

namespace lumora::usertables::search {
namespace {

namespace rs = runtime::search;

// Reads a posted field as text. The code below takes an empty result to mean that the criterion
// was not filled in, and adds no condition for it.
std::string in(const SearchPage& p, std::string_view name) { return p.ctx.request[name].toText(); }

// Text mode: contains with 模糊查询, equals otherwise; a keyword matches itself.
void textCondition(rs::Condition& c, const std::string& column, const std::string& value, bool fuzzy) {
  // The ESCAPE clause and escapeLike belong together: without the clause, the backslashes put
  // before % and _ in the value would not count as escapes. With fuzzy set, "50%" is searched as
  // text that contains "50%", with the user's percent sign taken literally.
  if (fuzzy)
    c.add(column + " LIKE ? ESCAPE '\\'", {"%" + rs::escapeLike(value) + "%"});
  else
    c.add(column + " = ?", {value});
}

// Contains matching whatever mode the user chose; buildQuery uses it for the two date fields of
// car and meeting room applications.
void containsCondition(rs::Condition& c, const std::string& column, const std::string& value) {
  textCondition(c, column, value, true);
}

// Pads by putting the zeros in front and cutting from the right: "00" and "7" give "007", then
// "07". An empty part stays empty instead of turning into "00", because dateTimeText tells a
// missing part by that.
std::string padded(std::string_view zeros, const std::string& part) {
  return part.empty() ? std::string() : vb::right(std::string(zeros) + part, static_cast<long long>(zeros.size()));
}

// Joins the posted parts of date field number n into one text to search for. The flags bhrq and
// bhsj of the definition decide whether the date half, the time half or both are read. 2024, 3, 7
// and 9, 5, 0 give "2024-03-07 09:05:00".
std::string dateTimeText(const SearchPage& p, const db::Row& d, const std::string& n) {
  std::string text;
  if (flag(d["bhrq"])) {
    const std::string y = in(p, "zdyear" + n), m = padded("00", vb::trim(in(p, "zdmonth" + n))),
                      day = padded("00", vb::trim(in(p, "zdday" + n)));
    // A half counts only when its three parts are all there. A year and month without a day add
    // nothing, so the text never holds a broken date; the closing space separates the date from a
    // time that may follow.
    if (!y.empty() && !m.empty() && !day.empty()) text += y + "-" + m + "-" + day + " ";
  }
  if (flag(d["bhsj"])) {
    const std::string h = padded("00", in(p, "zdhour" + n)), mi = padded("00", in(p, "zdminute" + n)),
                      s = padded("00", vb::trim(in(p, "zdsecond" + n)));
    if (!h.empty() && !mi.empty() && !s.empty()) text += h + ":" + mi + ":" + s;
  }
  // Empty when neither half was complete; fieldConditions then leaves the field out of the search.
  return text;
}

// The conditions of the search fields, each with its refine comparison.
void fieldConditions(const SearchPage& p, rs::Condition& where, const std::vector<std::string>& columns,
                     bool fuzzy) {
  auto& d = p.ctx.db().driver();
  // The refine term narrows an earlier result: ReSearch "del" keeps the rows that do not match it,
  // anything else keeps those that do.
  const std::string refine = vb::trim(in(p, "pcORcz"));
  const bool exclude = in(p, "ReSearch") == "del";
  // The conditions are gathered apart from the caller's, so that a search with no field filled in
  // leaves the statement as it was.
  rs::Condition fields;
  int n = 0;
  for (const auto& def : p.ctx.db().query(
           "SELECT * FROM Usr_Fields WHERE TableName = ? AND CXZSFXS = '1' ORDER BY plsx, UsrID", {p.tableName()})) {
    // The number ties a definition to its posted names (zd3, zdyear3, zdxlMX3), so it must rise
    // before any continue. If skipped definitions were not counted, the later fields would read
    // their neighbour's input. The ORDER BY above is part of the same contract.
    const std::string i = std::to_string(++n);
    const std::string zdmc = def["zdmc"].toText();
    // A definition may name a column that the data table does not have; using it would make the
    // whole statement fail.
    if (std::find(columns.begin(), columns.end(), zdmc) == columns.end()) continue;
    // An identifier cannot be bound as a parameter, so the name comes from the definition and is
    // quoted.
    const std::string column = d.quoteIdent(zdmc);
    const std::string type = def["zdlx"].toText();
    rs::Condition one;
    if (type == "图片型") {
      continue;
    } else if (type == "日期时间型") {
      const std::string text = dateTimeText(p, def, i);
      if (!text.empty()) textCondition(one, column, text, fuzzy);
    } else if ((type == "下拉列表型" || type == "省市网点型") && flag(def["yxdx"])) {
      // A field with multiple choice is stored as one text, so each chosen piece is looked for
      // inside it and one hit is enough. "a,,b" gives two LIKE tests joined by OR; the empty piece
      // is dropped because "%%" would match any text.
      rs::Condition any;
      std::string sql;
      std::vector<Value> values;
      for (const std::string& piece : vb::split(in(p, "zdxlMX" + i), ",")) {
        if (piece.empty()) continue;
        sql += (sql.empty() ? "" : " OR ") + column + " LIKE ? ESCAPE '\\'";
        values.emplace_back("%" + rs::escapeLike(piece) + "%");
      }
      if (!sql.empty()) one.add(sql, values);
    } else if (type == "下拉列表型" || type == "省市网点型") {
      // A single choice is compared whole even in fuzzy mode, since the value was picked from a
      // list and not typed.
      const std::string v = in(p, "zdxlSx" + i);
      if (!v.empty()) one.add(column + " = ?", {v});
    } else {
      const std::string v = vb::trim(in(p, "zd" + i));
      if (!v.empty()) textCondition(one, column, v, fuzzy);
    }
    // Stops before the refine step, so the refine term applies only to fields that have a
    // criterion of their own.
    if (one.sql.empty()) continue;
    // The refine test joins the field's own test and follows the same mode. With "Li" searched,
    // "Wang" refined and "del" chosen, fuzzy mode asks for LIKE %Li% and NOT LIKE %Wang%; exact
    // mode uses = and <> instead.
    if (!refine.empty()) {
      if (exclude && fuzzy)
        one.add(column + " NOT LIKE ? ESCAPE '\\'", {"%" + rs::escapeLike(refine) + "%"});
      else if (exclude)
        one.add(column + " <> ?", {refine});
      else
        textCondition(one, column, refine, fuzzy);
    }
    fields.add(one.sql, one.params);
  }
  if (!fields.sql.empty()) where.add(fields.sql, fields.params);
}

// What buildQuery hands to writeResults. The values stay in the condition as parameters, apart
// from the SQL text; the order is built from the key column and not from posted text.
struct Query {
  std::string table;  // quoted
  rs::Condition where;
  std::string order;
};

// Rebuilds the whole statement from the request on each page view; nothing of it is kept between
// pages. The order of building is the kind's table, the limits on what the user may see, the fixed
// columns of the kind, and last the defined fields or the map's value.
Query buildQuery(SearchPage& p) {
  auto& ctx = p.ctx;
  auto& d = ctx.db().driver();
  Query q;
  const std::string name = p.tableName();
  // Two names are in play: name finds the definitions in Usr_Fields, dataTable holds the rows.
  // They are the same for C, S, CAR and MeetingRoom; for the other kinds the data table is derived
  // from the posted number.
  std::string dataTable = name;
  if (p.type != "C" && p.type != "S" && p.type != "CAR" && p.type != "MeetingRoom") {
    // The posted key becomes part of a table name, so it has to read as a whole number; anything
    // else ends the page with a type mismatch.
    const std::optional<long long> n = whole::read(Value(p.tableKey), whole::kFormKey);
    if (!n) throw VbError(vberr::kTypeMismatch, "Type mismatch");
    dataTable = db::userTableName(*n);
  }
  q.table = d.quoteIdent(dataTable);
  const bool fuzzy = in(p, "cxfs") == "模糊查询";
  const std::string user = ctx.session.get("UserName").toText();
  if (p.type == "I") q.where.add("UsrID > 0");
  // These lists show only the applications of the logged-in user. The name comes from the session
  // and not from the request, so posting another name does not widen the list.
  if (p.type == "A" || p.type == "CAR") q.where.add("UserName = ?", {user});
  if (p.type == "C") q.where.add("UserName <> ''");
  if (p.type == "S")
    if (const auto scope = assetScope(p.ctx, "OAID")) q.where.add(scope->sql, scope->params);
  // Adds a condition on a column that has the same name as its posted field. The name goes into
  // the SQL unquoted, so pass only literals here, never text from the request.
  auto fixed = [&](std::string_view field, bool contains = false) {
    const std::string v = in(p, field);
    if (v.empty()) return;
    if (contains)
      containsCondition(q.where, std::string(field), vb::trim(v));
    else
      textCondition(q.where, std::string(field), vb::trim(v), fuzzy);
  };
  if (p.type == "C") {
    fixed("UserName");
    fixed("TureName");
  } else if (p.type == "S") {
    fixed("TagTitle");
    fixed("Name");
    const std::string owner = in(p, "OwnerType");
    // Ownership lives in AssetAssignment, not in the asset row, so it is tested by a subquery.
    // OwnerValue is one column for the three owner types; that is why the department number is
    // turned into text, which also makes "07" compare as "7".
    const std::string sub = "OAID IN (SELECT AssetID FROM AssetAssignment WHERE OwnerType = ? AND OwnerValue = ?)";
    if (owner == "1") q.where.add(sub, {"1", vb::trim(in(p, "UserName"))});
    const std::string dept = vb::trim(in(p, "DepartMentID"));
    if (owner == "2" && !dept.empty() && vb::isNumeric(Value(dept)))
      q.where.add(sub, {"2", std::to_string(Value(dept).toInt64())});
    if (owner == "3") q.where.add(sub, {"3", vb::trim(in(p, "AssetID"))});
  } else if (p.type == "CAR" || p.type == "MeetingRoom") {
    fixed("ApplyReason");
    if (p.type == "CAR") fixed("RouteLine");
    const std::string room = vb::trim(in(p, "MeetingRoomID"));
    // A room number that cannot be read becomes -1, so the condition stays in the statement
    // instead of falling away and showing the bookings of all rooms.
    if (p.type == "MeetingRoom" && !in(p, "MeetingRoomID").empty())
      q.where.add("MeetingRoomID = ?", {whole::read(room, whole::kKey).value_or(-1)});
    // The two dates are matched as contained text even in exact mode.
    fixed("SDate", true);
    fixed("EDate", true);
  }
  // Taken from the data table and not from the definitions, so that fieldConditions can drop
  // definitions without a column.
  const std::vector<std::string> columns = ctx.db().columnsOf(dataTable);
  if (in(p, "mapsearch") == "result") {
    // The map names its field; only a definition of this table may name a column.
    const std::string field = in(p, "pzdmc");
    const Value defined = ctx.db().scalar("SELECT zdmc FROM Usr_Fields WHERE TableName = ? AND zdmc = ?", {name, field});
    if (defined.isEmpty()) throw db::DbError(db::kNoSuchField, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    // The map's value replaces the defined fields of the wizard and is compared whole, whatever
    // search mode was posted.
    q.where.add(d.quoteIdent(defined.toText()) + " = ?", {in(p, "pvalue")});
  } else {
    fieldConditions(p, q.where, columns, fuzzy);
  }
  const std::string key = p.keyColumn();
  // Paging needs a fixed order, or rows could repeat or go missing between pages. Customers and
  // assets run upwards by key; the other kinds start with the highest key.
  q.order = p.type == "C" || p.type == "S" ? key : key + " DESC";
  return q;
}

// The name of the state an application stands in.
class StageNames {
 public:
  // Loads the node names of one approval process once, so that the rows need no query of their
  // own. Cars and meeting rooms use the fixed processes -1 and -2; other applications look theirs
  // up by table. If a node number occurs twice, emplace keeps the first name.
  StageNames(SearchPage& p) {
    const Value process = p.type == "CAR" ? Value(-1LL) : p.type == "MeetingRoom" ? Value(-2LL)
                                                      : runtime::getoaid(p.ctx, Value(p.tableKey));
    for (const auto& n : p.ctx.db().query(
             "SELECT NodeNumber, NodeName FROM OA_ProcessNode WHERE CheckProcessID = ? ORDER BY NodeNumber",
             {process.toInt64()}))
      names_.emplace(n["NodeNumber"].toInt64(), n["NodeName"].toText());
  }
  // A null or empty state counts as 0. A node's own name goes first, then the words for not
  // submitted and approved; any other number reads as refused. writeTable compares the result with
  // "申请" to offer editing, so that word must stay the same in both places.
  std::string of(const Value& workStag) const {
    const long long s = workStag.isNull() || workStag.toText().empty() ? 0 : workStag.toInt64();
    if (const auto it = names_.find(s); it != names_.end()) return it->second;
    return s == runtime::kNotSubmitted ? "申请" : s == runtime::kApproved ? "同意" : "不同意";
  }

 private:
  std::map<long long, std::string> names_;
};

// Fetches the names for one page of rows with a single query instead of one per row. The sql must
// end in IN and select the number first and the name second. References "3", "", "3" and "5" give
// the marks "?, ?" and the keys 3 and 5.
std::map<std::string, std::string> namesOf(runtime::PageContext& ctx, const db::Recordset& rows,
                                           std::string_view column, std::string_view sql) {
  std::map<std::string, std::string> out;
  std::string marks;
  std::vector<Value> keys;
  std::set<long long> seen;
  for (const auto& r : rows) {
    const std::string t = vb::trim(r[column].toText());
    if (t.empty() || !vb::isNumeric(Value(t)) || !seen.insert(Value(t).toInt64()).second) continue;
    marks += marks.empty() ? "?" : ", ?";
    keys.emplace_back(Value(t).toInt64());
  }
  // Without keys the statement would end in "IN ()", which many databases reject.
  if (keys.empty()) return out;
  for (const auto& r : ctx.db().query(std::string(sql) + " (" + marks + ")", keys)) out[r[0].toText()] = r[1].toText();
  return out;
}

// Decides whether the edit column is shown. Only customers and assets can have it; applications
// get their edit link from their state instead.
bool modifyRight(SearchPage& p) {
  if (p.type == "C") return runtime::haspower(p.ctx, Value("CHKQAA10"));
  if (p.type == "S") return runtime::haspower(p.ctx, Value("CHKASS01")) || runtime::haspower(p.ctx, Value("CHKASS02"));
  return false;
}

// Governs both the checkbox column in writeTable and the delete button in writeBar, so that the
// two appear together in the plain list.
bool selectRight(SearchPage& p) {
  if (p.type == "C") return runtime::haspower(p.ctx, Value("CHKQAA11"));
  if (p.type == "S") return runtime::haspower(p.ctx, Value("CHKASS01")) || runtime::haspower(p.ctx, Value("CHKASS02"));
  return false;
}

constexpr std::string_view kHover =
    " onmouseover=\"this.style.backgroundColor='#f2f8ff'\" onmouseout=\"this.style.backgroundColor='#ffffff'\"";

// The row must contain the defined column; writeTable checks this before the call.
std::string fieldCell(SearchPage& p, const db::Row& def, const db::Row& row, const std::string& key) {
  const std::string zdmc = def["zdmc"].toText();
  return std::string("<td") + (def["SFZH"].toText() == "0" ? " nowrap" : "") + ">&nbsp;" +
         fieldValueHtml(def, row[zdmc], pictureAddress(p.tableKey, p.type, key, zdmc)) + "</td>";
}

// The text is written as HTML, so callers escape it first. The address is escaped in layers, from
// the inside out: url::param for each value, js::str for the script string, html::attr for the
// attribute. The browser undoes them in the opposite order, so they must not be swapped.
std::string detailLink(SearchPage& p, const std::string& key, const std::string& text) {
  const std::string features = p.type == "C" || p.type == "S"
                                   ? "resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, toolbar=no"
                                   : "resizable=yes,top=110,left=180, width=500, height=545, scrollbars=yes, toolbar=no";
  const std::string address = "Usr_InfoDetail.asp?id=" + url::param(key) + "&CurrentUsrID=" + url::param(p.tableKey) +
                              "&TableType=" + url::param(p.type);
  return "<a href=\"#\" style=\"color:blue;text-decoration:none;cursor:pointer\" onclick=\"" +
         html::attr("window.open('" + js::str(address) + "','','" + features + "');return false;") + "\">" + text + "</a>";
}

// Writes the heading, the rows and blank filler rows, and returns the number of real rows. The
// fixed cells, the defined fields and the action cells follow the same order in heading and row; a
// column added to one must be added to the other and to the filler.
int writeTable(SearchPage& p, const rs::Result& r) {
  auto& ctx = p.ctx;
  auto& out = ctx.response;
  const bool withSelection = (p.type == "C" || p.type == "S") && (p.customerPicker() || selectRight(p) || p.multi == "true");
  const bool withModify = p.listRole() && modifyRight(p);
  const db::Recordset defs = ctx.db().query(
      "SELECT * FROM Usr_Fields WHERE TableName = ? AND CXJGXS = '1' ORDER BY plsx, UsrID", {p.tableName()});
  out.write("<div align=\"center\"><table bgcolor=\"#ffffff\" border=\"1\" bordercolorlight=\"#C0C0C0\" "
            "bordercolordark=\"#ffffff\" width=\"100%\" cellspacing=\"0\">\r\n<tr bgcolor=\"#336699\" height=\"23\">"
            "<td colspan=\"100\"><font color=\"#ffffff\"><img src=\"images/arrow1.gif\">" + html::text(p.displayName) +
            "信息</font></td></tr>\r\n<tr bgcolor=\"#e1e1e1\" height=\"23\">");
  auto head = [&](std::string_view t) { out.write("<td><b><font color=\"ff6000\">" + std::string(t) + "</font></b></td>"); };
  if (withSelection) {
    if (p.customerPicker())
      head("选择");
    else
      out.write("<td align=\"center\" width=\"60\" bgcolor=\"#e1e1e1\"><input type=\"checkbox\" name=\"clickall\" "
                "onclick=\"selectall(this.checked)\"><b><font color=\"ff6000\">全选</font></b></td>");
  }
  if (p.type == "C") { head("客户账号"); head("客户姓名"); }
  else if (p.type == "S") { head("资产编号"); head("资产名称"); }
  else if (p.type == "CAR") { head("申请编号"); head("车牌号码"); head("申请事由"); head("申请时间"); }
  else if (p.type == "MeetingRoom") { head("申请编号"); head("会议室"); head("申请事由"); head("申请时间"); }
  else if (p.type == "A") head("申请单编号");
  else head("序号");
  for (const auto& d : defs) out.write("<td><b><font color=\"ff6000\">" + html::text(d["XSMC"]) + "</font></b></td>");
  if (p.application()) { head("审批状态"); head("操作"); }
  if (withModify) head("修改");
  out.write("</tr>\r\n");

  std::vector<std::string> columns;
  for (int c = 1; c < r.rows.fieldCount(); ++c) columns.push_back(r.rows.fieldName(c));
  // Filled for applications only, and read further down only under the same test.
  const std::optional<StageNames> stages = p.application() ? std::optional<StageNames>(StageNames(p)) : std::nullopt;
  const auto cars = p.type == "CAR" ? namesOf(ctx, r.rows, "CarID", "SELECT OAID, CodeNumber FROM OA_Car WHERE OAID IN")
                                    : std::map<std::string, std::string>{};
  const auto rooms = p.type == "MeetingRoom"
                         ? namesOf(ctx, r.rows, "MeetingRoomID", "SELECT OAID, Name FROM OA_MeetingRoom_Infor WHERE OAID IN")
                         : std::map<std::string, std::string>{};
  int count = 0;
  for (const auto& row : r.rows) {
    // The result may hold more rows than a page shows, so the loop stops at the page size.
    if (count >= r.paging.rowsPerPage) break;
    const std::string n = std::to_string(++count);
    const std::string key = row[p.keyColumn()].toText();
    out.write("<tr height=\"23\" width=\"100%\"" + std::string(kHover) + ">");
    // The value of the box is what a choice hands on: the mail address when a mail picker lists
    // customers, otherwise the row's key.
    if (withSelection) {
      if (p.customerPicker())
        out.write("<td bgcolor=\"#e1e1e1\"><input type=\"radio\" id=\"RADIO\" name=\"RADIO" + n + "\" value=\"" +
                  html::attr(key) + "\"></td>");
      else
        out.write("<td align=\"center\" bgcolor=\"#e1e1e1\"><input type=\"checkbox\" id=\"CHKS" + n + "\" name=\"CHKS" + n +
                  "\" value=\"" + html::attr(p.mailPicker() && p.type == "C" ? row["EmailAddress"].toText() : key) +
                  "\" onclick=\"changechecked(this)\"></td>");
    }
    auto cell = [&](const std::string& html) { out.write("<td>&nbsp;" + html + "</td>"); };
    if (p.type == "C") {
      cell(detailLink(p, key, "&nbsp;" + html::text(key) + "&nbsp;"));
      cell(html::text(row["TureName"]));
    } else if (p.type == "S") {
      cell(detailLink(p, key, "&nbsp;" + html::text(row["TagTitle"]) + "&nbsp;"));
      cell(html::text(row["Name"]));
    } else if (p.type == "CAR" || p.type == "MeetingRoom") {
      const bool car = p.type == "CAR";
      cell(detailLink(p, key, (car ? "SQ:" : "SQ-H") + html::text(key)));
      const std::string ref = vb::trim(row[car ? "CarID" : "MeetingRoomID"].toText());
      const auto& names = car ? cars : rooms;
      // The reference is turned into a plain number text first, because namesOf collected its keys
      // that way. An empty, non-numeric or unknown reference falls through to the words for not
      // yet assigned.
      const auto it = ref.empty() || !vb::isNumeric(Value(ref)) ? names.end() : names.find(std::to_string(Value(ref).toInt64()));
      if (it == names.end()) {
        cell("<font color=\"red\">待调度</font>");
      } else if (car) {
        cell("<a href=\"#\" style=\"cursor:pointer\" onclick=\"" +
             html::attr("OpenDocDetail('car/car_Display.asp?OAID=" + js::str(url::param(ref)) + "');return false;") +
             "\">" + html::text(it->second) + "</a>");
      } else {
        cell("<a href=\"#\" style=\"color:blue;text-decoration:none;cursor:pointer\" onclick=\"" +
             html::attr("window.open('meetingroom/MeetingRoomInforDis.asp?OAID=" + js::str(url::param(ref)) +
                        "','','directories=no,location=no,resizable=yes,scrollbars=yes,left=180,top=180,menubar=no,width=210,height=200');return false;") +
             "\">" + html::text(it->second) + "</a>");
      }
      cell(html::text(row["ApplyReason"]));
      cell(html::text(row["ApplyDate"]));
    } else if (p.type == "A") {
      cell(detailLink(p, key, "SQ:" + html::text(p.tableKey) + "-" + html::text(key)));
    } else {
      // Shows the running number, which starts at 1 again on each page; the link itself carries
      // the real key.
      cell(detailLink(p, key, "&nbsp;" + n + "&nbsp;"));
    }
    for (const auto& d : defs)
      if (std::find(columns.begin(), columns.end(), d["zdmc"].toText()) != columns.end())
        out.write(fieldCell(p, d, row, key));
    if (p.application()) {
      const std::string stage = stages->of(row["WorkStag"]);
      const std::string trace = "OA_CheckDis.asp?CurrentUsrID=" + url::param(p.tableKey) + "&UsrID=" + url::param(key) +
                                "&Source=user";
      cell("<a href=\"" + html::attr(trace) + "\" title=\"点击查看审批过程\">" +
           html::text(stage == "申请" ? "写申请" : stage) + "</a>");
      // Editing is offered only while the application is not yet submitted; the cancel link stands
      // in each state and asks through isdelete() first.
      std::string actions;
      if (stage == "申请")
        actions += "<a href=\"#\" onclick=\"" +
                   html::attr("openWin('" + js::str("Usr_NewRowMain.asp?addoreditinfo=edit&UsrID=" + url::param(key) +
                                                    "&CurrentUsrID=" + url::param(p.tableKey) + "&TableType=" +
                                                    url::param(p.type)) + "');return false;") +
                   "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a>";
      const std::string del = "Usr_RowDelete.asp?id=" + url::param(key) + "&CurrentUsrID=" + url::param(p.tableKey) +
                              "&TableType=" + url::param(p.type);
      actions += "<a href=\"" + html::attr(del) + "\" onclick=\"return isdelete()\"><img src=\"images/" +
                 std::string(p.type == "A" ? "L_quit.GIF" : "L_quit.gif") + "\" border=\"0\" alt=\"取消申请\"></a>";
      cell(actions);
    }
    if (withModify)
      out.write("<td><a href=\"" + html::attr("Usr_NewRowMain.asp?addoreditinfo=edit&UsrID=" + url::param(key) +
                                              "&CurrentUsrID=" + url::param(p.tableKey) + "&TableType=" + url::param(p.type)) +
                "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>");
    out.write("</tr>\r\n");
  }
  if (p.application())
    ctx.session.set("CurrentURL", "Usr_searchcust.asp?action=dosearch&CurrentUsrID=" + p.tableKey + "&TableType=" + p.type);
  const long long size = r.paging.rowsPerPage;
  // Fills the page up to its full height. With 20 rows per page, 7 rows get 13 blank ones, 20 get
  // none and an empty result gets 20. The test for count > 0 separates the full page from the
  // empty one, as both leave remainder 0. The page size is the divisor and must not be 0.
  for (long long k = count % size == 0 && count > 0 ? size : count % size; k < size; ++k) {
    out.write("<tr height=\"23\" width=\"100%\"" + std::string(kHover) + ">");
    // For cars and meeting rooms, 6 is the four fixed columns plus state and actions. Kind A has
    // one fixed column here and gets its state and action cells after the defined fields.
    int plain = p.type == "CAR" || p.type == "MeetingRoom" ? 6 : p.type == "C" || p.type == "S" ? 2 : 1;
    if (p.type == "C" || p.type == "S") out.write("<td bgcolor=\"#e1e1e1\">&nbsp;</td>");
    for (int c = 0; c < plain; ++c) out.write("<td>&nbsp;</td>");
    for (long long c = 0; c < defs.recordCount(); ++c) out.write("<td align=\"center\" nowrap>&nbsp;</td>");
    if (p.type == "A") out.write("<td>&nbsp;</td><td>&nbsp;</td>");
    if (withModify) out.write("<td>&nbsp;</td>");
    out.write("</tr>\r\n");
  }
  out.write("</table></div>\r\n");
  return count;
}

// Only the value is escaped; the name must be a literal or a literal with a number.
std::string hiddenField(std::string_view name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html::attr(value) + "\">";
}

// Carries the search to the next page: buildQuery knows only what is posted, so each criterion it
// reads has to be repeated here as a form field. One that is left out would vanish on page 2 and
// the list would grow.
void writeBar(SearchPage& p, const rs::Paging& paging) {
  auto& ctx = p.ctx;
  auto& out = ctx.response;
  const std::string page = std::to_string(paging.page), pages = std::to_string(paging.pages);
  // Despite its name, totalRecord holds the number of pages. The neighbours are plain sums: page 1
  // posts prevPg 0 and nextPg 2.
  std::string h = hiddenField("totalRecord", pages) + hiddenField("TableType", p.type) + hiddenField("Source", p.source) +
                  hiddenField("multi", p.multi) + hiddenField("start", page) + hiddenField("currentPg", page) +
                  hiddenField("lastPg", pages) + hiddenField("prevPg", std::to_string(paging.page - 1)) +
                  hiddenField("nextPg", std::to_string(paging.page + 1));
  for (const char* name : {"keyword", "ssfw", "cxfs", "xslx"}) h += hiddenField(name, in(p, name));
  h += hiddenField("CurrentUsrID", p.tableKey);
  for (const char* name : {"mapsearch", "pzdmc", "pvalue"}) h += hiddenField(name, in(p, name));
  // Counts all definitions, while fieldConditions numbers only the searchable ones, so the bound
  // is never too low. With 5 definitions of which 3 are searchable, zd4 and zd5 merely travel
  // along empty.
  const long long defs =
      ctx.db().scalar("SELECT COUNT(*) FROM Usr_Fields WHERE TableName = ?", {p.tableName()}).toInt64();
  for (long long n = 1; n <= defs; ++n) h += hiddenField("zd" + std::to_string(n), in(p, "zd" + std::to_string(n)));
  std::vector<std::string_view> keys;
  if (p.type == "C") keys = {"UserName", "TureName"};
  if (p.type == "S") keys = {"TagTitle", "Name", "OwnerType", "UserName", "DepartMentID", "AssetID"};
  if (p.type == "CAR") keys = {"ApplyReason", "RouteLine", "SDate", "EDate"};
  if (p.type == "MeetingRoom") keys = {"ApplyReason", "MeetingRoomID", "SDate", "EDate"};
  for (const auto k : keys) h += hiddenField(k, in(p, k));
  // The type of a field is not looked up here, so the parts of all input kinds are repeated for
  // each number.
  for (long long n = 1; n <= defs; ++n)
    for (const char* part : {"zdyear", "zdmonth", "zdday", "zdhour", "zdminute", "zdsecond", "zdxlMX", "zdxlSx"})
      h += hiddenField(part + std::to_string(n), in(p, part + std::to_string(n)));
  h += hiddenField("ResultSearch", in(p, "ResultSearch")) + hiddenField("foundRec", "") + hiddenField("btnAction", "");
  out.write("<table width=\"100%\"><tr><td height=\"20\"></td></tr><tr><td class=\"FLDHDR\" align=\"center\" nowrap>" + h);
  // The refine controls appear only once ResultSearch was posted. They are visible inputs of the
  // form and so carry ReSearch and pcORcz themselves; that is why neither is among the hidden
  // fields.
  if (!in(p, "ResultSearch").empty()) {
    const bool del = in(p, "ReSearch") == "del";
    out.write(std::string("<br><input type=\"radio\" name=\"ReSearch\" value=\"del\"") + (del ? " checked" : "") +
              "><font color=\"red\">在结果中排除</font><input type=\"radio\" name=\"ReSearch\" value=\"result\"" +
              (del ? "" : " checked") + "><font color=\"red\">在结果中查找</font> 中查找<input type=\"text\" "
              "name=\"pcORcz\" size=\"10\" value=\"" + html::attr(vb::trim(in(p, "pcORcz"))) + "\"><a href=\"\" "
              "target=\"_blank\" onclick=\"return validateQuickSearchPCZC(searchform)\"><img src=\"images/b_go.gif\" "
              "width=\"39\" height=\"20\" border=\"0\" title=\" 查询 \"></a>");
  }
  // The address of a fresh search takes its table from the session, not from the posted key. The
  // role is added again, or a picker window would come back as the plain list.
  const std::string again = "Usr_searchcust.asp?CurrentUsrID=" + url::param(ctx.session.get("CurrentSearchCust")) +
                            "&TableType=" + url::param(p.type) +
                            (p.customerPicker() ? "&Source=searchCustomerFrm" : p.mailPicker() ? "&multi=true" : "");
  // Escapes the script for the attribute, so callers pass it with only its strings escaped by
  // js::str. Caption and title are written as they are and must be literals.
  auto button = [&](std::string_view caption, const std::string& onclick, std::string_view title = {}) {
    return "<input type=\"button\" class=\"buttons02\" value=\"" + std::string(caption) + "\"" +
           (title.empty() ? std::string() : " title=\"" + std::string(title) + "\"") + " onclick=\"" +
           html::attr(onclick) + "\">";
  };
  const std::string go = "window.location.href='" + js::str(again) + "'";
  std::string buttons = "<p>";
  // clickdelete() serves two roles: in the mail picker it is the choose button, in the plain list
  // it deletes the ticked rows and needs selectRight.
  if (p.customerPicker())
    buttons += button(" 选择 ", "SelectUser()") + button(" 关闭 ", "parent.close()") + button(" 查询 ", go);
  else if (p.mailPicker())
    buttons += button(" 选择 ", "clickdelete()", "选中选择项") + button(" 关闭 ", "parent.close()") + button(" 查询 ", go);
  else
    buttons += (selectRight(p) ? button("删除选中项", "clickdelete()") : std::string()) + button(" 查询 ", go);
  if (p.application())
    buttons += button("申请", "openWin('" + js::str("Usr_NewRowMain.asp?addoreditinfo=add&CurrentUsrID=" +
                                                    url::param(p.tableKey) + "&TableType=" + url::param(p.type)) + "')");
  // Leads back from a map result to the map, with the same field, value and role.
  if (in(p, "mapsearch") == "result") {
    const std::string map = "Usr_searchcust.asp?mapsearch=mapsearch&CurrentUsrID=" + url::param(p.tableKey) + "&pzdmc=" +
                            url::param(in(p, "pzdmc")) + "&pvalue=" + url::param(in(p, "pvalue")) + "&TableType=" +
                            url::param(p.type) +
                            (p.customerPicker() ? "&Source=searchCustomerFrm" : p.mailPicker() ? "&multi=true" : "");
    buttons += button("地图查询", "window.location.href='" + js::str(map) + "'");
  }
  out.write(buttons + "</p>");
  out.write("<a href=\"\" onclick=\"return gotoFirst(searchform)\"><img src=\"images/first.gif\" border=\"0\" title=\"到第一页\"></a>"
            "<a href=\"contact/\" onclick=\"return gotoPrev(searchform)\"><img src=\"images/prev.gif\" border=\"0\" title=\"到上页\"></a>"
            "<font color=\"black\">" +
            (paging.pages > 0 ? "第 " + page + " / " + pages + " 页" : std::string("没有记录")) +
            "</font><a href=\"contact/\" onclick=\"return gotoNext(searchform)\"><img src=\"images/next.gif\" border=\"0\" "
            "title=\"到下页\"></a><a href=\"contact/\" onclick=\"return gotoLast(searchform)\"><img src=\"images/last.gif\" "
            "border=\"0\" title=\"到最后页\"></a><input type=\"text\" name=\"txtGoto\" size=\"3\" class=\"shorttextgoto\">"
            "<a href=\"contact/\" onclick=\"return validateGoto(searchform)\"><img src=\"images/b_goto.gif\" width=\"55\" "
            "height=\"20\" border=\"0\" title=\"输入要跳到的页码,然后点击“跳转”\"></a></td></tr></table>\r\n");
}

}  // namespace

// Runs the query first, because the table needs its rows and the bar its paging, then writes the
// table above the bar.
void writeResults(SearchPage& p) {
  auto& ctx = p.ctx;
  if (p.tableKey == "0")
    runtime::messageBoxNone(ctx, 0, "请定义<font color=red>【申请单、审批流程】</font>");
  Query q = buildQuery(p);
  rs::ListQuery list;
  // All columns are fetched because the defined fields differ from table to table, and the row
  // code also reads fixed ones such as WorkStag or EmailAddress by name.
  list.columns = "*";
  list.from = q.table;
  list.orderBy = q.order;
  // The condition is passed apart from the list so that its values stay bound; the page wanted
  // comes from the posted start field.
  const rs::Result r = rs::run(ctx.db(), list, q.where, ctx.request["start"], rs::rowsPerPage(ctx));
  writeTable(p, r);
  writeBar(p, r.paging);
}

}  // namespace lumora::usertables::search
