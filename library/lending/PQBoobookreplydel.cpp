// The delete of the records ticked on the reply list: only records that
// list shows (states "1" to "3"), in one transaction.
#include "library/lending/pages.h"

#include "library/borrow_list.h"

namespace lumora::library::lending {
namespace {

constexpr std::string_view kStates[] = {"1", "2", "3"};

}  // namespace

void PQBoobookreplydel::I_init(runtime::PageContext& ctx) {
  deleteBorrowRecords(ctx, {.right = "CHKBOO03", .states = kStates, .ownList = "Book_ReplyList.asp"});
}

}  // namespace lumora::library::lending
