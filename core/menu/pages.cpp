// The page table of the tree menu, the top bar and the chime
// (QuellinSystemThree).
#include "core/menu/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::menu {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQtreemenu>("QuellinSystemThree.PQtreemenu", "/treemenu.asp");
  pages.add<PQtop>("QuellinSystemThree.PQtop", "/top.asp");
  pages.add<PQsound>("QuellinSystemThree.PQsound", "/sound.asp", runtime::Reach::Outsiders);
  pages.add<PQsysmonitor>("QuellinSystemThree.PQsysmonitor", "/sysmonitor.asp");
}

}  // namespace lumora::core::menu
