// What the inline list editors of the desk share beyond the runtime's
// ordered-list editor (remembered days, card classes, the shared
// dictionary, web links): the frame page that shows an editor in a dialog,
// the delete confirmation with the dialog's close, the desk's row colours,
// the head, and the company-row editors' frame and row look-up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/frame/boxes.h"
#include "runtime/frame/page.h"
#include "runtime/output/ordered_list.h"

namespace lumora::desk {

// The ordered-list editor and its row pieces live in the runtime.
using runtime::editButtons;
using runtime::fillerRowsToMultipleOfTen;
using runtime::OrderChecks;
using runtime::orderCheckScript;
using runtime::OrderedList;
using runtime::rowLinks;
using runtime::runOrderedEdits;

// The dialog's frame page: the title, style.css, PQQUELLIN.js, picker.js,
// and one frame that shows `source`.
void writeListFramePage(runtime::PageContext& ctx, std::string_view title, std::string_view source);

// The start of a list row that lights up under the pointer.
inline constexpr std::string_view kInlineListRow =
    "<tr width=\"100%\" height=\"23\" onmouseover=\"this.style.backgroundColor='#F8F8F8'\" "
    "onmouseout=\"this.style.backgroundColor='#ebebeb'\">";

// A radio button with its label.
std::string radio(std::string_view name, std::string_view value, bool checked, std::string_view label);

// The head of an editor up to the end of its scripts: the title, the style
// sheets, type.js, PQQUELLIN.js, AlertMsg and `checks`; then the body.
void writeEditorHead(runtime::PageContext& ctx, std::string_view title, std::string_view checks);

// The editors with company rows (remembered days, web links): the outer
// table with the title row across `span` columns and the opening of the
// list table; and, after the list, the row with the close button.
std::string companyListTop(std::string_view heading, int span);
std::string companyListEnd(int span);

// The RecordType of the row `key` of `table` (a constant of the page) among
// the rows the user's list shows: their own rows, and with
// `companyRowsListed` every company row too. nullopt when it lists none.
std::optional<std::string> listedRecordType(runtime::PageContext& ctx, std::string_view table,
                                            std::optional<long long> key, bool companyRowsListed);

// The posts of an editor with company rows: the add row ("加"), the edit
// row ("改", key OAID) and the delete link (DeleteOAID). A user without the
// right adds no company row (scope "1") and changes or deletes no listed row
// that is not personal (scope other than "0"), the rule by which the list
// offers a row's links; a refusal, or a posted row that `refusal` refuses,
// ends the page in MessageBoxReturn.asp. A key that is not listed changes
// nothing.
struct CompanyRowPosts {
  std::string_view table;        // a constant of the page: "OA_WebLink"
  bool keeper = false;           // the user holds the company right
  bool companyRowsListed = false;  // the list shows this user every company row
  std::string_view addScope;     // the add row's scope field: "RecordTypeA"
  std::string_view noChangeRight, noDeleteRight;
  // The refusal of a posted row ("" when it may be stored); `add`: the add
  // row's fields.
  std::function<std::string_view(bool add)> refusal;
  std::function<void()> insert;
  std::function<void(long long key)> update;
  runtime::BoxSpelling refusalBox = {};  // how the page spells its MessageBoxReturn.asp
};

// Runs the posts and answers the key of the row the list shows as its edit
// row ("0" after a change).
std::string runCompanyRowPosts(runtime::PageContext& ctx, const CompanyRowPosts& posts);

}  // namespace lumora::desk
