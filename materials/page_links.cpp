// The four page links.
#include "materials/page_links.h"

#include "runtime/text/html.h"

namespace lumora::materials {

// Builds the pager as one table row whose four words become links or stay plain text. On page 1 of
// 3 the first two stay plain and the others lead to pages 2 and 3; address is called only for a
// word that becomes a link.
std::string pageLinks(const runtime::search::Paging& p, const std::function<std::string(long long)>& address,
                      std::string_view cellAttributes) {
  if (p.pages <= 1) return {};
  auto link = [&](std::string_view text, long long page, bool active) {
    return active ? "<a href=\"" + html::attr(address(page)) + "\">" + std::string(text) + "</a>" : std::string(text);
  };
  const bool first = p.page <= 1, last = p.page >= p.pages;
  return "<table width=\"100%\"><tr><td align=\"center\"" +
         (cellAttributes.empty() ? std::string() : " " + std::string(cellAttributes)) + ">" +
         link("首页", 1, !first) + "&nbsp;&nbsp;" + link("前页", p.page - 1, !first) + "&nbsp;&nbsp;" +
         link("后页", p.page + 1, !last) + "&nbsp;&nbsp;" + link("尾页", p.pages, !last) + "</td></tr></table>\n";
}

}  // namespace lumora::materials
