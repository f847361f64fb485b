// The room picker's list: the usage grid with a choice per room, which
// writes the chosen room into the application form that opened the picker.
#include "meetings/rooms/pages.h"
#include "meetings/rooms/usage_page.h"

namespace lumora::meetings::rooms {

void PQMeemeetingrooml2::I_init(runtime::PageContext& ctx) { writeUsagePage(ctx, UsageVariant::Picker); }

}  // namespace lumora::meetings::rooms
