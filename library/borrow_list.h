// The frame the four lists of borrow records share (the applicant's own
// list, the reply, lend and return lists): the state choice's script ahead
// of everything, the start-ups and the right, the two return addresses,
// the head with the lists' scripts, the form searchform, the query with
// its state conditions, paged in the database, the title table, the rows
// and filler rows, and the footer with the delete button.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "library/borrow_records.h"
#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::library {

// One option of a list's state choice.
struct StateOption {
  std::string_view value{}, text{};
};

// One column of a list: its heading and its alignment.
struct ListColumn {
  std::string_view heading{}, align = "left";
};

// The columns of the reply and return desks, after the select-all column.
inline constexpr ListColumn kDeskColumns[] = {{"资料名称"}, {"申请人"},   {"申请日期"},         {"所属部门"},
                                              {"回复人"},   {"回复日期"}, {"状态", "center"}, {"操作", "center"}};

// The columns a row reads: b.BOID as BOID, BookID, BookName, SUser, SDate,
// HUser, HDate, Stag, and from the left joins SName (the applicant's
// TureName), SDepart (the applicant's DepartName) and HName (the replier's
// TureName), each Null when that row is missing.
using RowWriter = std::string (*)(const db::Row& row);

struct BorrowList {
  std::string_view self{};         // "Book_BorrowList.asp": the state choice reloads it with "?Stag="
  std::string_view formAction{};   // "BOOK_BorrowList.asp?action=search"
  std::string_view right{};        // "CHKBOO02"
  std::string_view folderAddress{};  // PQCUrrentURL: "book/Book_BorrowList.asp"
  std::string_view pageAddress{};    // CurrentURL: "Book_BorrowList.asp"
  bool ownRecords = false;       // only the signed-in user's records
  std::span<const std::string_view> states{};  // the states the list shows; empty: every state
  std::string_view deletePage{};   // "Book_BorrowDel.asp"
  std::string_view openWinTop = "100";
  bool detailScript = true;      // the lists' OpenDocDetail beside openWin
  std::string_view title{}, subheading{};
  std::span<const StateOption> filter{};  // the state choice; empty: a blank cell
  std::string_view clickallColour{};      // the select-all cell's background, "" for none
  std::span<const ListColumn> columns{};  // after the select-all column
  RowWriter row = nullptr;                        // the cells of one data row
};

// Runs the list page.
void writeBorrowList(runtime::PageContext& ctx, const BorrowList& list);

// The delete page of a list: with the right, the keys of `dellist` (whole
// numbers; other items passed over) go in one transaction, each only when
// the list shows it (its states; the signed-in user's own records), then
// back to the list the session kept (or `ownList`).
struct BorrowDelete {
  std::string_view right{};
  std::span<const std::string_view> states{};
  bool ownRecords = false;
  std::string_view ownList{};  // "Book_BorrowList.asp"
};
void deleteBorrowRecords(runtime::PageContext& ctx, const BorrowDelete& d);

// Cells the rows share: the tick box ("on" when selectable, else empty and
// disabled), a text cell of a stored value, a person "name【account】"
// (nothing for an empty account), and the popup icon.
std::string tickCell(const db::Row& row, bool selectable);
std::string textCell(const Value& v, std::string_view align = "left");
std::string personCell(const Value& name, const Value& account);
std::string popupIcon(const db::Row& row);

// The row of the reply and return desks: the tick box, material, applicant,
// date, department, replier, reply date, the state by `names`, and the
// popup icon followed, in the state `actionState`, by the link `actionText`
// to `actionPage` + "?BOID=" + key.
std::string deskRow(const db::Row& row, StateNames names, std::string_view actionState, std::string_view actionPage,
                    std::string_view actionText);

}  // namespace lumora::library
