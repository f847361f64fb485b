// The page table of the perpetual calendar and the notepad (QuellinSystemTwo).
#include "desk/calendar/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::desk::calendar {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQoacalendar>("QuellinSystemTwo.PQoacalendar", "/OA_Calendar.asp");
  pages.add<PQoacalendartab>("QuellinSystemTwo.PQoacalendartab", "/OA_CalendarTab.asp", runtime::Reach::Outsiders);
  pages.add<PQoaremberday>("QuellinSystemTwo.PQoaremberday", "/OA_RemberDay.asp");
  pages.add<PQoanotepad>("QuellinSystemTwo.PQoanotepad", "/OA_NotePad.asp");
  pages.add<PQoanotemsgshow>("QuellinSystemTwo.PQoanotemsgshow", "/OA_NoteMsgShow.asp");
  pages.add<PQoanotepadinfo>("QuellinSystemTwo.PQoanotepadinfo", "/OA_NotePadInfo.asp");
}

}  // namespace lumora::desk::calendar
