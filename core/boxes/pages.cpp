// The page table of the message boxes (QuellinSystemTwo).
#include "core/boxes/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::boxes {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQmessageboxurl>("QuellinSystemTwo.PQmessageboxurl", "/MessageBoxURL.asp");
  pages.add<PQmessageboxpurl>("QuellinSystemTwo.PQmessageboxpurl", "/MessageBoxPURL.asp");
  pages.add<PQmessageboxclose>("QuellinSystemTwo.PQmessageboxclose", "/MessageBoxClose.asp");
  pages.add<PQmessageboxretur>("QuellinSystemTwo.PQmessageboxretur", "/MessageBoxReturn.asp");
  pages.add<PQmessageboxnone>("QuellinSystemTwo.PQmessageboxnone", "/MessageboxNone.asp");
  pages.add<PQmsgsessionurl>("QuellinSystemTwo.PQmsgsessionurl", "/MsgSessionURL.asp");
  pages.add<PQmsgurl>("QuellinSystemTwo.PQmsgurl", "/MsgURL.asp");
  pages.add<PQmessagedis>("QuellinSystemTwo.PQmessagedis", "/messagedis.asp");
  pages.add<PQmsg>("QuellinSystemTwo.PQmsg", "/Msg.asp");
  pages.add<PQMeefullscreen>("QuellinSystemTwo.PQMeefullscreen", "/meetingroom/FullScreen.asp");
}

}  // namespace lumora::core::boxes
