// The register lists of the materials pages (materials, first classes,
// second classes, store rooms): one page method over a table of texts, the
// rows of the page on show with filler rows up to a full page, the
// empty-list box and the pager.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/output/search_bar.h"

namespace lumora::materials {

struct RegisterList {
  std::string_view headLinks;  // the style sheets and scripts of the head, in their order
  std::string_view warning;    // the question of isdelete
  std::string_view title;      // the title bar's text
  std::string_view heading;    // the list heading
  std::string_view addPage;    // the pop-up the add button opens
  std::string_view addFeatures;
  std::string_view emptyText;  // the empty-list box's text
  std::string_view headerRow;  // the list table's header row
  int cells = 0;               // cells of a filler row
  runtime::search::ListQuery query;
  std::function<std::string(const db::Row&)> row;  // one data row's markup
};

// Writes the whole list page (the start-ups and the right test have run):
// the list when `action` is absent or "search", else the pager alone.
void writeRegisterList(runtime::PageContext& ctx, const RegisterList& list);

// The markup of one data row's cells around them: the row with the
// lists' mouse colours.
std::string listRow(std::string_view cells);

// A hand-cursor edit icon whose click opens `address` (ready for a
// script string) in a pop-up with the features, and a delete icon linking
// to `address` after isDelete().
std::string editCell(std::string_view address, std::string_view features);
std::string deleteCell(std::string_view address);

}  // namespace lumora::materials
