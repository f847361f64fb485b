// The page table of the library's borrow requests (QuellinSystemOne).
#include "library/borrowing/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::library::borrowing {

// The file names here must agree with those the pages write into their links and form actions, for
// example Book_Borrow.asp in the own list's edit link.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQBookbookborrow>("QuellinSystemOne.PQBookbookborrow", "/book/Book_Borrow.asp");
  pages.add<PQBoobookborrowdo>("QuellinSystemOne.PQBoobookborrowdo", "/book/BOOK_BorrowDo.asp");
  // The record window is the one page here registered with an explicit kind, View; the others take
  // the default of add.
  pages.add<PQBoobookborrowin>("QuellinSystemOne.PQBoobookborrowin", "/book/Book_BorrowInfor.asp", runtime::PageKind::View);
  pages.add<PQBoobookborrowli>("QuellinSystemOne.PQBoobookborrowli", "/book/Book_BorrowList.asp");
  pages.add<PQBoobookborrowde>("QuellinSystemOne.PQBoobookborrowde", "/book/Book_BorrowDel.asp");
}

}  // namespace lumora::library::borrowing
