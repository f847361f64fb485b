// The page table of the main frame and the classic menu (QuellinSystemTwo).
#include "core/frame/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::frame {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQmain>("QuellinSystemTwo.PQmain", "/main.asp");
  pages.add<PQmenumain>("QuellinSystemTwo.PQmenumain", "/MenuMain.asp");
  pages.add<PQloadmenu>("QuellinSystemTwo.PQloadmenu", "/loadmenu.asp", runtime::Reach::Outsiders);
  pages.add<PQleft>("QuellinSystemTwo.PQleft", "/left.asp", runtime::Reach::Outsiders);
  pages.add<PQleftmenu>("QuellinSystemTwo.PQleftmenu", "/Leftmenu.asp");
}

}  // namespace lumora::core::frame
