// The panel's list of current events: running, or within their reminder lead.
#include "desk/schedule/event_tabs.h"
#include "desk/schedule/pages.h"

namespace lumora::desk::schedule {

void PQcalendarbottom1::I_init(runtime::PageContext& ctx) { nowevent(ctx); }

void PQcalendarbottom1::nowevent(runtime::PageContext& ctx) { writeTabPage(ctx, Tab::Current); }

}  // namespace lumora::desk::schedule
