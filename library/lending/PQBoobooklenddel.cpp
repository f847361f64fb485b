// The delete of the records ticked on the lend list: only agreed records
// (state "3"), in one transaction.
#include "library/lending/pages.h"

#include "library/borrow_list.h"

namespace lumora::library::lending {
namespace {

constexpr std::string_view kStates[] = {"3"};

}  // namespace

void PQBoobooklenddel::I_init(runtime::PageContext& ctx) {
  deleteBorrowRecords(ctx, {.right = "CHKBOO04", .states = kStates, .ownList = "Book_LendList.asp"});
}

}  // namespace lumora::library::lending
