// The finance lists, paged in the database over the unchecked-line index.
#include "materials/rooms/bill_queue.h"

#include "materials/page_links.h"
#include "runtime/access/rights.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::materials::rooms {
namespace {

// Writes a complete finance list from a BillQueue: rights check, head, title bar, table and page
// links. The count and the page query share kBills, so they agree on what an entry is: three
// unchecked lines with the same number, kind and date make one row. The caller's functions supply
// the number and action cells, and their text goes out as it is, so they must return escaped
// markup.
constexpr long long kPerPage = 16;

// One entry per bill: its number, kind and date among the unchecked lines.
constexpr std::string_view kBills =
    " FROM CS_MaterialVar WHERE FinanceMan = '' AND OutOrIn IN ('0', '1', '3')"
    " GROUP BY OrderCode, OutOrIn, CSDateKey";

}  // namespace

// Both functions of q must be set, for calling an empty std::function throws. The texts are views
// and must outlive the call.
void writeBillQueue(runtime::PageContext& ctx, const BillQueue& q) {
  if (!runtime::haspower(ctx, q.right)) runtime::endPage();
  auto& out = ctx.response;
  out.setExpires(-1);
  out.write("<html>\n<head>\n<title>" + std::string(q.title) +
            "</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n</head>\n"
            "<body bgcolor=\"#ffffff\" text=\"#000000\" alink=\"#003399\" leftmargin=\"0\" topmargin=\"0\""
            " marginwidth=\"0\" marginheight=\"0\">\n");
  if (q.centred) out.write("<center>\n");
  out.write("<table class=\"ISSUETBL\" width=\"100%\" bordercolor=\"#a9a9a9\" style=\"font-family:宋体;font-size:9pt;"
            "color:#000099\"><tr><td bgcolor=\"#336699\"><font color=\"#ffffff\"><img src=\"../images/arrow1.gif\""
            " align=\"absmiddle\"> " + std::string(q.caption) + "</font></td></tr></table>\n");
  // The space before the attributes is written only when there are some, so an empty value still
  // gives a well-formed tag.
  out.write("<table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\">\n<tr" +
            (q.headerAttributes.empty() ? std::string() : " " + std::string(q.headerAttributes)) +
            " bgcolor=\"#f2f8ff\" height=\"23\">");
  // Three fixed headings and the caller's own; the rows below write four cells in the same order.
  for (const std::string_view h : {std::string_view("单据编号"), std::string_view("类型"), std::string_view("时间"),
                                   q.actionHeading})
    out.write("<td align=\"center\" nowrap><font color=\"#ff6000\"><b>" + std::string(h) + "</b></font></td>");
  out.write("</tr>\n");
  auto& db = ctx.db();
  // The grouping sits in a subquery so that the groups are counted; COUNT(*) beside the GROUP BY
  // would give one count of lines per bill.
  const long long total = db.scalar("SELECT COUNT(*) FROM (SELECT OrderCode" + std::string(kBills) + ") t").toInt64();
  const runtime::search::Paging paging = runtime::search::Paging::of(ctx.request["PageNo"], total, kPerPage);
  // With no bills the page query is skipped and the heading row stands alone. Sorting by length
  // first puts "9" before "10", which plain text order would reverse.
  if (total > 0) {
    // Newest first; one date's bills by kind and then by number as a number.
    for (const db::Row& row : db.query("SELECT OrderCode, OutOrIn, CSDateKey" + std::string(kBills) +
                                           " ORDER BY CSDateKey DESC, OutOrIn, LENGTH(OrderCode), OrderCode"
                                           " LIMIT ? OFFSET ?",
                                       {paging.rowsPerPage, paging.offset()})) {
      // The dereference relies on kindOfCode knowing "0", "1" and "3", the codes kBills lets
      // through; a code added there must be known to it too.
      const BillKind kind = *kindOfCode(row["OutOrIn"].toText());
      const std::string number = row["OrderCode"].toText();
      out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
                " onmouseout=\"this.bgColor='#ffffff'\"><td align=\"center\" nowrap>&nbsp;" + q.number(kind, number) +
                "&nbsp;</td><td align=\"center\" nowrap>&nbsp;" + std::string(kind.listName) +
                "&nbsp;</td><td align=\"center\" nowrap>&nbsp;" + html::text(row["CSDateKey"]) +
                "&nbsp;</td><td align=\"center\">&nbsp;&nbsp;" + q.action(kind, number) + "</td></tr>\n");
    }
  }
  out.write("</table>\n");
  // The page number is the one parameter carried on: page 2 of the check queue is
  // FinanceMaterialCheck.asp?PageNo=2.
  out.write(pageLinks(paging, [&](long long page) { return std::string(q.address) + "?PageNo=" + std::to_string(page); }));
  if (q.centred) out.write("</center>\n");
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::materials::rooms
