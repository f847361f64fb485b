// The footer of the administration lists that page without a search (work
// stages, process templates, process sets): the paged list's hidden
// fields, the navigation pictures, "第 n / m 页" or "没有记录", the page-number
// box and the list's own button; and the filler rows that bring a list
// table up to a full page.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"
#include "runtime/output/search_bar.h"

namespace lumora::runtime::output {

// Writes the footer table: the hidden fields start, currentPg, lastPg,
// prevPg, nextPg, totalRecord (the page count), sortColumn, sortDirection,
// foundRec, btnAction and action, then the navigation over the form `info`
// and `addButton` (ready markup). `assets` leads the pictures' paths ("../"
// for a page one folder below the root).
void writeListFooter(PageContext& ctx, const search::Paging& page, std::string_view addButton,
                     std::string_view assets = {});
// The footer of a list that showed no result in this request (its `action`
// asked for the footer alone): start and currentPg empty, prevPg -1,
// nextPg 1, no pages, "没有记录".
void writeBareListFooter(PageContext& ctx, std::string_view addButton, std::string_view assets = {});

// The filler rows that bring a page of `written` rows up to `perPage`:
// `row`, a whole row's markup, once for each row missing; none on a full
// page.
std::string fillerRowsToPage(long long written, long long perPage, std::string_view row);
// The same of rows that open with `rowStart` and hold `cells` blank cells.
std::string fillerRowsToPage(long long written, long long perPage, std::string_view rowStart, int cells);
// `count` centred cells of two non-breaking spaces, a filler row's cells.
std::string blankCells(int count);
// Writes the filler rows up to `perPage` of `cells` blank cells, with the
// lists' mouse colours.
void writeBlankRows(PageContext& ctx, long long written, long long perPage, int cells);

// The opening of a list row with the lists' mouse colours.
inline constexpr std::string_view kListRowOpen =
    "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
    " onmouseout=\"this.bgColor='#ffffff'\">\n";

// An administration list: one page of the query's rows in a table, filled
// up to the page size, with the footer under it.
struct AdminList {
  std::string_view head;       // the page up to the table: head, body and the form `info`
  std::string_view tableHead;  // the table's opening, its title and head rows
  int cells = 0;               // cells of a filler row
  std::string_view addButton;  // the footer's own button (ready markup)
  std::string_view assets;     // "../" for a page one folder below the root
  std::string_view tail;       // the page after the footer
};

// Writes the whole list page; `row` writes the cells of one row after
// kListRowOpen and closes it. The page on show comes from `start` and the
// user's rows per page (the per-user settings start-up must have run).
void writeAdminList(PageContext& ctx, const AdminList& list, const search::ListQuery& query,
                    const std::function<void(const db::Row&)>& row);

}  // namespace lumora::runtime::output
