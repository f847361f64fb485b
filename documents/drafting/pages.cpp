// The page table of official-document drafting (QuellinSystemTwo).
#include "documents/drafting/pages.h"

#include "documents/drafting/file_rules.h"
#include "runtime/frame/page_registry.h"

namespace lumora::documents::drafting {

// Binds the drafting page classes to their names and addresses, then registers the file listings
// for attachments and pictures. Links, forms and redirects elsewhere in the drafting code spell
// these addresses out, so an address changed here must be changed there too.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQodmanage>("QuellinSystemTwo.PQodmanage", "/OD_Manage.asp");
  pages.add<PQodmanagedo>("QuellinSystemTwo.PQodmanagedo", "/OD_ManageDo.asp");
  // Runtime::Reach::Outsiders is given to this box, the delete question and the wait notice, which
  // pass request values on to the next page; the save and the delete themselves keep the default
  // reach.
  pages.add<PQodmanagedonext>("QuellinSystemTwo.PQodmanagedonext", "/OD_ManageDoNext.asp", runtime::Reach::Outsiders);
  pages.add<PQodmanagelist>("QuellinSystemTwo.PQodmanagelist", "/OD_ManageList.asp");
  pages.add<PQoddocument>("QuellinSystemTwo.PQoddocument", "/OD_Document.asp");
  pages.add<PQodmanagedis>("QuellinSystemTwo.PQodmanagedis", "/OD_ManageDis.asp");
  pages.add<PQodmanagedelaler>("QuellinSystemTwo.PQodmanagedelaler", "/OD_ManageDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQodmanagedelwait>("QuellinSystemTwo.PQodmanagedelwait", "/OD_ManageDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQodmanagedel>("QuellinSystemTwo.PQodmanagedel", "/OD_ManageDel.asp");
  pages.add<PQoddisplay>("QuellinSystemTwo.PQoddisplay", "/OD_Display.asp");
  pages.add<PQoddisplayonly>("QuellinSystemTwo.PQoddisplayonly", "/OD_DisplayOnly.asp");
  pages.add<PQodapplylist>("QuellinSystemTwo.PQodapplylist", "/OD_ApplyList.asp");
  registerFileListing(pages);
}

}  // namespace lumora::documents::drafting
