// The author's document lists: OD_ManageList.asp and its second address
// OD_ApplyList.asp (every document of the author), and the archive desk
// OD_Document.asp (those whose flow has ended and that are not filed yet).
// Newest first, one page at a time, with the search bar; they differ in a
// few cells, the search kinds and the rows they list.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::documents::drafting {

enum class AuthorListBody {
  Manage,  // the delete link only while no flow has started
  Apply,   // the delete link on every row
  Archive, // finished, unfiled documents with the archiving frame's link
};

// The whole page; `routine` names the page class in error reports.
void writeAuthorList(runtime::PageContext& ctx, AuthorListBody body, std::string_view routine);

}  // namespace lumora::documents::drafting
