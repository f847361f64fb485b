// The return desk's list: the lent and returned records of every
// applicant, newest first, the return link on those still out.
#include "library/returns/pages.h"

#include "library/borrow_list.h"

namespace lumora::library::returns {
namespace {

constexpr std::string_view kStates[] = {"4", "5"};

constexpr StateOption kFilter[] = {{"", "全部"}, {"4", "未归还"}, {"5", "已归还"}};

std::string returnRow(const db::Row& r) { return deskRow(r, StateNames::Return, "4", "Book_Return.asp", "归还"); }

}  // namespace

void PQBoobookreturnli::I_init(runtime::PageContext& ctx) {
  writeBorrowList(ctx, {.self = "BOOK_ReturnList.asp",
                        .formAction = "BOOK_ReturnList.asp?action=search",
                        .right = "CHKBOO05",
                        .folderAddress = "book/BOOK_ReturnList.asp",
                        .pageAddress = "BOOK_ReturnList.asp",
                        .states = kStates,
                        .deletePage = "BOOK_ReturnDel.asp",
                        .title = "资料归还清点入库",
                        .subheading = "资料借阅",
                        .filter = kFilter,
                        .clickallColour = "#f2f8ff",
                        .columns = kDeskColumns,
                        .row = returnRow});
}

}  // namespace lumora::library::returns
