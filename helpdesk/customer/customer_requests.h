// What the help desk's customer pages share: the default flow template and
// the one request delete of the staff lists and its customer-folder twin.
#pragma once

#include <optional>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::helpdesk::customer {

// "删除所有请求": its holders may delete any request.
inline constexpr std::string_view kDeleteAnyRight = "CHKQAA12";

// The default flow template: the first marked default by OrderNumber, then
// key; nullopt when none is marked.
std::optional<long long> defaultTemplate(db::Connection& db);

// Deletes the request the request value QANumber names, with its records,
// their files, its work points and its own files, in one transaction and
// the files after it, when a list offers it to the signed-in staff member
// for deletion: his own, one waiting for him at its current point, or any
// with kDeleteAnyRight. Ends the page with the box of the outcome.
[[noreturn]] void deleteRequest(runtime::PageContext& ctx);

}  // namespace lumora::helpdesk::customer
