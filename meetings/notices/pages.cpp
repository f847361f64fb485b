// The page table of the meeting notices (QuellinSystemTwo), with the rules
// of the meetings' files.
#include "meetings/notices/pages.h"

#include "meetings/meeting_access.h"
#include "runtime/frame/page_registry.h"

namespace lumora::meetings::notices {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMeeoameetingreg>("QuellinSystemTwo.PQMeeoameetingreg", "/meetingroom/OA_MeetingRegList.asp");
  pages.add<PQMeemeetinginfor>("QuellinSystemTwo.PQMeemeetinginfor", "/meetingroom/MeetingInfor.asp");
  pages.add<PQMeemeetinginfor2>("QuellinSystemTwo.PQMeemeetinginfor2", "/meetingroom/MeetingInforDo.asp");
  pages.add<PQMeemulmeetingde>("QuellinSystemTwo.PQMeemulmeetingde", "/meetingroom/MulMeetingDel.asp");
  pages.add<PQMeepeopleselect>("QuellinSystemTwo.PQMeepeopleselect", "/meetingroom/PeopleSelect.asp", runtime::PageKind::View);
  addMeetingFileRules(pages);
}

}  // namespace lumora::meetings::notices
