// The page table of the business cards (QuellinSystemOne).
#include "desk/cards/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::desk::cards {

// Registers the five card pages under their names and paths; only the list is marked as a view.
// Links and forms in the pages repeat some of these paths, so a change has to be made in both
// places.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQaddress>("QuellinSystemOne.PQaddress", "/Address.asp");
  pages.add<PQaddresslistlist>("QuellinSystemOne.PQaddresslistlist", "/AddressListList.asp", runtime::PageKind::View);
  pages.add<PQaddresslistinfo>("QuellinSystemOne.PQaddresslistinfo", "/AddressListInfor.asp");
  pages.add<PQaddresslistinfo2>("QuellinSystemOne.PQaddresslistinfo2", "/AddressListInforDo.asp");
  pages.add<PQaddresslistdel>("QuellinSystemOne.PQaddresslistdel", "/AddressListDel.asp");
}

}  // namespace lumora::desk::cards
