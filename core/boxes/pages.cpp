// The page table of the message boxes (QuellinSystemTwo).
#include "core/boxes/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::boxes {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQmessageboxurl>("QuellinSystemTwo.PQmessageboxurl", "/MessageBoxURL.asp", runtime::Reach::Outsiders);
  pages.add<PQmessageboxpurl>("QuellinSystemTwo.PQmessageboxpurl", "/MessageBoxPURL.asp", runtime::Reach::Outsiders);
  pages.add<PQmessageboxclose>("QuellinSystemTwo.PQmessageboxclose", "/MessageBoxClose.asp", runtime::Reach::Outsiders);
  pages.add<PQmessageboxretur>("QuellinSystemTwo.PQmessageboxretur", "/MessageBoxReturn.asp", runtime::Reach::Outsiders);
  pages.add<PQmessageboxnone>("QuellinSystemTwo.PQmessageboxnone", "/MessageboxNone.asp", runtime::Reach::Outsiders);
  pages.add<PQmsgsessionurl>("QuellinSystemTwo.PQmsgsessionurl", "/MsgSessionURL.asp", runtime::Reach::Outsiders);
  pages.add<PQmsgurl>("QuellinSystemTwo.PQmsgurl", "/MsgURL.asp", runtime::Reach::Outsiders);
  pages.add<PQmessagedis>("QuellinSystemTwo.PQmessagedis", "/messagedis.asp", runtime::Reach::Outsiders);
  pages.add<PQmsg>("QuellinSystemTwo.PQmsg", "/Msg.asp", runtime::Reach::Outsiders);
  pages.add<PQMeefullscreen>("QuellinSystemTwo.PQMeefullscreen", "/meetingroom/FullScreen.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::core::boxes
