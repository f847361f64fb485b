// The page table of the work-plan pages in QuellinSystemThree.
#include "runtime/frame/page_registry.h"
#include "workplan/log_scope.h"

namespace lumora::workplan {

namespace plans { void registerSystemThree(runtime::PageRegistry& pages); }
namespace progress { void registerSystemThree(runtime::PageRegistry& pages); }
namespace logs { void registerSystemThree(runtime::PageRegistry& pages); }
namespace reports { void registerSystemThree(runtime::PageRegistry& pages); }
namespace overviews { void registerSystemThree(runtime::PageRegistry& pages); }

// Passes one registry to the registration function of each work-plan area and then to
// registerFileListings, so a single call reaches them all. A new area needs a forward declaration
// above as well as a call here.
void registerSystemThree(runtime::PageRegistry& pages) {
  plans::registerSystemThree(pages);
  progress::registerSystemThree(pages);
  logs::registerSystemThree(pages);
  reports::registerSystemThree(pages);
  overviews::registerSystemThree(pages);
  registerFileListings(pages);
}

}  // namespace lumora::workplan
