// What the work-plan pickers of people share: the department options of a
// scope and the staff table their scripts filter in the browser.
#pragma once

#include <string>

#include "runtime/frame/page.h"

namespace lumora::workplan {

// The departments whose parent is `scope`, by OrderNumber, each followed by
// its whole sub-tree indented; after the options the page has written.
void writeScopeDepartments(runtime::PageContext& ctx, long long scope);

// "var TotalCount = N;" and UserArray[1][i] = "account#department",
// UserArray[2][i] = "name" for every listed member of staff (states "1"
// and "2"), the values escaped for the script.
std::string staffTableScript(runtime::PageContext& ctx);

}  // namespace lumora::workplan
