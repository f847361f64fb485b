// The stock alert: the materials whose current stock lies outside their
// bounds, scanned in code order from the page's first material on until a
// page of rows is written, with the pager that posts the form `info` back.
#include "materials/statistics/pages.h"

#include "materials/statistics/statistics_lines.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::materials::statistics {
namespace {

// Lists the materials whose stock lies below their minimum or above their maximum. I_init runs the
// start-ups, checks the right and opens the form `info`. Without a search it writes only the
// pager, and with one it counts the materials, works out the page, has showcontent write the rows
// and then writes the pager inside the same form. The pager's hidden fields carry the page state,
// and I_init takes the page from `start` in the next request, so the pager must stay inside that
// form.
std::string hidden(std::string_view name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + value + "\">\n";
}

// The pager; `page` empty when the page showed no list.
void info(runtime::PageContext& ctx, const std::string& page, long long pages) {
  // The empty page must be caught first, because std::stoll throws on an empty string. It counts
  // as 0, which gives prevPg -1 and nextPg 1. Page "3" gives 2 and 4. Neither value is clamped to
  // the page range here.
  const long long current = page.empty() ? 0 : std::stoll(page);
  const std::string count = std::to_string(pages);
  auto& out = ctx.response;
  out.write("<table width=\"100%\" height=\"20\" border=\"0\" cellspacing=\"0\">\n<tr>\n"
            "<td class=\"FLDHDR\" height=\"20\" nowrap valign=\"middle\"><br>\n" +
            hidden("start", page) + hidden("currentPg", page) + hidden("lastPg", count) +
            hidden("prevPg", std::to_string(current - 1)) + hidden("nextPg", std::to_string(current + 1)) +
            hidden("totalRecord", count) + hidden("sortColumn", "") + hidden("sortDirection", "") +
            "<input type=\"hidden\" name=\"foundRec\">\n<input type=\"hidden\" name=\"btnAction\">\n"
            "<font face=\"Arial\" size=\"2\"><b>\n" + hidden("action", "search") +
            "</td>\n<td class=\"FLDHDR\" height=\"20\" nowrap valign=\"middle\"><br><p align=\"center\">\n"
            "<a href=\"\" onclick=\"return gotoFirst(info)\"><img src=\"../images/first.gif\" border=\"0\""
            " style=\"cursor:pointer\" alt=\"到第一页\"></a>\n"
            "<a href=\"contact/\" onclick=\"return gotoPrev(info)\"><img src=\"../images/prev.gif\" border=\"0\""
            " title=\"到上页\"></a>\n<font color=\"#000000\">" +
            (pages > 0 ? "第 " + page + " / " + count + " 页" : std::string("没有记录")) +
            "</font>\n<a href=\"contact/\" onclick=\"return gotoNext(info)\"><img src=\"../images/next.gif\""
            " border=\"0\" title=\"到下页\"></a>\n"
            "<a href=\"contact/\" onclick=\"return gotoLast(info)\"><img src=\"../images/last.gif\" border=\"0\""
            " title=\"到最后页\"></a>\n</b></font>&nbsp;&nbsp;<input type=\"text\" name=\"txtGoto\" size=\"3\""
            " class=\"shorttextgoto\">\n<a href=\"contact/\" onclick=\"return validateGoto(info);\">"
            "<img src=\"../images/b_goto.gif\" width=\"55\" height=\"20\" border=\"0\""
            " alt=\"输入要跳到的页码,然后点击“跳转”\"></a>\n</p></td>\n</tr>\n</table>\n");
}

// The content goes in as markup, so callers pass plain text through html::text first. The status
// cell relies on this, since it holds font tags.
std::string cell(const std::string& content, std::string_view align = "left") {
  return "<td nowrap align=\"" + std::string(align) + "\">&nbsp;" + content + "&nbsp;</td>";
}

// The list of one page: at most `rows` materials out of bounds.
void showcontent(runtime::PageContext& ctx, long long offset, long long rows) {
  auto& out = ctx.response;
  out.write("<table align=\"center\" width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\""
            " bordercolorlight=\"#C0C0C0\" cellspacing=\"0\">\n<tr height=\"23\" bgcolor=\"#f2f8ff\">"
            "<td align=\"center\" nowrap><font color=\"#ff6000\"><b>物资编号</b></font></td>");
  // These seven headings and the code heading before them make eight columns, the same number as
  // the cells of a row below and the 8 given to writeBlankRows. A new column has to change all
  // three.
  for (const char* h : {"名称", "规格", "型号", "当前库存量", "最高存量", "最低存量", "库存状况"})
    out.write(std::string("<td align=\"left\" nowrap>&nbsp;<font color=\"#ff6000\"><b>") + h + "</b></font></td>");
  out.write("</tr>\n");
  // Counts the rows really written, so that the blank rows after the loop can fill the table.
  long long written = 0;
  // The offset is a position among all materials, not among those out of bounds: offset 20 starts
  // at the 21st material by code and goes on until `rows` alerts are found or the materials run
  // out.
  for (const AlertMaterial& m : alertMaterials(ctx.db(), offset, rows)) {
    std::string status;
    // A material without a readable minimum gets no shortage note. With a minimum of 10 and a
    // stock of 7.5 the shortage is 2.5, while a stock of exactly 10 writes nothing.
    if (const std::optional<Decimal> mini = Decimal::read(m.miniNumber); mini && m.stock < *mini)
      status += "<font color=red>缺：" + (*mini - m.stock).plain() + "</font>";
    // Tested apart from the minimum, not as an else: where the minimum is set above the maximum, a
    // stock between the two gets both notes. A stock of 120 against a maximum of 100 is 20 over.
    if (const std::optional<Decimal> max = Decimal::read(m.maxNumber); max && m.stock > *max)
      status += "<font color=DarkGreen >超：" + (m.stock - *max).plain() + "</font>";
    out.write(std::string(runtime::kListRowOpen) + cell(html::text(m.code), "center") + cell(html::text(m.name)) +
              cell(html::text(m.standard)) + cell(html::text(m.model)) + cell(m.stock.plain()) +
              cell(html::text(plainText(m.maxNumber))) + cell(html::text(plainText(m.miniNumber))) + cell(status) +
              "</tr>\n");
    ++written;
  }
  runtime::writeBlankRows(ctx, written, rows, 8);
  out.write("</table>\n");
}

}  // namespace

// The start-ups come first, then the right, and only then the first output, so a user without
// CHKFIN11 gets none of the list's markup.
void PQMatmaterialaler::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  // No return follows endPage, so the code below counts on it not coming back.
  if (!runtime::haspower(ctx, "CHKFIN11")) runtime::endPage();
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<script language=\"javascript\" src=\"../pqquellin.js\"></script>\n</head>\n"
            "<body alink=\"#003399\" bgcolor=\"#ffffff\" text=\"#000000\" leftmargin=\"0\" topmargin=\"0\""
            " marginwidth=\"0\" marginheight=\"0\">\n<form name=\"info\" method=\"post\">\n"
            "<table width=\"100%\" class=\"ISSUETBL\" border=\"1\" bordercolor=\"#a9a9a9\" cellspacing=\"0\""
            " cellpadding=\"3\" style=\"font-size:9pt;font-family:宋体;color:#000099\"><tr><td colspan=\"9\""
            " bgcolor=\"#336699\"><font color=\"#ffffff\">&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;物资使用情况警示"
            "</font></td></tr></table>\n<table width=\"100%\" border=\"0\"><tr><td>\n");
  // The first visit has no result to show: the pager gets an empty page and 0 pages and says that
  // there are no records, and the database is not asked for any materials.
  if (!runtime::search::wantsResult(ctx.request)) {
    runtime::guard(ctx, "info", [&] { info(ctx, "", 0); });
  } else {
    auto& db = ctx.db();
    // Counts every material, within bounds or not, because the offset that showcontent passes on
    // is also a position among all of them. Counting only the alerts would put the pages and the
    // offsets on different scales.
    const long long count = db.scalar("SELECT COUNT(*) FROM CS_Material").toInt64();
    const runtime::search::Paging paging =
        runtime::search::Paging::of(ctx.request["start"], count, runtime::search::rowsPerPage(ctx));
    // This message is for an empty catalogue only. When materials exist but none is out of bounds,
    // showcontent still writes its headings, with no alert rows under them.
    if (count == 0) {
      out.write("<table align=\"center\" width=\"100%\" class=\"ISSUETBL\" border=\"1\" bordercolor=\"#d3d3d3\""
                " cellspacing=\"0\" cellpadding=\"3\" style=\"font-size:9pt;font-family:宋体;color:#000000\">"
                "<tr><td width=\"100%\"><p align=\"center\"><font color=\"#FF0000\"> 没有记录！</font></p></td></tr>"
                "</table>\n");
    } else {
      runtime::guard(ctx, "showcontent", [&] { showcontent(ctx, paging.offset(), paging.rowsPerPage); });
    }
    runtime::guard(ctx, "info", [&] { info(ctx, std::to_string(paging.page), paging.pages); });
  }
  out.write("</td></tr></table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::materials::statistics
