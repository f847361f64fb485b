// The page table of the message boxes and of the own-account pages.
#include "core/PQMeefullscreen.h"
#include "core/PQmessageboxclose.h"
#include "core/PQmessageboxnone.h"
#include "core/PQmessageboxpurl.h"
#include "core/PQmessageboxretur.h"
#include "core/PQmessageboxurl.h"
#include "core/PQmessagedis.h"
#include "core/PQmsg.h"
#include "core/PQmsgsessionurl.h"
#include "core/PQmsgurl.h"
#include "core/PQmyconfig.h"
#include "core/PQmyinfor.h"
#include "core/PQmyinfordo.h"
#include "core/PQnewregister.h"
#include "core/PQnewregisterdo.h"
#include "runtime/page_registry.h"

namespace lumora::core {

void registerBoxPages(runtime::PageRegistry& pages) {
  // Message boxes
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
  // Own account and self-registration
  pages.add<PQmyinfor>("QuellinSystemTwo.PQmyinfor", "/MyInfor.asp");
  pages.add<PQmyinfordo>("QuellinSystemTwo.PQmyinfordo", "/MyInforDo.asp");
  pages.add<PQnewregister>("QuellinSystemTwo.PQnewregister", "/NewRegister.asp");
  pages.add<PQnewregisterdo>("QuellinSystemTwo.PQnewregisterdo", "/NewRegisterDo.asp");
  pages.add<PQmyconfig>("QuellinSystemTwo.PQmyconfig", "/myconfig.asp");
}

}  // namespace lumora::core
