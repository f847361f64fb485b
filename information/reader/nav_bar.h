// The navigation bar under a paged reader list (showpage): the subclass
// label, the count, the first, previous, next and last page links, the
// position, the rows per page and a jump list that posts the chosen page.
// Every address carries the list's own parameters, URL-encoded, so the next
// page lists the same result.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/frame/page.h"
#include "runtime/output/search_bar.h"

namespace lumora::information::reader {

enum class BarVariant { ClassList, Search };

struct NavBar {
  BarVariant variant;
  std::string_view page;  // "index.asp" or "ru_query.asp"
  std::string label;      // the subclass label, ready markup
  // The list's parameters after `page` (classid, SubClassID and, for the
  // search, action and keyword), as they travel.
  std::vector<std::pair<std::string_view, std::string>> params;
};

// Writes the bar for the page on show. The search variant ends by opening
// a centred division, which the results page closes after its search box.
void showpage(runtime::PageContext& ctx, const runtime::search::Paging& paging, const NavBar& bar);

}  // namespace lumora::information::reader
