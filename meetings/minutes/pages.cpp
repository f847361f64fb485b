// The page table of the meeting minutes (QuellinSystemTwo).
#include "meetings/minutes/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::meetings::minutes {

// Ties the three page classes to their program names and addresses; the list's links and the
// forms' actions use the same file names, so both must change together.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMeeoameetinghea>("QuellinSystemTwo.PQMeeoameetinghea", "/meetingroom/OA_MeetingHeaderList.asp");
  pages.add<PQMeemeetingheade>("QuellinSystemTwo.PQMeemeetingheade", "/meetingroom/MeetingHeaderInfor.asp");
  pages.add<PQMeemeetingheade2>("QuellinSystemTwo.PQMeemeetingheade2", "/meetingroom/MeetingHeaderInforDo.asp");
}

}  // namespace lumora::meetings::minutes
