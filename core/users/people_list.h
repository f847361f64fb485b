// What the people lists of the user administration share: the department
// scope of an administrator, the search columns of the bar, and the frame,
// rows and filler rows of their tables.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"
#include "runtime/output/search_bar.h"

namespace lumora::core::users {

// The departments an administrator acts on: all of them, or the listed keys.
struct DepartmentScope {
  bool all = false;
  std::vector<long long> ids;
  // Whether an account of the department lies inside (a Null or text
  // department only inside an all-departments scope).
  bool covers(const Value& departmentId) const;
  // "u.DepartMentID IN (?, ...)" for the column, with its values; "" for all.
  runtime::search::Condition condition(std::string_view column) const;
};

// All departments for `all`; otherwise the session's department with every
// department below it. nullopt when the session names no department.
std::optional<DepartmentScope> departmentScope(runtime::PageContext& ctx, bool all);

// The applications the registration queue, its delete and its save act on:
// all with personnel management of all departments, else those of the
// session's department alone (none when the session names none).
DepartmentScope applicantScope(runtime::PageContext& ctx);

// The message box for an administrator without a department; ends the page.
[[noreturn]] void redirectNoDepartment(runtime::PageContext& ctx);

// The bar's three columns and their options.
extern const runtime::search::Field kPeopleFields[3];
extern const runtime::search::KindOption kPeopleKinds[3];
// The no-kind term: an account that has a name.
inline constexpr std::string_view kAnyAccount = "u.UserName <> ''";

// Whether a list shows its result: `action` absent or "search".
bool listRequested(const Request& request);

// The list's table up to its title row (one cell across `span` columns).
std::string tableTop(std::string_view title, int span);
// The end of the table and of its centred block.
inline constexpr std::string_view kTableEnd = "</table></center></div>\n";
// The start of a data row that lights up under the pointer.
inline constexpr std::string_view kHoverRow =
    "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// The columns of a people list: the title, then per row the account cell,
// the department, name, sex, telephone and mail cells, then the
// operation cells of the list.
struct PeopleTable {
  std::string_view title;
  std::vector<std::string_view> opHeads;  // one head per operation column
  std::string_view opHeadAttrs;           // attributes of those heads
  std::function<std::string(const Value& account)> accountCell;
  std::function<std::string(const db::Row& row)> opCells;  // complete <td> cells
};
// Writes the table for the rows of the result (UserName, TureName, Sex,
// Telphone, Email, DepartName) with filler rows up to the page size.
void writePeopleTable(runtime::PageContext& ctx, const runtime::search::Result& r,
                      const PeopleTable& t);

// The start-ups of the people lists: session check and connection, upload,
// function library, per-user settings.
void listStartups(runtime::PageContext& ctx);

// The body of a people list inside its form: for a list request, the
// accounts of the scope (none: the no-department message) in one of the
// states that meet the request's terms over `fields`, as the table and the
// bar; for any other request the bar alone.
void writePeopleList(runtime::PageContext& ctx, const std::optional<DepartmentScope>& scope,
                     const std::vector<Value>& states, std::span<const runtime::search::Field> fields,
                     const PeopleTable& table, const runtime::search::BarOptions& bar);

// The action icon calling the page's script function with the account and
// name, then the delete link of the user delete.
std::string actionAndDelete(const db::Row& row, std::string_view image, std::string_view alt,
                            std::string_view function);

// A cell with a mail link to the address.
std::string mailCell(const Value& email, std::string_view attrs = " align=\"center\"");
// The account in blue opening the employee file in a window.
std::string resumeLink(const Value& account);

}  // namespace lumora::core::users
