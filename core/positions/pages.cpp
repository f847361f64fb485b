// The page table of the positions (QuellinSystemThree).
#include "core/positions/pages.h"

#include "runtime/page_registry.h"

namespace lumora::core::positions {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQzqdutypower>("QuellinSystemThree.PQzqdutypower", "/ZQ_DutyPower.asp");
  pages.add<PQzqdutypowerdo>("QuellinSystemThree.PQzqdutypowerdo", "/ZQ_DutyPowerDo.asp");
}

}  // namespace lumora::core::positions
