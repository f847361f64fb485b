// The stock per store room: each room with a checked line up to the
// cut-off day, one row per material with its stock in the room and its
// total stock.
#include "materials/statistics/pages.h"

#include "materials/report_kit.h"
#include "materials/statistics/statistics_lines.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::statistics {

// Shows the stock of each material in each store room at a cut-off day. I_init reads the day from
// the request, stops early when there is no room at all, and otherwise prints the rows of
// roomStocks, which come sorted by room and then code. That order lets one room cell span all of
// its rows.
void PQMatmaterialstoc2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN04")) runtime::endPage();
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<script language=\"javascript\" src=\"../pqquellin.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n</head>\n" +
            printScript({"C", "TrFooter", "TrHeader", "TrLeftBar"}) + "<body>\n");
  const Request& rq = ctx.request;
  const Date cutoff = requestDate(rq["year"], rq["month"], rq["day"]);
  const std::string caption =
      " " + rq["year"].toText() + " 年 " + rq["month"].toText() + " 月 " + rq["day"].toText() + " 日 ";
  out.write("<center><b><font size=\"3\">物资库存情况统计表</font></b>\n<ul>\n<div align=\"left\"><b>统计截止时间：</b>" +
            html::text(caption) + "<br><br>\n");
  auto& db = ctx.db();
  // Only asks whether any room exists. If none does, the page ends here, before the table is
  // opened.
  if (db.query("SELECT CSID FROM CS_MaterialRoom ORDER BY CSID LIMIT 1").eof()) {
    out.write("<br><font color=\"green\">没有库房。</font>");
    runtime::endPage();
  }
  out.write("<table id=\"CustomerInfo\" name=\"CustomerInfo\" border=\"1\" bordercolor=\"#000000\" cellpadding=\"4\""
            " cellspacing=\"0\" width=\"90%\" class=\"ISSUETBL\">\n<tr>"
            "<td align=\"center\" nowrap>库房名称</td><td align=\"center\" nowrap>物资名称</td>"
            "<td align=\"center\" nowrap>结存数量</td><td align=\"center\" nowrap>总结存数量</td></tr>\n");
  const std::vector<RoomStock> stocks = roomStocks(db, cutoff);
  for (std::size_t i = 0; i < stocks.size(); ++i) {
    const RoomStock& s = stocks[i];
    out.write("<tr>");
    // A room's cell is written on its first row only. Testing `i == 0` first keeps stocks[i - 1]
    // from reading before the start.
    if (i == 0 || stocks[i - 1].room != s.room) {
      // Counts the room's rows ahead for the rowspan. For rooms 1, 1, 1, 2 the first row gets a
      // span of 3, the next two get no room cell, and the fourth gets a span of 1.
      std::size_t n = i;
      while (n < stocks.size() && stocks[n].room == s.room) ++n;
      out.write("<td rowspan=\"" + std::to_string(n - i) + "\">" + html::text(s.roomName) + "</td>");
    }
    // A material no longer in the catalogue has no name, so its code stands in.
    out.write("<td>" + html::text(s.known ? s.material : Value(s.code)) + "</td><td>" + s.stock.plain() + "</td><td>" +
              html::text(plainText(s.totalStock)) + "</td></tr>\n");
  }
  out.write("</table>\n<br>" + printLink("center", 0) + "</div>\n</ul>\n</center>\n</body>\n</html>\n");
}

}  // namespace lumora::materials::statistics
