// The page table of the tree menu, the top bar and the chime.
#include "core/PQsound.h"
#include "core/PQtop.h"
#include "core/PQtreemenu.h"
#include "runtime/page_registry.h"

namespace lumora::core {

void registerMenuPages(runtime::PageRegistry& pages) {
  pages.add<PQtreemenu>("QuellinSystemThree.PQtreemenu", "/treemenu.asp");
  pages.add<PQtop>("QuellinSystemThree.PQtop", "/top.asp");
  pages.add<PQsound>("QuellinSystemThree.PQsound", "/sound.asp");
}

}  // namespace lumora::core
