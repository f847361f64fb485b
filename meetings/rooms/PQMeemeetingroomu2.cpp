// The room usage report for holders of the usage right.
#include "meetings/rooms/pages.h"
#include "meetings/rooms/usage_page.h"

namespace lumora::meetings::rooms {

void PQMeemeetingroomu2::I_init(runtime::PageContext& ctx) { writeUsagePage(ctx, UsageVariant::Report); }

}  // namespace lumora::meetings::rooms
