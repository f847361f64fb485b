// The page table of the library catalogue (QuellinSystemOne).
#include "library/catalogue/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::library::catalogue {

// Ties each catalogue page class to its program name and its address under /book/. The list, the
// condition dialog and the single-material display are registered as View; the form, the save, the
// delete and the types editor name no kind and take the default of add.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQBookbooklist>("QuellinSystemOne.PQBookbooklist", "/book/Book_List.asp", runtime::PageKind::View);
  pages.add<PQBoobooksearcond>("QuellinSystemOne.PQBoobooksearcond", "/book/BOOK_SearCondition.asp", runtime::PageKind::View);
  pages.add<PQBookbookinfor>("QuellinSystemOne.PQBookbookinfor", "/book/Book_Infor.asp");
  pages.add<PQBoobookinfordo>("QuellinSystemOne.PQBoobookinfordo", "/book/BOOK_InforDo.asp");
  pages.add<PQBoobookdisplay>("QuellinSystemOne.PQBoobookdisplay", "/book/Book_Display.asp", runtime::PageKind::View);
  pages.add<PQBoobooklistdel>("QuellinSystemOne.PQBoobooklistdel", "/book/Book_listDel.asp");
  pages.add<PQBoobookdictiona>("QuellinSystemOne.PQBoobookdictiona", "/book/Book_DictionaryEdit.asp");
}

}  // namespace lumora::library::catalogue
