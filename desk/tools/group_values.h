// What the user-group pages share: finding one of the signed-in user's own
// groups by a posted key, and the checks a group form's values pass before
// any statement.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::desk::tools {

// The key when `keyText` is a whole number naming a group the signed-in
// user owns; nothing otherwise, without SQL for a text that is no number.
std::optional<long long> ownGroup(runtime::PageContext& ctx, std::string_view keyText);

// OrderNumber: a whole number of at most five digits (the form's length).
std::optional<long long> groupOrderNumber(std::string_view text);

// GroupName: at most the column's 50 characters.
bool fitsGroupName(std::string_view name);

}  // namespace lumora::desk::tools
