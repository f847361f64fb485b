// The display page of one event, opened from the month calendar and the
// start page.
#include "desk/schedule/event_view.h"
#include "desk/schedule/pages.h"

namespace lumora::desk::schedule {

void PQcalendareventdi::I_init(runtime::PageContext& ctx) { writeEventView(ctx, View::Display); }

}  // namespace lumora::desk::schedule
