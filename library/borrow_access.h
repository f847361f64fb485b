// Who may open one borrow record: the users of the lists that offer it.
// The applicant always; the reply desk (CHKBOO03) while it is in "1" to
// "3"; the lending desk (CHKBOO04) in "3"; the return desk (CHKBOO05) and
// the borrowing query (CHKBOO06) in "4" and "5". The popup, the lending,
// reply and return forms apply it before they show anything.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::library {

bool mayOpenBorrowRecord(runtime::PageContext& ctx, const Value& applicant, const Value& stag);

}  // namespace lumora::library
