// What the inline list editors of the desk share beyond the runtime's
// ordered-list editor (remembered days, card classes, the shared
// dictionary, web links): the frame page that shows an editor in a dialog,
// the delete confirmation with the dialog's close, the desk's row colours,
// the head, and the company-row editors' frame and row look-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace lumora::desk
