// The delete of the records ticked on the return list: only returned
// records (state "5"); a lent record is the only trace of copies still out
// and is passed over. All in one transaction.
#include "library/returns/pages.h"

#include "library/borrow_list.h"

namespace lumora::library::returns {
namespace {

constexpr std::string_view kStates[] = {"5"};

}  // namespace

void PQBoobookreturnde::I_init(runtime::PageContext& ctx) {
  deleteBorrowRecords(ctx, {.right = "CHKBOO05", .states = kStates, .ownList = "BOOK_ReturnList.asp"});
}

}  // namespace lumora::library::returns
