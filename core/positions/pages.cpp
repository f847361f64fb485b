// The page table of the positions (QuellinSystemThree).
#include "core/positions/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::positions {

// Enters the page classes of the positions in the registry, each under a dotted name and the path
// it answers. The two notices before a delete are added with Reach::Outsiders and two of the
// windows as PageKind::View; the remaining pages take the registry's defaults, including the
// delete itself, which tests the rights in its own I_init.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQzqdutypower>("QuellinSystemThree.PQzqdutypower", "/ZQ_DutyPower.asp");
  pages.add<PQzqdutypowerdo>("QuellinSystemThree.PQzqdutypowerdo", "/ZQ_DutyPowerDo.asp");
  pages.add<PQzqdutypowerdela>("QuellinSystemThree.PQzqdutypowerdela", "/ZQ_DutyPowerDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQzqdutypowerdelw>("QuellinSystemThree.PQzqdutypowerdelw", "/ZQ_DutyPowerDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQzqdutypowerdel>("QuellinSystemThree.PQzqdutypowerdel", "/ZQ_DutyPowerDel.asp");
  pages.add<PQrolelist>("QuellinSystemThree.PQrolelist", "/RoleList.asp", runtime::PageKind::View);
  pages.add<PQrolelistdo>("QuellinSystemThree.PQrolelistdo", "/RoleListDo.asp");
  pages.add<PQzqdepartdutycop>("QuellinSystemThree.PQzqdepartdutycop", "/ZQ_DepartDutyCopy.asp", runtime::PageKind::View);
}

}  // namespace lumora::core::positions
