// Whose work logs a viewer may read beside the own: the overviews and the
// /file/ guard's rule for log files apply the same scope.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::workplan {

enum class LogScope {
  Department,  // the viewer's department and those below it (CHKPMM04)
  All,         // all staff (CHKPMM05)
};

// The active staff accounts (states "1" and "2") of the scope.
std::set<std::string> logScopeAccounts(runtime::PageContext& ctx, LogScope scope);

// The /file/ guard's listings. A plan's files open to whoever may view or
// maintain the plan, a report's to its author and the plan's viewers.
void registerPlanFileListing(runtime::PageRegistry& pages);
// A log item's file opens to its writer and the overviews' viewers of the
// writer.
void registerLogFileListing(runtime::PageRegistry& pages);

}  // namespace lumora::workplan
