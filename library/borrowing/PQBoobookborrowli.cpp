// The applicant's own borrow requests, newest first, filtered by state: the
// popup of each, and the change and the withdrawal of those still waiting
// for a reply.
#include "library/borrowing/pages.h"

#include "library/borrow_list.h"
#include "library/borrow_records.h"

namespace lumora::library::borrowing {
namespace {

// The option with the empty value stands first and means no restriction. Value "1" is the state
// that ownRow treats as waiting.
constexpr StateOption kFilter[] = {{"", "全部"},         {"1", "申请未回复"},   {"2", "已回复不同意借阅"},
                                   {"3", "已回复同意借阅"}, {"4", "已借阅未归还"}, {"5", "资料已归还"}};

// Six headings for the six cells that ownRow writes after its tick cell, in the same order. A
// column added here needs its cell there at the same position.
constexpr ListColumn kColumns[] = {{"资料名称"}, {"申请日期"}, {"回复人"}, {"回复日期"}, {"状态"}, {"操作"}};

// State "1" alone decides what the applicant can still do. A row in state "1" gets the edit link
// and is passed to tickCell as waiting; a row in state "3", for instance, keeps just the popup
// icon.
std::string ownRow(const db::Row& r) {
  const std::string stag = r["Stag"].toText();
  const bool waiting = stag == "1";
  std::string actions = popupIcon(r);
  // The link may be stale by the time it is clicked, so the form queries again by BOID, user and
  // state "1" before it fills in the stored count and text.
  if (waiting)
    actions += "<a href=\"Book_Borrow.asp?Source=Apply&amp;AddOrEdit=edit&amp;BookID=" +
               std::to_string(r["BookID"].toInt64()) + "&amp;BOID=" + std::to_string(r["BOID"].toInt64()) +
               "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改借阅信息\"></a>";
  return tickCell(r, waiting) + textCell(r["BookName"]) + textCell(r["SDate"]) + personCell(r["HName"], r["HUser"]) +
         textCell(r["HDate"]) + textCell(Value(stateName(StateNames::Own, stag))) +
         "<td align=\"left\" nowrap>" + actions + "</td>";
}

}  // namespace

// The shared list writer does the work, and this page supplies its settings and the row function.
// The ticks go to the delete page, which applies the same right and own-records setting and
// accepts state "1" alone.
void PQBoobookborrowli::I_init(runtime::PageContext& ctx) {
  writeBorrowList(ctx, {.self = "Book_BorrowList.asp",
                        .formAction = "BOOK_BorrowList.asp?action=search",
                        .right = "CHKBOO02",
                        .folderAddress = "book/Book_BorrowList.asp",
                        .pageAddress = "Book_BorrowList.asp",
                        .ownRecords = true,
                        .deletePage = "Book_BorrowDel.asp",
                        .detailScript = false,
                        .title = "资料借阅申请列表",
                        .subheading = "资料借阅申请",
                        .filter = kFilter,
                        .columns = kColumns,
                        .row = ownRow});
}

}  // namespace lumora::library::borrowing
