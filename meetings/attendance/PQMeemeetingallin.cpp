// One meeting with its minutes, for those who find it in the all-meetings list.
#include "meetings/attendance/meeting_display.h"
#include "meetings/attendance/pages.h"

namespace lumora::meetings::attendance {

void PQMeemeetingallin::I_init(runtime::PageContext& ctx) { writeMeetingDisplay(ctx, Display::WithMinutes); }

}  // namespace lumora::meetings::attendance
