// The page table of the library's replies and lending (QuellinSystemOne).
#include "library/lending/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::library::lending {

// Ties the reply and lending page classes to their addresses under /book/. Both desks follow the
// same path: a list links to a form, the form posts to a save, and a separate page deletes ticked
// records. The form actions and links in the page classes must match these addresses.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQBoobookreplylis>("QuellinSystemOne.PQBoobookreplylis", "/book/Book_ReplyList.asp");
  pages.add<PQBookbookreply>("QuellinSystemOne.PQBookbookreply", "/book/Book_Reply.asp");
  pages.add<PQBoobookreplydo>("QuellinSystemOne.PQBoobookreplydo", "/book/BOOK_ReplyDo.asp");
  pages.add<PQBoobookreplydel>("QuellinSystemOne.PQBoobookreplydel", "/book/Book_ReplyDel.asp");
  pages.add<PQBoobooklendlist>("QuellinSystemOne.PQBoobooklendlist", "/book/Book_LendList.asp");
  pages.add<PQBookbooklend>("QuellinSystemOne.PQBookbooklend", "/book/Book_Lend.asp");
  pages.add<PQBookbooklenddo>("QuellinSystemOne.PQBookbooklenddo", "/book/BOOK_LendDo.asp");
  pages.add<PQBoobooklenddel>("QuellinSystemOne.PQBoobooklenddel", "/book/BOOK_LendDel.asp");
}

}  // namespace lumora::library::lending
