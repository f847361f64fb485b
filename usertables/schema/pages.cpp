// The page table of the user-defined table schema (QuellinSystemThree).
#include "usertables/schema/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::usertables::schema {

// Binds each page class to its registered name and the address it answers. The two field form
// pages are registered as views, and the frameset among them also with Reach::Outsiders; the other
// three leave both arguments out.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQusrtable>("QuellinSystemThree.PQusrtable", "/Usr_Table.asp");
  pages.add<PQusrfieldcreate>("QuellinSystemThree.PQusrfieldcreate", "/Usr_FieldCreate.asp", runtime::PageKind::View);
  pages.add<PQusrfieldcreatem>("QuellinSystemThree.PQusrfieldcreatem", "/Usr_FieldCreateMain.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQusrfieldcreateu>("QuellinSystemThree.PQusrfieldcreateu", "/Usr_FieldCreateUpdate.asp");
  pages.add<PQusrtabledelete>("QuellinSystemThree.PQusrtabledelete", "/Usr_TableDelete.asp");
}

}  // namespace lumora::usertables::schema
