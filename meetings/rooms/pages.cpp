// The page table of the meeting rooms (QuellinSystemTwo).
#include "meetings/rooms/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::meetings::rooms {

// Ties each page class to its registered name and its address. The pages write these addresses by
// hand in links, form actions and redirects, so an address changed here must be changed there too.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQMeemeetingrooml>("QuellinSystemTwo.PQMeemeetingrooml", "/meetingroom/MeetingRoomList.asp");
  pages.add<PQMeemeetingroomi>("QuellinSystemTwo.PQMeemeetingroomi", "/meetingroom/MeetingRoomInfor.asp");
  pages.add<PQMeemeetingroomi3>("QuellinSystemTwo.PQMeemeetingroomi3", "/meetingroom/MeetingRoomInforDo.asp");
  pages.add<PQMeemeetingroomi2>("QuellinSystemTwo.PQMeemeetingroomi2", "/meetingroom/MeetingRoomInforDis.asp", runtime::PageKind::View);
  pages.add<PQMeemeetingroomd>("QuellinSystemTwo.PQMeemeetingroomd", "/meetingroom/MeetingRoomDel.asp");
  // This page and the wait page are open to outsiders, but the wait page only leads on to
  // MeetingRoomDel.asp, which is registered without that reach and tests the right itself before
  // it deletes.
  pages.add<PQMeedelmeetingro>("QuellinSystemTwo.PQMeedelmeetingro", "/meetingroom/DelMeetingRoom.asp", runtime::Reach::Outsiders);
  pages.add<PQMeedelmeetingro2>("QuellinSystemTwo.PQMeedelmeetingro2", "/meetingroom/DelMeetingRoomWait.asp", runtime::Reach::Outsiders);
  pages.add<PQMeemeetingroomu2>("QuellinSystemTwo.PQMeemeetingroomu2", "/meetingroom/MeetingRoom_UseInfo.asp");
  pages.add<PQMeemeetingroomu>("QuellinSystemTwo.PQMeemeetingroomu", "/meetingroom/MeetingRoom_UseCondition.asp", runtime::PageKind::View);
  // Outsiders may load this frame page since it holds no room data; the list inside the frame is
  // registered without that reach.
  pages.add<PQMeemeetingrooml3>("QuellinSystemTwo.PQMeemeetingrooml3", "/meetingroom/MeetingRoom_ListShortMain.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQMeemeetingrooml2>("QuellinSystemTwo.PQMeemeetingrooml2", "/meetingroom/MeetingRoom_ListShort.asp", runtime::PageKind::View);
}

}  // namespace lumora::meetings::rooms
