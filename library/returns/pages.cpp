// The page table of the library's returns and queries (QuellinSystemOne).
#include "library/returns/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::library::returns {

// Links and forms name these addresses in their own text: the return list's row link goes to
// Book_Return.asp and the return form posts to BOOK_ReturnDo.asp. A changed address must be
// changed there as well.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQBoobookreturnli>("QuellinSystemOne.PQBoobookreturnli", "/book/BOOK_ReturnList.asp");
  pages.add<PQBookbookreturn>("QuellinSystemOne.PQBookbookreturn", "/book/Book_Return.asp");
  pages.add<PQBoobookreturndo>("QuellinSystemOne.PQBoobookreturndo", "/book/BOOK_ReturnDo.asp");
  pages.add<PQBoobookreturnde>("QuellinSystemOne.PQBoobookreturnde", "/book/BOOK_ReturnDel.asp");
  pages.add<PQBoobooksearchtj>("QuellinSystemOne.PQBoobooksearchtj", "/book/Book_SearchTJ.asp", runtime::PageKind::View);
  pages.add<PQBoobookusersear>("QuellinSystemOne.PQBoobookusersear", "/book/BOOK_UserSearch.asp");
}

}  // namespace lumora::library::returns
