// The material flow: every checked stock-in and stock-out line of a period
// with its room, classes and material, in entry order; the total is the
// issues less the receipts.
#include "materials/ledgers/pages.h"

#include "materials/bill_kinds.h"
#include "materials/decimal.h"
#include "materials/ledgers/ledger_lines.h"
#include "materials/report_kit.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::ledgers {
namespace {

// Runs one query through flowLines with an empty filter and turns each line into a table row,
// keeping a signed total for the last row. Nothing is grouped: rows go out in the order the query
// gives them. The empty filter matters, since it leaves transfers out and the loop knows only two
// cases.
std::string cell(const std::string& content) { return "<td nowrap align=\"left\">&nbsp;" + content + "&nbsp;</td>"; }

}  // namespace

void PQMatmaterialacco2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN08")) runtime::endPage();
  const Period period = requestPeriod(ctx.request);
  auto& out = ctx.response;
  out.write(tableReportHead("物 资 流 水 帐 统 计 表", period.text) + "<tr class=\"TRHeader\" align=\"center\">");
  for (const char* h : {"日期", "单号", "库房", "大类", "小类", "名称", "数量", "单价（元）", "金额（元）"})
    out.write(std::string("<td nowrap align=\"left\"><b>&nbsp;") + h + "</b></td>");
  out.write("</tr>\n");
  Decimal total;
  for (const FlowLine& l : flowLines(ctx.db(), {}, period.start, period.end)) {
    const Decimal price = requiredNumber(l.price), amount = requiredNumber(l.total);
    // With no transfers admitted, a line that is not an issue is a receipt. The flag picks both
    // the sign and the bill link: an issue of 100 and a receipt of 30 total 70.
    const bool issue = l.kind == kStockOut.code;
    total += issue ? amount : -amount;
    out.write("<tr class=\"TRText\">" + cell(shortDate(l.dateKey)) + "<td nowrap align=\"left\">" +
              billDisplayLink(issue ? kStockOut : kStockIn, l.orderCode.toText(), "&nbsp;") + "</td>" +
              cell(html::text(l.room)) + cell(html::text(l.firstClass)) + cell(html::text(l.secondClass)) +
              cell(html::text(l.material)) + cell(html::text(plainText(l.number))) + cell(price.amount()) +
              cell(amount.amount()) + "</tr>\n");
  }
  std::string totals = "<tr class=\"TRText\">" + cell("总计");
  // The label, seven dashes and the amount match the nine headings.
  for (int i = 0; i < 7; ++i) totals += cell("-");
  out.write(totals + cell(total.amount()) + "</tr>\n</table>\n<br>" + printLink() + "</body>\n</html>\n");
}

}  // namespace lumora::materials::ledgers
