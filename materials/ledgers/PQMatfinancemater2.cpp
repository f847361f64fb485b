// The stock-goods ledger: the material's header, the opening row worked
// out from the first line, each checked stock-in and stock-out line with
// the balance the finance check stamped on it, and the totals. Amounts are
// exact: the opening row keeps its decimals.
#include "materials/ledgers/pages.h"

#include <optional>

#include "materials/bill_kinds.h"
#include "materials/decimal.h"
#include "materials/ledgers/ledger_lines.h"
#include "materials/report_kit.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::ledgers {
namespace {

// Prints one material's ledger in a single pass over ledgerLines, writing each row as soon as it
// is worked out. The pass carries state from row to row: the opening balance taken from the first
// line, the price of the previous balance, which prices the next issue, and four running sums for
// the closing row. The lines must come in check order, since an issue is priced from the balance
// just before it. Optional decimals keep a missing stored value apart from zero until orZero or
// amountOf merges the two.
std::string cell(const std::string& content) {
  return "<td align=\"center\" nowrap>&nbsp;&nbsp;" + content + "&nbsp;&nbsp;</td>";
}
std::string bareCell(const std::string& content) { return "<td align=\"center\" nowrap>" + content + "</td>"; }

// A missing amount prints as zero here, while plainOf leaves its cell empty.
std::string amountOf(const std::optional<Decimal>& d) { return d.value_or(Decimal()).amount(); }
std::string plainOf(const std::optional<Decimal>& d) { return d ? d->plain() : std::string(); }

// An empty working value counts as 0.
Decimal orZero(const std::optional<Decimal>& d) { return d.value_or(Decimal()); }

}  // namespace

void PQMatfinancemater2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN09")) runtime::endPage();
  const Period period = requestPeriod(ctx.request);
  const std::string code = ctx.request["CS_Number1"].toText();
  auto& db = ctx.db();
  const db::Recordset material = db.query("SELECT * FROM CS_Material WHERE CS_Number = ?", {code});
  // The header reads the material's fields, so an unknown code has to end the page here, before
  // any markup is written.
  if (material.eof()) runtime::endPage();
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>物资台帐</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n</head>\n" +
            printScript({"C", "TrFooter", "TrLeftBar", "TrHeader"}) + "<body>\n");
  out.write("<table width=\"520\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n<tr><td><br>最高存量：" +
            html::text(plainText(material["MaxNumber"])) + "<br><br>最低存量：" +
            html::text(plainText(material["MiniNumber"])) +
            "</td><td><div align=\"center\"><b><u><font size=\"3\">库 存 商 品 台 帐</font></u></b></div></td>"
            "<td></td></tr>\n<tr><td>编号：" + html::text(code) + "&nbsp;&nbsp;规格：" +
            html::text(material["CSStandard"]) + "</td><td></td><td>单位：" + html::text(material["Unit"]) +
            "&nbsp;&nbsp;品名：" + html::text(material["CSName"]) + "</td></tr>\n</table>\n");
  out.write("<table width=\"98%\" align=\"center\" border=\"1\" bordercolor=\"#000000\" cellpadding=\"3\""
            " cellspacing=\"0\" class=\"ISSUETBL\">\n<tr class=\"TRHeader\" align=\"center\">"
            "<td rowspan=\"2\" align=\"center\"><b>时间</b></td><td rowspan=\"2\" align=\"center\"><b>单据号</b></td>"
            "<td rowspan=\"2\" align=\"center\"><b>库房</b></td><td colspan=\"3\" align=\"center\"><b>收 入</b></td>"
            "<td colspan=\"3\" align=\"center\"><b>支 出</b></td><td colspan=\"3\" align=\"center\"><b>结 存</b></td>"
            "</tr>\n<tr class=\"TRHeader\" align=\"center\">");
  for (int i = 0; i < 3; ++i)
    out.write("<td align=\"center\"><b>数量</b></td><td align=\"center\"><b>单价</b></td>"
              "<td align=\"center\"><b>金额</b></td>");
  out.write("</tr>\n");

  // This pair stays empty when the period has no lines, or when the first line is a receipt
  // without its quantity or balance. The closing row then counts it as zero.
  std::optional<Decimal> openingNumber, openingMoney;
  Decimal openingPrice, precedingPrice;
  Decimal receiptNumber, receiptMoney, issueNumber, issueMoney;
  bool first = true;
  for (const LedgerLine& l : ledgerLines(db, code, period.start, period.end)) {
    // Any kind other than stock-in falls to the issue side in everything below: opening row, sums,
    // bill link and columns.
    const bool receipt = l.kind == kStockIn.code;
    const std::optional<Decimal> number = Decimal::read(l.number), total = Decimal::read(l.total);
    const std::optional<Decimal> spareNumber = Decimal::read(l.spareNumber), spareMoney = Decimal::read(l.spareMoney);
    if (first) {
      // The balance before the first line: its balance less what it added.
      if (!receipt) {
        // The stamped balance already has the issue taken off, so the issue is added back: a first
        // issue of 4 for 20 that leaves 6 worth 30 gives an opening of 10 worth 50.
        openingNumber = orZero(spareNumber) + orZero(number);
        openingMoney = orZero(spareMoney) + orZero(total);
      } else if (spareNumber && number) {
        // A receipt is taken out again: 5 for 30 that leave 15 worth 80 also open at 10 worth 50.
        openingNumber = *spareNumber - *number;
        openingMoney = orZero(spareMoney) - orZero(total);
      }
      const bool hasNumber = !orZero(openingNumber).isZero();
      // hasNumber proves that openingNumber holds a nonzero value, which both dereferences rely
      // on. 50 over 10 gives an opening price of 5; with no quantity the price stays zero and
      // prints as a dash.
      if (hasNumber) openingPrice = *orZero(openingMoney).dividedBy(*openingNumber);
      std::string row = "<tr>" + cell("期初");
      // Eight blanks cover the bill, the room and the six receipt and issue columns, so label,
      // blanks and balance fill the table's twelve columns.
      for (int i = 0; i < 8; ++i) row += cell("");
      out.write(row + cell(plainOf(openingNumber)) + cell(hasNumber ? openingPrice.amount() : "-") +
                cell(amountOf(openingMoney)) + "</tr>\n");
    }
    (receipt ? receiptNumber : issueNumber) += orZero(number);
    (receipt ? receiptMoney : issueMoney) += orZero(total);
    // Must be read before precedingPrice is replaced below, because an issue goes out at the price
    // of the balance it draws on. After a balance of 10 worth 50, an issue of 4 shows a price of 5
    // and an amount of 20.
    const Decimal issuePrice = first ? openingPrice : precedingPrice;
    first = false;
    std::string balancePrice = "0";
    // A missing or zero balance cannot be a divisor. Its price goes back to zero, so an issue
    // straight after it is priced at zero.
    if (orZero(spareNumber).isZero()) {
      precedingPrice = Decimal();
    } else {
      precedingPrice = *orZero(spareMoney).dividedBy(*spareNumber);
      balancePrice = precedingPrice.amount();
    }
    const BillKind& kind = receipt ? kStockIn : kStockOut;
    std::string row = "<tr>" + cell(shortDate(l.dateKey)) + cell(billDisplayLink(kind, l.orderCode.toText())) +
                      cell(l.room ? html::text(*l.room) : "-");
    // A receipt shows its stored price and total, an issue the price worked out above times its
    // quantity. The other side gets three blanks to keep the columns aligned.
    if (receipt)
      row += cell(plainOf(number)) + cell(html::text(plainText(l.price))) + cell(plainOf(total)) + cell("") +
             cell("") + cell("");
    else
      row += cell("") + cell("") + cell("") + cell(plainOf(number)) + cell(issuePrice.amount()) +
             cell((orZero(number) * issuePrice).amount());
    out.write(row + cell(plainOf(spareNumber)) + cell(balancePrice) + cell(plainOf(spareMoney)) + "</tr>\n");
  }
  // The closing balance is the opening plus receipts less issues, not the last line's stamped
  // balance: 10 + 5 - 4 gives 11.
  out.write("<tr>" + cell("合计") + cell("") + cell("") + bareCell(receiptNumber.plain()) + cell("") +
            bareCell(receiptMoney.amount()) + bareCell(issueNumber.plain()) + cell("") +
            bareCell(issueMoney.amount()) + cell((orZero(openingNumber) + receiptNumber - issueNumber).plain()) +
            cell("") + cell((orZero(openingMoney) + receiptMoney - issueMoney).amount()) + "</tr>\n");
  out.write("</table>\n<div align=\"right\"><br>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;" + html::text(period.text) +
            "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</div>\n<br>" + printLink() + "</body>\n</html>\n");
}

}  // namespace lumora::materials::ledgers
