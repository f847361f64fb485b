// The panel's list of upcoming events: their reminder lead not yet reached.
#include "desk/schedule/event_tabs.h"
#include "desk/schedule/pages.h"

namespace lumora::desk::schedule {

void PQcalendarbottom2::I_init(runtime::PageContext& ctx) { futurecontent(ctx); }

void PQcalendarbottom2::futurecontent(runtime::PageContext& ctx) { writeTabPage(ctx, Tab::Upcoming); }

}  // namespace lumora::desk::schedule
