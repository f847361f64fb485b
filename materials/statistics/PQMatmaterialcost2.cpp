// The in and out statistics: the checked stock-out (or stock-in) lines of a
// period per material in code order, each material closed by "小计", each
// run of one second class by "合计", and "总计" at the end. The stock-out
// table adds the cost and the gross profit, worked out exactly.
#include "materials/statistics/pages.h"

#include <optional>

#include "materials/bill_kinds.h"
#include "materials/decimal.h"
#include "materials/report_kit.h"
#include "materials/statistics/statistics_lines.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::statistics {
namespace {

// Writes the in or out statistics as one table in a single pass over lines sorted by material
// code. I_init picks the kind and the period from the request, loads the lines and prints each
// listed one while adding it to the sums. Three levels of sums run side by side: the material's is
// new for each code, the group's is cleared after each class row, and the grand one lasts to the
// end. The sorting is what lets a change of code close a level.
std::string cell(const std::string& content, std::string_view align = "left") {
  return "<td nowrap align=\"" + std::string(align) + "\">&nbsp;" + content + "&nbsp;</td>";
}

struct Sums {
  Decimal amount, cost;
};

// A sum row: its label cell, the dash cells up to the amount, the amount
// and, in the stock-out table, a dash, the cost and the gross profit.
std::string sumRow(const std::string& label, const std::string& quantityCells, const Sums& s, bool out) {
  // The cells must add up to the header's columns: label, seven quantity cells and amount make 9
  // for stock-in, and the dash, cost and profit make 12 for stock-out.
  std::string row = "<tr class=\"TRText\">" + cell(label, "center") + quantityCells + cell(s.amount.amount());
  if (out) row += cell("-") + cell(s.cost.amount()) + cell((s.amount - s.cost).amount());
  return row + "</tr>\n";
}

std::string dashes(int n, std::string_view align = "left") {
  std::string s;
  for (int i = 0; i < n; ++i) s += cell("-", align);
  return s;
}

}  // namespace

void PQMatmaterialcost2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN07")) runtime::endPage();
  // Any value other than "out", a missing one included, gives the stock-in table.
  const bool out = ctx.request["StockType"].toText() == "out";
  const BillKind& kind = out ? kStockOut : kStockIn;
  const std::string title = out ? "物 资 出 库 情 况 统 计 表" : "物 资 入 库 统 计 表";
  const Period period = requestPeriod(ctx.request);
  auto& w = ctx.response;
  w.write(tableReportHead(title, period.text) + "<tr class=\"TRHeader\" align=\"center\">");
  std::vector<std::string_view> headers{"单号", "库房", "日期", "大类", "小类", "名称", "数量"};
  if (out)
    headers.insert(headers.end(), {"出库单价（元）", "出库金额（元）", "成本单价（元）", "成本金额（元）", "毛利（元）"});
  else
    headers.insert(headers.end(), {"单价（元）", "金额（元）"});
  for (std::size_t i = 0; i < headers.size(); ++i)
    w.write(std::string("<td nowrap align=\"") + (i == 0 ? "center" : "left") + "\"><b>&nbsp;" +
            std::string(headers[i]) + "</b></td>");
  w.write("</tr>\n");

  const std::vector<StatisticsLine> lines = statisticsLines(ctx.db(), kind.code, period.start, period.end);
  Sums grand, group;
  // Each pass handles one material. The inner loop moves `i` on, and since the first line matches
  // its own code, every pass uses up at least one line.
  for (std::size_t i = 0; i < lines.size();) {
    const std::string code = lines[i].code;
    Sums material;
    Decimal quantity;
    bool any = false;
    for (; i < lines.size() && lines[i].code == code; ++i) {
      const StatisticsLine& l = lines[i];
      // An unlisted line prints nothing and adds to no sum, yet its code still takes part in the
      // class grouping below.
      if (!l.listed) continue;
      any = true;
      const Decimal total = requiredNumber(l.total), number = requiredNumber(l.number);
      material.amount += total;
      quantity += number;
      grand.amount += total;
      std::string row = "<tr class=\"TRText\"><td nowrap align=\"center\">" +
                        billDisplayLink(kind, l.orderCode.toText(), "&nbsp;") + "</td>" + cell(html::text(l.room)) +
                        cell(shortDate(l.dateKey)) + cell(html::text(l.firstClass)) +
                        cell(html::text(l.secondClass)) + cell(html::text(l.material)) +
                        cell(html::text(plainText(l.number))) + cell(html::text(plainText(l.price))) +
                        cell(total.amount());
      if (out) {
        // Without a readable cost price the line shows three dashes and adds nothing to the cost
        // sums, though its amount has already been added. With a cost price of 2.5, a number of 40
        // and a total of 130, the cost is 100 and the profit 30.
        const std::optional<Decimal> costPrice = Decimal::read(l.costPrice);
        if (costPrice) {
          const Decimal cost = *costPrice * number;
          material.cost += cost;
          grand.cost += cost;
          row += cell(costPrice->amount()) + cell(cost.amount()) + cell((total - cost).amount());
        } else {
          row += cell("-") + cell("-") + cell("-");
        }
      }
      w.write(row + "</tr>\n");
    }
    // A material with no listed line gets no subtotal.
    if (any) w.write(sumRow("小计", dashes(5) + cell(quantity.plain()) + cell("-"), material, out));
    group.amount += material.amount;
    group.cost += material.cost;
    const bool last = i == lines.size();
    // The first four characters of the code mark the class: 01020003 and 01020007 stay together,
    // and 01030001 after them closes the group. `last` is tested first, because lines[i] does not
    // exist once the lines have run out.
    if (last || lines[i].code.substr(0, 4) != code.substr(0, 4)) {
      w.write(sumRow("<b><font color=\"green\">合计</font></b>", dashes(7, last ? "center" : "left"), group, out));
      group = {};
    }
  }
  // With no lines at all the loop is skipped and this is the only row under the header.
  w.write(sumRow("<b><font color=\"red\">总计</font></b>", dashes(7), grand, out));
  w.write("</table>\n<br>" + printLink() + "</body>\n</html>\n");
}

}  // namespace lumora::materials::statistics
