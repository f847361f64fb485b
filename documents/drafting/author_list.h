// The author's document list that OD_ManageList.asp and its second address
// OD_ApplyList.asp write: the author's documents, newest first, one page
// at a time, with the search bar. The two differ only in a few cells of
// the list body.
#pragma once

#include <string_view>

#include "runtime/page.h"

namespace lumora::documents {

enum class AuthorListBody {
  Manage,  // the delete link only while no flow has started
  Apply,   // the delete link on every row
};

// The whole page; `routine` names the page class in error reports.
void writeAuthorList(runtime::PageContext& ctx, AuthorListBody body, std::string_view routine);

}  // namespace lumora::documents
