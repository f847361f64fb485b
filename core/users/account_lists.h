// The department list, the position list and the hidden list of every
// offered position that the user form and the application review form
// write, and the server's reading of what they post.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/users/people_list.h"
#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::core::users {

// The items of a stored or posted position list: split at ",", the blanks
// around each item dropped, empty items left out.
std::vector<std::string> dutyItems(std::string_view duty);

// "12*3*": position 12 of department 3.
std::string positionItem(const Value& id, const Value& department);

// The department options: for `all`, every top department by OrderNumber,
// else the session's department; each followed by its subtree. The option
// of `selected` is marked.
void writeDepartmentOptions(runtime::PageContext& ctx, bool all, const Value& selected);

// The positions of the scope (ZQID, Department, DutyName), in the
// database's order.
db::Recordset positionsIn(runtime::PageContext& ctx, const DepartmentScope& scope);

// The options of the positions of `department`, those in `duty` marked.
std::string positionOptions(const db::Recordset& positions, const Value& department,
                            std::string_view duty);
// One option per position, none marked.
std::string allPositionOptions(const db::Recordset& positions);

// The posted position list when every item names an existing position of
// the department: the items joined by ","; nullopt otherwise.
std::optional<std::string> checkedDuty(runtime::PageContext& ctx, std::string_view posted,
                                       long long department);

// The account forms' client checks, in the order check() runs them: the
// start of check() with the account, password and name tests (an empty
// password passes: it keeps the stored one, or gives the default), then a
// form may test its own fields, then the department and position tests.
// The contact tests of kContactChecksScript end the function. The page
// writes runtime::newPasswordCheckScript before it.
extern const std::string_view kAccountChecksScript;
extern const std::string_view kPlaceChecksScript;

// The account states a form offers: "0", "1" and "2".
bool isOfferedState(std::string_view state);

}  // namespace lumora::core::users
