// The page table of the online presence (QuellinSystemTwo).
#include "messaging/presence/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::messaging::presence {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQonlinepeoplelis>("QuellinSystemTwo.PQonlinepeoplelis", "/OnLinePeopleList.asp");
  pages.add<PQonlinepeoplelis2>("QuellinSystemTwo.PQonlinepeoplelis2", "/OnlinePeopleListRefresh.asp");
  pages.add<PQonlinepeopletre>("QuellinSystemTwo.PQonlinepeopletre", "/OnlinePeopleTree.asp");
  pages.add<PQinmeetingpeople>("QuellinSystemTwo.PQinmeetingpeople", "/InMeetingPeopleList.asp");
  pages.add<PQnetmeeting>("QuellinSystemTwo.PQnetmeeting", "/netmeeting.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
}

}  // namespace lumora::messaging::presence
