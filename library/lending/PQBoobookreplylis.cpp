// The reply desk's list: the applications of every applicant in states "1"
// to "3", newest first, the reply link on those still waiting.
#include "library/lending/pages.h"

#include "library/borrow_list.h"
#include "library/borrow_records.h"

namespace lumora::library::lending {
namespace {

constexpr std::string_view kStates[] = {"1", "2", "3"};

constexpr StateOption kFilter[] = {{"", "全部"}, {"1", "未回复"}, {"2", "已回复且不同意"}, {"3", "回复且同意"}};

constexpr ListColumn kColumns[] = {{"资料名称"}, {"申请人"},   {"申请日期"},         {"所属部门"},
                                   {"回复人"},   {"回复日期"}, {"状态", "center"}, {"操作", "center"}};

std::string replyRow(const db::Row& r) {
  const std::string stag = r["Stag"].toText();
  std::string actions = popupIcon(r);
  if (stag == "1") actions += "<a href=\"Book_Reply.asp?BOID=" + std::to_string(r["BOID"].toInt64()) + "\">回复</a>";
  return tickCell(r, true) + textCell(r["BookName"]) + personCell(r["SName"], r["SUser"]) + textCell(r["SDate"]) +
         textCell(r["SDepart"]) + personCell(r["HName"], r["HUser"]) + textCell(r["HDate"]) +
         textCell(Value(stateName(StateNames::Reply, stag)), "center") + "<td align=\"left\" nowrap>" + actions +
         "</td>";
}

}  // namespace

void PQBoobookreplylis::I_init(runtime::PageContext& ctx) {
  writeBorrowList(ctx, {.self = "Book_ReplyList.asp",
                        .formAction = "BOOK_ReplyList.asp?action=search",
                        .right = "CHKBOO03",
                        .folderAddress = "book/Book_ReplyList.asp",
                        .pageAddress = "Book_ReplyList.asp",
                        .states = kStates,
                        .deletePage = "Book_ReplyDel.asp",
                        .title = "资料借阅申请回复列表",
                        .subheading = "资料借阅申请回复",
                        .filter = kFilter,
                        .clickallColour = "#f2f8ff",
                        .columns = kColumns,
                        .row = replyRow});
}

}  // namespace lumora::library::lending
