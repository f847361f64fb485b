// The page table of the main frame and the classic menu.
#include "core/PQleft.h"
#include "core/PQleftmenu.h"
#include "core/PQloadmenu.h"
#include "core/PQmain.h"
#include "core/PQmenumain.h"
#include "runtime/page_registry.h"

namespace lumora::core {

void registerFramePages(runtime::PageRegistry& pages) {
  pages.add<PQmain>("QuellinSystemTwo.PQmain", "/main.asp");
  pages.add<PQmenumain>("QuellinSystemTwo.PQmenumain", "/MenuMain.asp");
  pages.add<PQloadmenu>("QuellinSystemTwo.PQloadmenu", "/loadmenu.asp");
  pages.add<PQleft>("QuellinSystemTwo.PQleft", "/left.asp");
  pages.add<PQleftmenu>("QuellinSystemTwo.PQleftmenu", "/Leftmenu.asp");
}

}  // namespace lumora::core
