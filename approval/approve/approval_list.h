// The approvers' lists of pending applications (forms, vehicles, meeting
// rooms): one implementation driven by each list's members.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::approval::approve {

struct ListKind {
  long long table;             // -1, -2, or 0 for the application forms
  std::string_view right;      // the list's right code
  std::string_view title;      // the title row's text
  std::string_view headerRow;  // the header row's height and colour attributes
};

// The list page: the applications that wait at a node where the signed-in
// user holds an approver position and has not yet passed them on, paged;
// a posted ValueList keeps its order and loses the entries that no longer
// wait for the user.
void writeApprovalList(runtime::PageContext& ctx, const ListKind& kind);

}  // namespace lumora::approval::approve
