// Paging of the official-document administration lists (work stages,
// process templates): which page a request shows, counted in the database,
// and the footer with the paged list's hidden fields, the navigation
// pictures and the list's add button.
#pragma once

#include <string_view>

#include "runtime/page.h"

namespace lumora::documents {

struct ListPage {
  long long rowsPerPage = 9;
  long long total = 0;      // rows of the whole list
  long long pageCount = 0;  // 0 when there is no row
  long long current = 1;    // from 1
  long long offset() const { return (current - 1) * rowsPerPage; }
};

// Rows per page below 1 (or not a number) are read as 1. A `start` that is
// missing, empty, not a number or below 1 shows page 1; one beyond the last
// page shows the last page.
ListPage listPage(const Value& start, const Value& maxRowPerPage, long long total);

// Writes the footer table: the hidden fields start, currentPg, lastPg,
// prevPg, nextPg, totalRecord (the page count), sortColumn, sortDirection,
// foundRec, btnAction and action, then the navigation, "第 n / m 页" or
// "没有记录", the page-number box and `addButton` (ready markup).
void writeListFooter(runtime::PageContext& ctx, const ListPage& page, std::string_view addButton);

// The filler rows that bring a list table up to `rows` body rows: each
// holds `cells` centred cells of two non-breaking spaces.
void writeBlankRows(runtime::PageContext& ctx, long long rows, int cells);

}  // namespace lumora::documents
