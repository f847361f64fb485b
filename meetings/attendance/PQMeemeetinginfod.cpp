// One meeting notice, read-only, for its participants and registrant.
#include "meetings/attendance/meeting_display.h"
#include "meetings/attendance/pages.h"

namespace lumora::meetings::attendance {

void PQMeemeetinginfod::I_init(runtime::PageContext& ctx) { writeMeetingDisplay(ctx, Display::Notice); }

}  // namespace lumora::meetings::attendance
