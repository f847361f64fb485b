// The ordered-list editor of small dictionaries: one page that lists named
// rows by their order number, opens one row for editing in place, adds a
// row and deletes one, posting and linking to itself. The card classes, the
// shared dictionary, the material types and the vehicle folder's
// dictionary are such pages; the remembered days and the web links use its
// row pieces. The table, its columns, the request names of the key, the
// scope, how a refused value is answered and the folder of the page are
// settings of the list.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// The checks of a name and an order number: the texts of isIssueIDValid,
// CheckAdd and CheckEdit, and the fields of the forms frmAdd and modi.
struct OrderChecks {
  std::string_view nameMessage;
  std::string_view orderEmpty, orderNotNumber, orderNegative;
  std::string_view addName, addOrder, editName, editOrder;
};
// The script block with isIssueIDValid, CheckAdd and CheckEdit.
std::string orderCheckScript(const OrderChecks& c);

// Whether the server refuses an empty name like the browser does, or
// stores it as sent (pages whose database took any name).
enum class EmptyName { Refused, Stored };

// The server's side of the checks, for a post that passed by the browser:
// the refusal text for an empty name (when refused) or an order number that
// is empty, not a number or below 0; "" when the values may be stored.
std::string_view refusalOf(const OrderChecks& c, const Value& name, const Value& order,
                           EmptyName emptyName = EmptyName::Refused);
// The order number to store: the whole part of a value refusalOf accepted.
long long orderNumberOf(const Value& order);

// How a refused value is answered: the return box of the page's folder
// ("MessageBoxReturn.asp?msg=..."), or the standard error report of the
// page method with the refusal as its description. Nothing is stored.
enum class Refusal { MessageBox, ErrorReport };

// One editor's list. Table and columns are constants of the page. The key
// column names the request values too: the edit key (`OAID`) and the key
// to delete (`DeleteOAID`). Without a scope column the table is one list.
struct OrderedList {
  std::string_view table{}, keyColumn{}, nameColumn{};
  std::string_view scopeColumn{};
  Value scope{};
  const OrderChecks& checks;
  std::string_view addCaption = "增加";
  Refusal refusal = Refusal::MessageBox;
  EmptyName emptyName = EmptyName::Refused;
  std::string_view folderPrefix{};  // "../" for a page one folder below the root
};

// Runs the add, change and delete a request asks for, each within the
// scope: the add on the posted `submit` equal to the add caption, the change
// on "改", the delete on a non-empty Delete<key>. A key that is not a whole
// number never reaches SQL: it changes nothing, or where refusals get the
// error report it is reported so; a refused value is answered as the list
// says and ends the page. Answers the edit key for the
// list: the requested key as sent, "0" when empty and after a change.
std::string runOrderedEdits(PageContext& ctx, const OrderedList& list);

// The function AlertMsg(URL), which asks before a delete.
inline constexpr std::string_view kAlertMsgFunction =
    "function AlertMsg(URL)\n{\n"
    "  if (confirm(\"您确信要删除该条记录码？\")) window.location.href = URL;\n  return false;\n}\n";

// The start of a list row of the dictionary look: white, #f2f8ff under the pointer.
inline constexpr std::string_view kOrderedListRow =
    "<tr width=\"100%\" height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// Filler rows that bring `count` listed rows up to a multiple of ten (ten
// under an empty list), each starting with `rowStart` and holding `columns`
// centred cells of two blanks.
std::string fillerRowsToMultipleOfTen(long long count, int columns, std::string_view rowStart);

// The edit link and the delete link of a row: page?<keyName>=key and
// AlertMsg('page?Delete<keyName>=key'), each followed by `query`
// ("&CurrentType=3"); the icons under the folder prefix.
std::string rowLinks(std::string_view page, std::string_view keyName, const Value& key,
                     std::string_view query = {}, std::string_view folderPrefix = {});

// The edit row's buttons: "改" posts the form modi, "否" opens `cancel`.
std::string editButtons(std::string_view cancel);

// The head of a dictionary editor one folder down, up to the body: the
// title, the style sheets and scripts under the folder prefix, AlertMsg in
// the block clientEventHandlersJS and `checks`; then the body, and the
// response expires at once.
void writeOrderedListHead(PageContext& ctx, std::string_view title, std::string_view checks,
                          std::string_view folderPrefix);

// Where the dictionary look's forms and links go, and what stands above
// the heading row.
struct OrderedTable {
  std::string_view self{};       // the address both forms post to
  std::string_view linkPage{};   // the page of the row links
  std::string_view linkQuery{};  // appended to each row link ("&CurrentType=1")
  std::string_view cancel{};     // where "否" goes
  std::string titleRow{};        // the title row's markup, or "" for none
  std::string_view headerHeight = "23";
};

// The dictionary look of the list: the outer table, the bordered table with
// the title row, the heading row "名称", "排列顺序", "操作", the form modi
// with the hidden edit key, one row per listed row (the row whose key as
// text equals `editKey` in edit mode), the filler rows, and the add form
// frmAdd. `rows` hold the key, name and OrderNumber columns of the list.
std::string orderedListTable(const OrderedList& list, const OrderedTable& table, const db::Recordset& rows,
                             std::string_view editKey);

}  // namespace lumora::runtime::output
