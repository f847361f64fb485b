// The lending desk's list: the agreed applications of every applicant,
// newest first, each with the link to its lending form.
#include "library/lending/pages.h"

#include "library/borrow_list.h"

namespace lumora::library::lending {
namespace {

// Supplies the lending desk's own parts, namely the state, the columns and the row writer, to the
// shared writeBorrowList, which calls for them through the options passed in I_init.
constexpr std::string_view kStates[] = {"3"};

// The tick column is not named here, though lendRow writes its cell first; the five entries match
// the five cells after it.
constexpr ListColumn kColumns[] = {{"资料名称"}, {"申请人"}, {"申请日期"}, {"所属部门"}, {"操作", "center"}};

// The link hands the record's BOID to the lending form, which ends without output unless the
// record is still in state "3".
std::string lendRow(const db::Row& r) {
  return tickCell(r, true) + textCell(r["BookName"]) + personCell(r["SName"], r["SUser"]) + textCell(r["SDate"]) +
         textCell(r["SDepart"]) + "<td align=\"left\" nowrap>" + popupIcon(r) + "<a href=\"Book_Lend.asp?BOID=" +
         std::to_string(r["BOID"].toInt64()) + "\">借出</a></td>";
}

}  // namespace

void PQBoobooklendlist::I_init(runtime::PageContext& ctx) {
  writeBorrowList(ctx, {.self = "Book_LendList.asp",
                        .formAction = "BOOK_LendList.asp?action=search",
                        .right = "CHKBOO04",
                        .folderAddress = "book/Book_LendList.asp",
                        .pageAddress = "Book_LendList.asp",
                        .states = kStates,
                        .deletePage = "BOOK_LendDel.asp",
                        .openWinTop = "1000",
                        .title = "已同意资料借阅申请列表",
                        .subheading = "资料借阅",
                        .clickallColour = "#f2f8ff",
                        .columns = kColumns,
                        .row = lendRow});
}

}  // namespace lumora::library::lending
