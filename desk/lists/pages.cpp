// The page table of the personal lists and shared dictionaries (QuellinSystemTwo).
#include "desk/lists/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::desk::lists {

// Ties each page class of this group to its registered name and to the address that requests use;
// a page left out here has no entry in the table.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQoacardclassedit>("QuellinSystemTwo.PQoacardclassedit", "/OA_CardClassEdit.asp");
  // Reach::Outsiders goes to the pages that merely hold frames. The editors and the directory are
  // registered without it.
  pages.add<PQoacardclasstab>("QuellinSystemTwo.PQoacardclasstab", "/OA_CardClassTab.asp", runtime::Reach::Outsiders);
  pages.add<PQoadictionary>("QuellinSystemTwo.PQoadictionary", "/OA_Dictionary.asp");
  pages.add<PQoaweblinkedit>("QuellinSystemTwo.PQoaweblinkedit", "/OA_WebLinkEdit.asp");
  pages.add<PQoaweblinktab>("QuellinSystemTwo.PQoaweblinktab", "/OA_WebLinkTab.asp", runtime::Reach::Outsiders);
  pages.add<PQoazip>("QuellinSystemTwo.PQoazip", "/OA_Zip.asp", runtime::Reach::Outsiders);
  pages.add<PQoazipgraph>("QuellinSystemTwo.PQoazipgraph", "/OA_ZipGraph.asp");
  pages.add<PQoaziplist>("QuellinSystemTwo.PQoaziplist", "/OA_ZipList.asp", runtime::PageKind::View);
}

}  // namespace lumora::desk::lists
