// What the inline list editors of the desk share (remembered days, card
// classes, the shared dictionary, web links): the frame page that shows an
// editor in a dialog, the delete confirmation, the rows and filler rows of
// the list, the edit and delete links, and the order-number checks.
#pragma once

#include <string>
#include <string_view>

#include "runtime/page.h"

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

}  // namespace lumora::desk
