// The return desk's list: the lent and returned records of every
// applicant, newest first, the return link on those still out.
#include "library/returns/pages.h"

#include "library/borrow_list.h"
#include "library/borrow_records.h"

namespace lumora::library::returns {
namespace {

constexpr std::string_view kStates[] = {"4", "5"};

constexpr StateOption kFilter[] = {{"", "全部"}, {"4", "未归还"}, {"5", "已归还"}};

constexpr ListColumn kColumns[] = {{"资料名称"}, {"申请人"},   {"申请日期"},         {"所属部门"},
                                   {"回复人"},   {"回复日期"}, {"状态", "center"}, {"操作", "center"}};

std::string returnRow(const db::Row& r) {
  const std::string stag = r["Stag"].toText();
  std::string actions = popupIcon(r);
  if (stag == "4") actions += "<a href=\"Book_Return.asp?BOID=" + std::to_string(r["BOID"].toInt64()) + "\">归还</a>";
  return tickCell(r, true) + textCell(r["BookName"]) + personCell(r["SName"], r["SUser"]) + textCell(r["SDate"]) +
         textCell(r["SDepart"]) + personCell(r["HName"], r["HUser"]) + textCell(r["HDate"]) +
         textCell(Value(stateName(StateNames::Return, stag)), "center") + "<td align=\"left\" nowrap>" + actions +
         "</td>";
}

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
                        .columns = kColumns,
                        .row = returnRow});
}

}  // namespace lumora::library::returns
