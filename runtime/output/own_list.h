// The lists of a user's own small records that carry no paging (mail
// accounts, mail signatures): the page head with the multi-delete client
// functions, the title block with the delete and add buttons, the list
// table's header row, and the filler rows up to a multiple of ten.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

struct OwnList {
  std::string_view assets;     // "../" for a page one folder below the root
  std::string_view title;      // the title bar
  std::string_view caption;    // the orange caption beside the buttons
  std::string_view addUrl;     // the " 添加 " button's address
  std::string_view deleteUrl;  // the delete page; "?dellist=" and the keys follow
  std::string_view headers;    // the header cells after the select-all box
};

// Writes everything up to and including the list table's header row,
// inside the form searchform with its hidden field dellist.
void writeOwnListHead(PageContext& ctx, const OwnList& list);

// The row box of one record: check followed by its key.
std::string ownListCheckCell(std::string_view key);

// Fills the table up to the next multiple of ten rows (ten for an empty
// list) with `cells` blank cells a row, then closes the page.
void writeOwnListTail(PageContext& ctx, long long rows, int cells);

}  // namespace lumora::runtime::output
