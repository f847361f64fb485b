// What the two account saves share: the account name and password rules
// of a posted account, and the writing of the account row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/frame/page.h"

namespace lumora::core::users {

// A column of ZQ_UserInfor and its value; names are constants of the page.
using Columns = std::vector<std::pair<std::string_view, Value>>;

// Inserts the account row, or updates the row of the name; false when the
// row to update has gone meanwhile.
bool storeAccount(runtime::PageContext& ctx, bool insert, const std::string& name,
                  const Columns& columns);

// The password column for a posted password and its repeat: nothing for an
// edit left empty (the stored password stays), the default password's hash
// for a new account left empty, otherwise the posted password's hash. A
// password with other characters than letters, digits and "_", one over
// the bound of new passwords, or one the repeat does not match, is refused with the form's own message (the box
// that leads back to the form) and ends the page.
std::optional<Value> passwordColumn(runtime::PageContext& ctx, bool insert,
                                    const std::string& password, const std::string& repeat);

// Once the save has committed: a state other than "1" ends every staff
// session of the account, the saver's own too; a new password ends all but
// the saver's own.
void endSessionsAfterSave(runtime::PageContext& ctx, const std::string& name, const Columns& columns);

// Ends the page at the box that leads back to the form, with the message.
[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view message);

// A new account's name must be one the registration accepts; ends the page
// with the form's message otherwise.
void requireNewAccountName(runtime::PageContext& ctx, const std::string& name);

}  // namespace lumora::core::users
