// The withdrawal of applications ticked on the own list: only the
// applicant's own records still in state "1" go, all in one transaction.
#include "library/borrowing/pages.h"

#include "library/borrow_list.h"

namespace lumora::library::borrowing {
namespace {

constexpr std::string_view kWaiting[] = {"1"};

}  // namespace

void PQBoobookborrowde::I_init(runtime::PageContext& ctx) {
  deleteBorrowRecords(ctx, {.right = "CHKBOO02", .states = kWaiting, .ownRecords = true,
                            .ownList = "Book_BorrowList.asp"});
}

}  // namespace lumora::library::borrowing
