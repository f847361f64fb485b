// The page table of the meeting rooms (QuellinSystemOne). The window's
// script and the message service answer script for the window's own
// script element.
#include "chat/rooms/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::chat::rooms {

void registerSystemOne(runtime::PageRegistry& pages) {
  using runtime::PageKind;
  pages.add<PQChaoaroomlist>("QuellinSystemOne.PQChaoaroomlist", "/ChatMeeting/OA_RoomList.asp");
  pages.add<PQChaispassword>("QuellinSystemOne.PQChaispassword", "/ChatMeeting/ISPassword.asp");
  pages.add<PQChachat>("QuellinSystemOne.PQChachat", "/ChatMeeting/chat.asp", runtime::Reach::Outsiders);
  pages.add<PQChabottom>("QuellinSystemOne.PQChabottom", "/ChatMeeting/bottom.asp", runtime::Reach::Outsiders);
  pages.add<PQChachatout>("QuellinSystemOne.PQChachatout", "/ChatMeeting/chatout.asp", PageKind::Script, runtime::Reach::Outsiders);
  pages.add<PQChatmeetinglib>("QuellinSystemOne.PQChatmeetinglib", "/ChatMeeting/lib.asp", PageKind::Script, runtime::Reach::Outsiders);
  pages.add<PQChalogin>("QuellinSystemOne.PQChalogin", "/ChatMeeting/login.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::chat::rooms
