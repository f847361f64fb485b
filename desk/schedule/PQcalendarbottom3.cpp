// The panel's list of past events: started before now.
#include "desk/schedule/event_tabs.h"
#include "desk/schedule/pages.h"

namespace lumora::desk::schedule {

void PQcalendarbottom3::I_init(runtime::PageContext& ctx) { historycontent(ctx); }

void PQcalendarbottom3::historycontent(runtime::PageContext& ctx) { writeTabPage(ctx, Tab::Past); }

}  // namespace lumora::desk::schedule
