// Paging of the official-document administration lists (work stages,
// process templates): which page a request shows, counted in the database,
// and the footer with the paged list's hidden fields, the navigation
// pictures and the list's add button.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/output/search_bar.h"

namespace lumora::documents {

// The page on show: runtime::search::Paging (a `start` that is missing, not
// a number or below 1 shows page 1, one past the end the last page).
using ListPage = runtime::search::Paging;

// The head the administration lists and the chart share (character set,
// the two style sheets, type.js and PQQUELLIN.js), up to </head>.
inline constexpr std::string_view kListHead =
    "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
    "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n</head>\n";

// The body and the paging form `info` of a list, which posts to the list itself.
inline constexpr std::string_view kListBody =
    "<body leftmargin=\"0\" topmargin=\"0\">\n<form name=\"info\" id=\"info\" method=\"POST\" action=\"\">\n";

// Writes the footer table (these lists have no search): the hidden fields start, currentPg, lastPg,
// prevPg, nextPg, totalRecord (the page count), sortColumn, sortDirection,
// foundRec, btnAction and action, then the navigation, "第 n / m 页" or
// "没有记录", the page-number box and `addButton` (ready markup).
void writeListFooter(runtime::PageContext& ctx, const ListPage& page, std::string_view addButton);

}  // namespace lumora::documents
