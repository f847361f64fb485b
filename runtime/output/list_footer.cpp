// The footer and filler rows of the administration lists.
#include "runtime/output/list_footer.h"

#include <string>

namespace lumora::runtime::output {
namespace {

std::string hidden(std::string_view name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + value + "\">\n";
}

std::string navigation(const std::string& a) {
  return "<a href=\"#\" onclick=\"return gotoFirst(info)\"><img src=\"" + a +
         "images/first.gif\" border=\"0\" alt=\"到第一页\"></a>\n"
         "<a href=\"#\" onclick=\"return gotoPrev(info)\"><img src=\"" + a +
         "images/prev.gif\" border=\"0\" title=\"到上页\"></a>\n";
}

std::string navigationEnd(const std::string& a) {
  return "<a href=\"#\" onclick=\"return gotoNext(info)\"><img src=\"" + a +
         "images/next.gif\" border=\"0\" title=\"到下页\"></a>\n"
         "<a href=\"#\" onclick=\"return gotoLast(info)\"><img src=\"" + a +
         "images/last.gif\" border=\"0\" title=\"到最后页\"></a>\n"
         "&nbsp;&nbsp;<input type=\"text\" name=\"txtGoto\" size=\"3\" class=\"shorttextgoto\">\n"
         "<a href=\"#\" onclick=\"return validateGoto(info);\"><img src=\"" + a +
         "images/b_goto.gif\" width=\"55\" height=\"20\" border=\"0\" "
         "alt=\"输入要跳到的页码,然后点击“跳转”\"></a>\n";
}

// The footer with the page fields as given: `current` empty for a list
// that showed no result.
void writeFooter(PageContext& ctx, const std::string& current, long long pages, const std::string& prev,
                 const std::string& next, std::string_view addButton, const std::string& a) {
  auto& out = ctx.response;
  const std::string pagesText = std::to_string(pages);
  out.write("<table width=\"100%\" height=\"20\" border=\"0\" cellspacing=\"0\">\n<tr>\n");
  out.write("<td class=\"FLDHDR\" height=\"20\" nowrap valign=\"middle\"><br>&nbsp;\n");
  out.write(hidden("start", current));
  out.write(hidden("currentPg", current));
  out.write(hidden("lastPg", pagesText));
  out.write(hidden("prevPg", prev));
  out.write(hidden("nextPg", next));
  out.write(hidden("totalRecord", pagesText));
  out.write(hidden("sortColumn", ""));
  out.write(hidden("sortDirection", ""));
  out.write("<input type=\"hidden\" name=\"foundRec\">\n<input type=\"hidden\" name=\"btnAction\">\n");
  out.write(hidden("action", "search"));
  out.write("</td>\n<td class=\"FLDHDR\" height=\"20\" nowrap valign=\"middle\"><p align=\"center\"><br>\n");
  out.write(navigation(a));
  out.write("<font color=\"#000000\"><b>" +
            (pages > 0 ? "第 " + current + " / " + pagesText + " 页" : std::string("没有记录")) +
            "</b></font>\n");
  out.write(navigationEnd(a));
  out.write(std::string(addButton) + "\n");
  out.write("</p></td>\n</tr>\n</table>\n");
}

}  // namespace

void writeListFooter(PageContext& ctx, const search::Paging& page, std::string_view addButton,
                     std::string_view assets) {
  writeFooter(ctx, std::to_string(page.page), page.pages, std::to_string(page.page - 1),
              std::to_string(page.page + 1), addButton, std::string(assets));
}

void writeBareListFooter(PageContext& ctx, std::string_view addButton, std::string_view assets) {
  writeFooter(ctx, "", 0, "-1", "1", addButton, std::string(assets));
}

std::string fillerRowsToPage(long long written, long long perPage, std::string_view row) {
  std::string out;
  for (long long i = written; i < perPage; ++i) out += row;
  return out;
}

std::string fillerRowsToPage(long long written, long long perPage, std::string_view rowStart, int cells) {
  return fillerRowsToPage(written, perPage, std::string(rowStart) + blankCells(cells) + "</tr>\n");
}

std::string blankCells(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "<td align=\"center\">&nbsp;&nbsp;</td>";
  return out;
}

void writeBlankRows(PageContext& ctx, long long written, long long perPage, int cells) {
  ctx.response.write(fillerRowsToPage(written, perPage, kListRowOpen.substr(0, kListRowOpen.size() - 1), cells));
}

void writeAdminList(PageContext& ctx, const AdminList& list, const search::ListQuery& query,
                    const std::function<void(const db::Row&)>& row) {
  auto& out = ctx.response;
  out.write(list.head);
  const search::Result result =
      search::run(ctx.db(), query, {}, ctx.request["start"], search::rowsPerPage(ctx));
  out.write(list.tableHead);
  long long written = 0;
  for (const db::Row& r : result.rows) {
    out.write(kListRowOpen);
    row(r);
    ++written;
  }
  writeBlankRows(ctx, written, result.paging.rowsPerPage, list.cells);
  out.write("</table>\n</div>\n");
  writeListFooter(ctx, result.paging, list.addButton, list.assets);
  out.write(list.tail);
}

}  // namespace lumora::runtime::output
