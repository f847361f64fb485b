// The page table of meeting attendance (QuellinSystemTwo).
#include "meetings/attendance/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::meetings::attendance {

// Ties each page class of meeting attendance to its program name and to the address it answers.
// The two meeting displays and the condition dialog are entered as PageKind::View, while the other
// four leave the kind at its default. The condition dialog is also the one entry that names a
// Reach, Outsiders.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMeeoameetingent>("QuellinSystemTwo.PQMeeoameetingent", "/meetingroom/OA_MeetingEnterList.asp");
  pages.add<PQMeemeetinginfod>("QuellinSystemTwo.PQMeemeetinginfod", "/meetingroom/meetingInfoDis.asp", runtime::PageKind::View);
  pages.add<PQMeemeetingallin>("QuellinSystemTwo.PQMeemeetingallin", "/meetingroom/meetingAllInfoDis.asp", runtime::PageKind::View);
  pages.add<PQMeemeetingfeedb>("QuellinSystemTwo.PQMeemeetingfeedb", "/meetingroom/MeetingFeedBack.asp");
  pages.add<PQMeemeetingfeedb2>("QuellinSystemTwo.PQMeemeetingfeedb2", "/meetingroom/MeetingFeedbackDo.asp");
  pages.add<PQMeeoameetingall>("QuellinSystemTwo.PQMeeoameetingall", "/meetingroom/OA_MeetingALLList.asp");
  pages.add<PQMeeoacondition>("QuellinSystemTwo.PQMeeoacondition", "/meetingroom/OA_Condition.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
}

}  // namespace lumora::meetings::attendance
