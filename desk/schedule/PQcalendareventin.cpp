// The read-only view of one event from the past-events list.
#include "desk/schedule/event_view.h"
#include "desk/schedule/pages.h"

namespace lumora::desk::schedule {

void PQcalendareventin::I_init(runtime::PageContext& ctx) { writeEventView(ctx, View::Past); }

}  // namespace lumora::desk::schedule
