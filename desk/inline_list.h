// What the inline list editors of the desk share (remembered days, card
// classes, the shared dictionary, web links): the frame page that shows an
// editor in a dialog, the delete confirmation, the rows and filler rows of
// the list, the edit and delete links, and the order-number checks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::desk {

// The dialog's frame page: the title, style.css, PQQUELLIN.js, picker.js,
// and one frame that shows `source`.
void writeListFramePage(runtime::PageContext& ctx, std::string_view title, std::string_view source);

// The script block with AlertMsg(URL), which asks before a delete.
inline constexpr std::string_view kAlertMsgScript =
    "<script language=\"javascript\">\nfunction AlertMsg(URL)\n{\n"
    "  if (confirm(\"您确信要删除该条记录码？\")) window.location.href = URL;\n  return false;\n}\n"
    "function CloseDialog()\n{\n  if (parent.pickerClose) parent.pickerClose(); else parent.window.close();\n}\n"
    "</script>\n";

// The start of a list row that lights up under the pointer.
inline constexpr std::string_view kInlineListRow =
    "<tr width=\"100%\" height=\"23\" onmouseover=\"this.style.backgroundColor='#F8F8F8'\" "
    "onmouseout=\"this.style.backgroundColor='#ebebeb'\">";

// Filler rows that bring `count` listed rows up to a multiple of ten (ten
// under an empty list), each starting with `rowStart` and holding
// `columns` centred cells of two blanks.
std::string fillerRows(long long count, int columns, std::string_view rowStart = kInlineListRow);

// The edit link and the delete link of a row: page?OAID=key and
// AlertMsg('page?DeleteOAID=key'), each followed by `query` ("&CurrentType=3").
std::string rowLinks(std::string_view page, const Value& key, std::string_view query = {});

// A radio button with its label.
std::string radio(std::string_view name, std::string_view value, bool checked, std::string_view label);

// The edit row's buttons: "改" posts the form modi, "否" opens `page`.
std::string editButtons(std::string_view page);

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

// The checks of a name and an order number: isIssueIDValid, CheckAdd and
// CheckEdit over the fields of the forms frmAdd and modi.
struct OrderChecks {
  std::string_view nameMessage;
  std::string_view orderEmpty, orderNotNumber, orderNegative;
  std::string_view addName, addOrder, editName, editOrder;
};
std::string orderCheckScript(const OrderChecks& c);

// The server's side of those checks, for a post that passed by them: the
// refusal text for an empty name or an order number that is empty, not a
// number or below 0; "" when the values may be stored.
std::string_view refusalOf(const OrderChecks& c, const Value& name, const Value& order);
// The order number to store: the whole part of a value refusalOf accepted.
long long orderNumberOf(const Value& order);

// An editor of named, ordered rows within one scope (the user's card
// classes, one type of the dictionary). Table and columns are constants of
// the page.
struct OrderedList {
  std::string_view table, nameColumn, scopeColumn;
  Value scope;
  const OrderChecks& checks;
  std::string_view addCaption = "增加";
};
// Runs the add, change and delete a request asks for, each within the
// scope; a value the checks refuse goes to the message box. Answers the
// edit key for the list (0 after a change).
std::string runOrderedEdits(runtime::PageContext& ctx, const OrderedList& list);

}  // namespace lumora::desk
