// The page table of the forum's rankings and search (QuellinSystemOne).
#include "forum/rankings/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::forum::rankings {

// Binds each page class to its name and request path. Only the search form passes a Reach; the
// other pages take the registry's default. A class declared in pages.h gets its path here, so a
// new page needs a line in this table too.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQForumshownewly>("QuellinSystemOne.PQForumshownewly", "/forum/Show_newly.asp");
  pages.add<PQForumshowhot>("QuellinSystemOne.PQForumshowhot", "/forum/Show_hot.asp");
  pages.add<PQForumshowpop>("QuellinSystemOne.PQForumshowpop", "/forum/Show_pop.asp");
  pages.add<PQForumhot>("QuellinSystemOne.PQForumhot", "/forum/Hot.asp");
  pages.add<PQForumuserhot>("QuellinSystemOne.PQForumuserhot", "/forum/UserHot.asp");
  pages.add<PQForumsearch>("QuellinSystemOne.PQForumsearch", "/forum/search.asp", runtime::Reach::Outsiders);
  pages.add<PQForsearchresult>("QuellinSystemOne.PQForsearchresult", "/forum/Search_Result.asp");
}

}  // namespace lumora::forum::rankings
