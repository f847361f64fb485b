// The page table of the document library (QuellinSystemTwo).
#include "documents/library/pages.h"

#include "documents/library/library.h"
#include "runtime/frame/page_registry.h"

namespace lumora::documents::library {

// Ties each page class of the library to its page name and its .asp address in the registry it is
// given. The addresses are the ones that the links and scripts of the library write out as plain
// text, so a changed address must be changed there too.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQoadocumentlist>("QuellinSystemTwo.PQoadocumentlist", "/OA_DocumentList.asp");
  pages.add<PQoadocumentinfor>("QuellinSystemTwo.PQoadocumentinfor", "/OA_DocumentInfor.asp");
  pages.add<PQoadocumentinfor2>("QuellinSystemTwo.PQoadocumentinfor2", "/OA_DocumentInforDo.asp");
  pages.add<PQoadocdisplay>("QuellinSystemTwo.PQoadocdisplay", "/OA_DocDisplay.asp");
  pages.add<PQoadocattach>("QuellinSystemTwo.PQoadocattach", "/OA_DocAttach.asp");
  pages.add<PQoadocsearch>("QuellinSystemTwo.PQoadocsearch", "/OA_DocSearch.asp");
  // The address that searchDoc opens; its I_init reads neither the session nor the database.
  pages.add<PQoadosearchcondi>("QuellinSystemTwo.PQoadosearchcondi", "/OA_DoSearchcondition.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQoadoctree>("QuellinSystemTwo.PQoadoctree", "/OA_DocTree.asp");
  pages.add<PQoadocumentdelal>("QuellinSystemTwo.PQoadocumentdelal", "/OA_DocumentDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQoadocumentdelwa>("QuellinSystemTwo.PQoadocumentdelwa", "/OA_DocumentDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQoadocumentdel>("QuellinSystemTwo.PQoadocumentdel", "/OA_DocumentDel.asp");
  // Puts the attachment and picture listings into the same registry, so one call sets up pages and
  // files together.
  registerFileListing(pages);
}

}  // namespace lumora::documents::library
