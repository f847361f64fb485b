// The page table of the schedule (QuellinSystemOne).
#include "desk/schedule/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::desk::schedule {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQcalendar>("QuellinSystemOne.PQcalendar", "/Calendar.asp");
  pages.add<PQcalendarevent>("QuellinSystemOne.PQcalendarevent", "/CalendarEvent.asp");
  pages.add<PQcalendarevented>("QuellinSystemOne.PQcalendarevented", "/CalendarEventEdit.asp");
  pages.add<PQcalendareventdi>("QuellinSystemOne.PQcalendareventdi", "/CalendarEventDisplay.asp");
  pages.add<PQcalendareventin>("QuellinSystemOne.PQcalendareventin", "/CalendarEventInfo.asp");
  pages.add<PQcalendareventaw>("QuellinSystemOne.PQcalendareventaw", "/CalendarEventAware.asp");
  pages.add<PQcalendarbottom>("QuellinSystemOne.PQcalendarbottom", "/CalendarBottom.asp", runtime::Reach::Outsiders);
  pages.add<PQcalendarbottom1>("QuellinSystemOne.PQcalendarbottom1", "/CalendarBottom1.asp");
  pages.add<PQcalendarbottom2>("QuellinSystemOne.PQcalendarbottom2", "/CalendarBottom2.asp");
  pages.add<PQcalendarbottom3>("QuellinSystemOne.PQcalendarbottom3", "/CalendarBottom3.asp");
  pages.add<PQdelclendarbotto>("QuellinSystemOne.PQdelclendarbotto", "/DelClendarBottom.asp");
}

}  // namespace lumora::desk::schedule
