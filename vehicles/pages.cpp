// The page table of the vehicles (QuellinSystemOne).
#include "runtime/frame/page_registry.h"
#include "vehicles/dispatch/pages.h"
#include "vehicles/register/pages.h"

namespace lumora::vehicles {

void registerSystemOne(runtime::PageRegistry& pages) {
  register_::registerSystemOne(pages);
  dispatch::registerSystemOne(pages);
}

}  // namespace lumora::vehicles
