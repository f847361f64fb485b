// The dialog that holds the remembered-day editor; it checks no session
// itself, the framed editor does.
#include "desk/calendar/pages.h"

#include "desk/inline_list.h"

namespace lumora::desk::calendar {

void PQoacalendartab::I_init(runtime::PageContext& ctx) {
  writeListFramePage(ctx, "万年历--纪念日维护", "OA_RemberDay.asp");
}

}  // namespace lumora::desk::calendar
