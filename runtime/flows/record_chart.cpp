// The flow page's chart of one record.
#include "runtime/flows/record_chart.h"

#include <string>

#include "runtime/frame/lookups.h"
#include "runtime/text/html.h"

namespace lumora::runtime::flows::record_chart {
namespace {

// Renders one record's flow as nested HTML tables, written straight to the response in reading
// order. chartPoints reads the rows, and writeChart puts the title bar, the chain and the closing
// tags around them. The state of a point is not read here: the caller passes ChartState, and
// writeChain compares each OrderNumber with its currentOrder. Values from the record, the request
// and the session are escaped where they are inserted, while the texts of ChartPage go out as
// markup and must be fixed strings.
std::string n(std::string_view s) { return std::string(s); }

// `right` goes out as markup, so the caller escapes whatever it puts there. An empty string keeps
// the arrow and leaves the cell beside it blank.
std::string arrowRow(const std::string& id, const std::string& right) {
  return "<tr><td><table id=\"" + id + "\" width=\"400\"><tr><td width=\"50%\" align=\"right\">↓</td><td width=\"50%\">" +
         right + "</td></tr></table></td></tr>\n";
}

std::string endBox(const std::string& id, std::string_view text) {
  return "<tr><td><table id=\"" + id + "\" width=\"400\" bgcolor=\"#ebebeb\" border=\"1\" bordercolordark=\"#ffffff\""
         " bordercolorlight=\"#000000\" cellspacing=\"0\"><tr><td align=\"center\">" + n(text) +
         "</td></tr></table></td></tr>\n";
}

// Returns a plain URL that still needs html::attr before it goes into an href. `extra` is appended
// as it stands, so it must begin with "&" and have its values already encoded.
std::string formLink(const ChartPage& page, const db::Row& point, const std::string& mode, const std::string& extra) {
  return n(page.formPage) + "?CurrentNumber=" + url::param(point["OrderNumber"]) + "&AddOrEdit=" + mode + "&" +
         n(page.flow.number) + "=" + url::param(point["Number"]) + extra;
}

// Leaves Table1, and the cell of Table6 around it, open: writeChain fills in the rows and
// writeChart closes both.
void writeTitle(PageContext& ctx, const ChartPage& page, const Value& number, const ChartState& state) {
  auto& out = ctx.response;
  const std::string key(page.flow.key);
  out.write("<input type=\"hidden\" id=\"" + n(page.flow.number) + "\" name=\"" + n(page.flow.number) + "\" value=\"" +
            html::attr(number) + "\">\n");
  out.write("<p align=\"center\"><table id=\"Table6\" width=\"100%\">\n<tr bgcolor=\"#336699\" height=\"23\"><td>"
            "<font color=\"#FFFFFF\"><b>【" + n(page.numberLabel) + "：" + html::text(number) + "】流程</b></font>");
  if (state.notStarted) {
    out.write("<select id=\"FileModel\" name=\"FileModel\"><option value=\"\">-----选择模板名称-----</option>");
    // The key column has another name in each module, so it is read under the alias ModelKey. It
    // also breaks ties between templates that share an OrderNumber.
    for (const auto& m : ctx.db().query("SELECT " + key + " AS ModelKey, ModelName FROM " + n(page.models) +
                                        " ORDER BY OrderNumber, " + key))
      out.write("<option value=\"" + html::attr(m["ModelKey"]) + "\"" +
                (state.shownModel && *state.shownModel == m["ModelKey"].toInt64() ? " selected" : "") + ">" +
                html::text(m["ModelName"]) + "</option>");
    out.write("</select><input type=\"button\" id=\"button2\" name=\"button2\" value=\"套用模板\" class=\"buttons02\""
              " onclick=\"button2_onclick()\"><input type=\"button\" id=\"btnstart\" name=\"btnstart\" value=\"启动流程\""
              " class=\"buttons02\" onclick=\"btnstart_onclick()\">");
  }
  // The address is escaped for the script string first and for the attribute second. The browser
  // undoes them in the opposite order, so swapping them would let a quote in the address end the
  // string.
  out.write("<input type=\"button\" id=\"Button1\" name=\"Button1\" value=\"返回\" class=\"buttons02\" onclick=\"" +
            html::attr("window.location.href='" + js::str(ctx.session.get("PQCUrrentURL").toText()) + "'") +
            "\"></td></tr>\n<tr height=\"5\"><td></td></tr>\n<tr><td align=\"center\"><table id=\"Table1\">\n");
}

}  // namespace

// The LEFT JOIN keeps a point whose stage row is gone; its StageKey is then null, and the chain
// shows the unknown stage text instead of dropping the point. Ties in OrderNumber fall back to the
// key, as they do in nextPoint.
db::Recordset chartPoints(db::Connection& db, const ChartPage& page, const Value& number) {
  const record_flow::FlowTables& t = page.flow;
  return db.query("SELECT s." + n(t.key) + " AS PointKey, s." + n(t.number) +
                      " AS Number, s.UserList, s.IsInsert, s.ContinueType, s.OrderNumber, w.StagName, w." +
                      n(page.stages.key) + " AS StageKey FROM " + n(t.points) + " s LEFT JOIN " + n(page.stages.table) +
                      " w ON w." + n(page.stages.key) + " = s.WorkStag WHERE s." + n(t.number) +
                      " = ? ORDER BY s.OrderNumber, s." + n(t.key),
                  {number});
}

void writeChain(PageContext& ctx, const ChartPage& page, const Value& number, const db::Recordset& points,
                const ChartState& state) {
  auto& out = ctx.response;
  const std::string assets(page.assets);
  const bool links = page.marks == ChartMarks::Links;
  out.write(endBox("Table2", page.startText));
  // The value came in with this request and is passed on by the insert links, so that the form
  // page receives it too.
  const std::string handOn = "&" + n(page.shownField) + "=" + url::param(ctx.request[page.shownField]);
  if (points.eof()) {
    // There is no point to build formLink from, so CurrentNumber=0 asks for a place at the head of
    // the flow.
    const std::string first = n(page.formPage) + "?CurrentNumber=0&AddOrEdit=add&" + n(page.flow.number) + "=" +
                              url::param(number) + handOn;
    // In Links mode a user who is not an editor gets a blank cell here.
    out.write(arrowRow("Table7", !links          ? "←"
                                 : state.editor ? "←<a href=\"" + html::attr(first) + "\">插入工作点</a>"
                                                : ""));
  } else {
    out.write(arrowRow("Table3", ""));
  }
  int i = 0;
  for (const auto& p : points) {
    // Counts from 1 and keeps the table ids distinct: the first point gets Table41 and Table51,
    // the second Table42 and Table52.
    const std::string k = std::to_string(++i);
    const long long order = p["OrderNumber"].toInt64();
    // With currentOrder 3, points of order 1 and 2 are done, 3 is running and 4 is waiting. Points
    // that share the current order are all drawn as running.
    const bool done = state.ended || order < state.currentOrder;
    // The test against 0 keeps a point stored with order 0 from being drawn as running when there
    // is no current point.
    const bool now = !state.ended && state.currentOrder != 0 && order == state.currentOrder;
    const bool known = !p["StageKey"].isNull();
    const std::string stageName = known ? p["StagName"].toText() : "不清楚";
    std::string handlers;
    for (const std::string& account : work_point::splitHandlers(p["UserList"].toText())) {
      const std::string name = html::text(showusername(ctx, Value(account)));
      handlers += (handlers.empty() ? "办理人员：" : ",") +
                  (page.handlerLinks ? "<a href=\"" + html::attr(assets + "PeopleInforDis.asp?UserName=" + url::param(account)) +
                                           "\">" + name + "</a>"
                                     : name);
    }
    std::string mark = done ? "已经完成" : now ? "正在进行" : n(page.waitingText);
    // Only waiting points get the edit and delete links, the same range that FlowEdit::mayChange
    // allows: orders after the current one.
    if (!done && !now && state.editor && links)
      mark += "<a href=\"" + html::attr(formLink(page, p, "edit", "&" + n(page.flow.key) + "=" + url::param(p["PointKey"]))) +
              "\"><img src=\"" + assets + "images/L_EDIT.GIF\" border=\"0\" alt=\"修改\"></a><a href=\"" +
              html::attr(n(page.deletePage) + "?" + n(page.flow.number) + "=" + url::param(p["Number"]) + "&" +
                         n(page.flow.key) + "=" + url::param(p["PointKey"]) + "&" + n(page.shownField) + "=" +
                         url::param(stageName)) +
              "\"><img src=\"" + assets + "images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a>";
    out.write("<tr><td><table id=\"Table4" + k + "\" width=\"400\" border=\"1\" bordercolordark=\"#ffffff\""
              " bordercolorlight=\"#000000\" height=\"80%\" bgcolor=\"" +
              (done ? "#dcdcdc" : now ? n(page.runningColour) : "LemonChiffon") + "\"><tr><td align=\"center\"><b>" +
              (known ? "工作点：" + html::text(stageName) : n(page.unknownStage)) + "</b></td><td>" + handlers +
              "</td><td align=\"center\" width=\"60\">&nbsp;" + mark + "</td></tr>\n");
    // The std::string is needed because a literal and the conditional's result are both character
    // pointers, which cannot be added.
    out.write(std::string("<tr><td colspan=\"3\">") +
              (p["ContinueType"].toText() == "1" ? "流转方式：一人完成继续" : "流转方式：全部完成继续") + "&nbsp;&nbsp;" +
              n(p["IsInsert"].toText() == "1" ? page.maintained : page.notMaintained) + "</td></tr></table></td></tr>\n");
    // The link under a point inserts after that point. It is therefore offered under the running
    // point too, although that point itself cannot be edited, in line with
    // FlowEdit::mayInsertAfter.
    const std::string below = done            ? "完成"
                              : !state.editor ? ""
                              : links ? "←<a href=\"" + html::attr(formLink(page, p, "add", handOn)) + "\">插入工作点</a>"
                                      : "←";
    out.write(arrowRow("Table5" + k, below));
  }
  out.write(endBox("Table8", page.endText));
}

// The three writes depend on their order, since each continues inside tags the one before left
// open. The caller must already have opened html and body, which are closed here.
void writeChart(PageContext& ctx, const ChartPage& page, const Value& number, const db::Recordset& points,
                const ChartState& state) {
  writeTitle(ctx, page, number, state);
  writeChain(ctx, page, number, points, state);
  ctx.response.write("</table></td></tr>\n</table></p>\n</body>\n</html>\n");
}

}  // namespace lumora::runtime::flows::record_chart
