// The store-room flow: the checked stock-in, stock-out and transfer lines
// of a period, of one room or all and of one material or all, in entry
// order; a transfer is marked by the side the chosen room stands on. The
// total is the issues less the receipts.
#include "materials/ledgers/pages.h"

#include <algorithm>
#include <optional>

#include "materials/bill_kinds.h"
#include "materials/decimal.h"
#include "materials/ledgers/ledger_lines.h"
#include "materials/report_kit.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::materials::ledgers {
namespace {

// Looks up the room and the material for the header, then puts the same choices into a FlowFilter
// for flowLines and turns each returned line into one table row. An absent room means all rooms
// and an absent material all materials, in the header and in the filter alike. Issues and receipts
// feed one signed total, while transfers are listed without touching it. The markup is written as
// the work goes on, so a failed lookup shows up after the page head has gone to the response.
constexpr std::string_view kFourSpaces = "&nbsp;&nbsp;&nbsp;&nbsp;";

std::string cell(const std::string& content) { return "<td nowrap align=\"left\">&nbsp;" + content + "&nbsp;</td>"; }

// Which side of a transfer the chosen room stands on; "" for all rooms.
std::string sideMark(const FlowLine& l, const std::optional<long long>& room) {
  if (!room) return "";
  // Keys are compared as text. With room 5 chosen, a transfer from 5 to 8 gives (c), one from 8 to
  // 5 gives (r), and one from 5 to 5 gives (rc).
  const std::string key = std::to_string(*room);
  const bool sends = l.storeRoom.toText() == key, receives = l.destRoom.toText() == key;
  return sends && receives ? "(rc)" : sends ? "(c)" : receives ? "(r)" : "";
}

}  // namespace

void PQMatkufangtj::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN06")) runtime::endPage();
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>库房流水帐统计</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../pqquellin.js\"></script>\n" +
            printScript({"C", "TrFooter", "TrLeftBar", "TrHeader"}) +
            "</head>\n<body bgcolor=\"#ffffff\" text=\"#000000\" alink=\"#003399\" leftmargin=\"0\" topmargin=\"0\""
            " marginwidth=\"0\" marginheight=\"0\">\n");
  const Period period = requestPeriod(ctx.request);
  auto& db = ctx.db();
  // Only the exact word "all" selects every room; other text has to read as a whole-number key and
  // name an existing room.
  const bool allRooms = ctx.request["room"].toText() == "all";
  std::optional<long long> room;
  std::optional<db::Recordset> roomRow;
  if (!allRooms) {
    // Text that is no valid key leaves room empty, which the filter would take as all rooms. The
    // check before the room name is written stops the page before that can happen.
    room = whole::read(ctx.request["room"].toText(), whole::kKey);
    if (room) roomRow = db.query("SELECT StoreRoom FROM CS_MaterialRoom WHERE CSID = ?", {*room});
  }
  const std::string code = ctx.request["cs_number1"].toText();
  std::optional<db::Recordset> material;
  // An empty code leaves material unset, which drops both the facts in the header and the filter's
  // material condition. A code that is given but not found ends the page.
  if (!code.empty()) {
    material = db.query("SELECT CSStandard, Unit, CSName, MaxNumber, MiniNumber FROM CS_Material WHERE CS_Number = ?",
                        {code});
    if (material->eof()) runtime::endPage();
  }
  out.write("<center>\n<table width=\"98%\" height=\"70\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n"
            "<tr><td colspan=\"5\" align=\"center\"><br><br><b><font size=\"3\">库房流水帐统计</font></b></td></tr>\n"
            "<tr><td colspan=\"4\" height=\"7\"><div align=\"left\"><font color=\"red\">");
  // Covers a key that could not be read as well as a key without a room row, and so guards the
  // dereference of roomRow in the next write.
  if (!allRooms && (!roomRow || roomRow->eof()))
    throw VbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
  out.write((allRooms ? std::string("全部库房") : " " + html::text((*roomRow)["StoreRoom"])) +
            "</font></div></td><td width=\"43%\" height=\"7\"><div align=\"right\">" + html::text(period.text) +
            "</div></td></tr>\n<tr><td colspan=\"3\" height=\"8\" align=\"left\"><font size=\"2\">");
  std::string facts, bounds;
  if (material) {
    const db::Recordset& m = *material;
    facts = "编号：" + html::text(code) + " " + std::string(kFourSpaces) + "规格：" + html::text(m["CSStandard"]) +
            " " + std::string(kFourSpaces) + "单位：" + html::text(m["Unit"]) + " " + std::string(kFourSpaces) +
            "品名：" + html::text(m["CSName"]) + " " + std::string(kFourSpaces);
    bounds = "最高存量：" + html::text(plainText(m["MaxNumber"])) + " " + " " + std::string(kFourSpaces) +
             "最低存量：" + html::text(plainText(m["MiniNumber"])) + " ";
  } else {
    // Only spacing is left when no material is chosen, so the header row keeps its two cells.
    facts = " " + std::string(kFourSpaces) + " " + std::string(kFourSpaces) + " " + std::string(kFourSpaces) + " " +
            std::string(kFourSpaces);
    bounds = " " + std::string(kFourSpaces) + " ";
  }
  out.write(facts + "</font></td><td colspan=\"2\" height=\"8\" align=\"right\"><font size=\"2\">" + bounds +
            "</font></td></tr>\n</table>\n</center>\n");
  out.write("<table width=\"98%\" align=\"center\" border=\"1\" bordercolor=\"#000000\" cellpadding=\"3\""
            " cellspacing=\"0\" class=\"ISSUETBL\">\n<tr class=\"TRHeader\" align=\"center\">");
  // The bill number heading spans two columns, so eight headings cover nine columns. The data rows
  // and the total row repeat that span.
  for (const char* h : {"日期", "单号", "大类", "小类", "名称", "数量", "单价（元）", "金额（元）"})
    out.write(std::string("<td nowrap align=\"left\"") + (std::string_view(h) == "单号" ? " colspan=\"2\"" : "") +
              ">&nbsp;<b>" + h + "</b></td>");
  out.write("</tr>\n");

  FlowFilter filter;
  // FlowFilter leaves transfers out by default, so this page has to ask for them.
  filter.transfers = true;
  if (material) filter.material = code;
  filter.room = room;
  Decimal total;
  for (const FlowLine& l : flowLines(db, filter, period.start, period.end)) {
    const Decimal price = requiredNumber(l.price), amount = requiredNumber(l.total);
    // Transfers match neither test and leave the total alone: issues of 100 and 40, a receipt of
    // 30 and a transfer of 25 give 110.
    if (l.kind == kStockOut.code) total += amount;
    if (l.kind == kStockIn.code) total -= amount;
    // The dereference relies on kindOfCode knowing each code that flowLines can return, which its
    // query limits to 0, 1 and 3.
    const BillKind kind = *kindOfCode(l.kind);
    // Only a transfer gets a side mark; the other kinds pass an empty text.
    out.write("<tr class=\"TRText\">" + cell(shortDate(l.dateKey)) + "<td nowrap align=\"left\" colspan=\"2\">&nbsp;" +
              billDisplayLink(kind, l.orderCode.toText(), "&nbsp;", kind.code == kTransfer.code ? sideMark(l, room) : "") +
              "&nbsp;&nbsp;</td>" + cell(html::text(l.firstClass)) + cell(html::text(l.secondClass)) +
              cell(html::text(l.material)) + cell(html::text(plainText(l.number))) + cell(price.amount()) +
              cell(amount.amount()) + "</tr>\n");
  }
  std::string totals = "<tr class=\"TRText\"><td nowrap align=\"center\">&nbsp;总计&nbsp;</td>"
                       "<td nowrap align=\"center\" colspan=\"2\">&nbsp;-&nbsp;&nbsp;</td>";
  // The label, the two-column bill cell, five dashes and the amount make up the nine columns.
  for (int i = 0; i < 5; ++i) totals += "<td nowrap align=\"center\">&nbsp;-&nbsp;</td>";
  out.write(totals + "<td nowrap align=\"center\">&nbsp;" + total.amount() + "&nbsp;</td></tr>\n</table>\n<br>" +
            printLink() + "</body>\n</html>\n");
}

}  // namespace lumora::materials::ledgers
