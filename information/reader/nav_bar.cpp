// The navigation bar of the reader lists.
#include "information/reader/nav_bar.h"

#include "runtime/text/html.h"

namespace lumora::information::reader {
namespace {

// Assembles the bar as one string and sends it with a single write. query() joins the list's
// parameters into name=value pairs with "&" between them, so classid 3 and SubClassID 12 give
// "classid=3&SubClassID=12". showpage places that text in the form's action and behind the page
// number of each link, so following a link and choosing from the jump list keep the same
// conditions. The bar variant changes the wording and the markup around the form, not the
// addresses.
std::string query(const NavBar& bar) {
  std::string q;
  for (const auto& [name, value] : bar.params)
    q += (q.empty() ? "" : "&") + std::string(name) + "=" + url::param(value);
  return q;
}

}  // namespace

void showpage(runtime::PageContext& ctx, const runtime::search::Paging& paging, const NavBar& bar) {
  runtime::guard(ctx, "showpage", [&] {
    const bool search = bar.variant == BarVariant::Search;
    const long long page = paging.page, pages = paging.pages;
    const std::string params = query(bar);
    // The address is attribute-encoded as a whole, after the values were URL-encoded in query().
    // The link text goes in as it is, so it must be ready markup.
    const auto link = [&](long long p, std::string_view text) {
      return "<a href=\"" + html::attr(std::string(bar.page) + "?page=" + std::to_string(p) + "&" + params) + "\">" +
             std::string(text) + "</a>";
    };
    // The action names no page number, because the select named "page" posts it.
    std::string o = "<form method=\"POST\" action=\"" + html::attr(std::string(bar.page) + "?" + params) + "\">\n";
    o += search ? "<p align=\"center\"><font color=\"red\">" + bar.label + "</font>"
                : "<font color=\"red\">" + bar.label + "</font>";
    const std::string total = std::to_string(paging.total);
    // On the first page both words are plain text. On page 2 both links lead to page 1.
    if (page < 2) {
      o += search ? total + "个&nbsp;首页 上一页&nbsp;" : "共" + total + "篇&nbsp;首页 上一页&nbsp;";
    } else {
      o += total + "个&nbsp;" + link(1, "首页") + "&nbsp;" + link(page - 1, "上一页") + "&nbsp;";
    }
    // An empty list counts here too: page 1 of 0 pages gives -1, so no link leads past the end.
    if (pages - page < 1) o += "下一页 尾页";
    else o += link(page + 1, "下一页") + " " + link(pages, "尾页");
    o += "&nbsp;页次：<b><font color=\"red\">" + std::to_string(page) + "</font>/" + std::to_string(pages) + "</b>页 ";
    o += "&nbsp;<b>" + std::to_string(paging.rowsPerPage) + "</b>" + (search ? "个资讯/页 " : "篇资讯/页 ");
    o += search ? "转到：" : "转：";
    o += "<select name=\"page\" size=\"1\" onchange=\"this.form.submit()\">";
    for (long long p = 1; p <= pages; ++p)
      o += "<option value=\"" + std::to_string(p) + "\"" + (p == page ? " selected" : "") + ">第" + std::to_string(p) +
           "页</option>";
    o += "</select>";
    if (search) o += "</p>";
    o += "\n</form>\n";
    if (search) o += "<div align=\"center\">\n";
    ctx.response.write(o);
  });
}

}  // namespace lumora::information::reader
