// The reply desk's list: the applications of every applicant in states "1"
// to "3", newest first, the reply link on those still waiting.
#include "library/lending/pages.h"

#include "library/borrow_list.h"

namespace lumora::library::lending {
namespace {

constexpr std::string_view kStates[] = {"1", "2", "3"};

constexpr StateOption kFilter[] = {{"", "全部"}, {"1", "未回复"}, {"2", "已回复且不同意"}, {"3", "回复且同意"}};

std::string replyRow(const db::Row& r) { return deskRow(r, StateNames::Reply, "1", "Book_Reply.asp", "回复"); }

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
                        .columns = kDeskColumns,
                        .row = replyRow});
}

}  // namespace lumora::library::lending
