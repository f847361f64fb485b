// The dispatch desk's action on one vehicle application: a vehicle
// assigned (its key) or withdrawn ("0"), with the applicant's notice in the
// internal mail, both in one transaction and only for an application the
// desk lists.
#pragma once

#include <string>

#include "runtime/frame/page.h"
#include "runtime/flows/application_states.h"

namespace lumora::vehicles::dispatch {

// The applications the desk lists: approved, their use not ended before
// the start of today (by the end's date key), and a start that reads as a
// date (as the pending count takes them). The bound on the start, the
// earliest among them, holds for every listed row anyway; it lets a page be
// walked on the start index instead of sorting every listed application.
// Alias "a."; both bound values are todaysStart(now).
inline constexpr std::string_view kListedSql =
    "a.WorkStag = 9998 AND a.EDateKey >= ? AND a.SDateKey >= (SELECT MIN(b.SDateKey) FROM OA_Car_Apply b"
    " WHERE b.WorkStag = 9998 AND b.EDateKey >= ?)";
static_assert(runtime::kApproved == 9998, "kListedSql spells the approved state");
std::string todaysStart(const Date& now);

enum class DispatchOutcome {
  None,        // no action asked for
  Done,        // the vehicle set and the applicant told (when active)
  Refused,     // not a listed application, or no such vehicle: nothing changed
  NoApplicant, // no application has the key
};

// Runs the action of the request's DisPatchCodeNumber and ApplyID.
DispatchOutcome runDispatch(runtime::PageContext& ctx);

}  // namespace lumora::vehicles::dispatch
