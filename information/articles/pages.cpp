// The page table of the information articles (QuellinSystemTwo).
#include "information/articles/pages.h"

#include "information/articles/file_rules.h"
#include "runtime/frame/page_registry.h"

namespace lumora::information::articles {

// Ties the article page classes to their addresses and names in the registry, then adds the file
// listings of the same module. The condition dialog and the print view are entered twice, once per
// folder, through subclasses that differ in the flag they hand to their shared base.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQInfoainforlist>("QuellinSystemTwo.PQInfoainforlist", "/information/OA_InforList.asp", runtime::Reach::Outsiders);
  // This entry and the next two, which lead to changes, name no reach and leave it to add, unlike
  // the entries marked Outsiders.
  pages.add<PQInfoainfor>("QuellinSystemTwo.PQInfoainfor", "/information/OA_Infor.asp");
  pages.add<PQInfoainfordo>("QuellinSystemTwo.PQInfoainfordo", "/information/OA_InforDo.asp");
  pages.add<PQInfmulinfordel>("QuellinSystemTwo.PQInfmulinfordel", "/information/MulInforDel.asp");
  pages.add<PQInfoacondition>("QuellinSystemTwo.PQInfoacondition", "/InforForWeb/OA_Condition.asp", runtime::Reach::Outsiders);
  pages.add<PQInfoacondition2>("QuellinSystemTwo.PQInfoacondition2", "/information/OA_Condition.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQInfoainfordis>("QuellinSystemTwo.PQInfoainfordis", "/InforForWeb/OA_InforDis.asp", runtime::Reach::Outsiders);
  pages.add<PQInfoainfordis2>("QuellinSystemTwo.PQInfoainfordis2", "/information/OA_InforDis.asp", runtime::Reach::Outsiders);
  pages.add<PQInfuploadclass2>("QuellinSystemTwo.PQInfuploadclass2", "/information/uploadclass.asp", runtime::Reach::Outsiders);
  registerFileListings(pages);
}

}  // namespace lumora::information::articles
