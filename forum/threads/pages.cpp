// The page table of the forum's threads (QuellinSystemOne).
#include "forum/threads/pages.h"

#include "forum/posts.h"
#include "runtime/frame/page_registry.h"

namespace lumora::forum::threads {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQForumlist>("QuellinSystemOne.PQForumlist", "/forum/List.asp");
  pages.add<PQForumluntan>("QuellinSystemOne.PQForumluntan", "/forum/LunTan.asp");
  pages.add<PQForumread>("QuellinSystemOne.PQForumread", "/forum/Read.asp");
  pages.add<PQForumpost>("QuellinSystemOne.PQForumpost", "/forum/Post.asp");
  pages.add<PQForumreply>("QuellinSystemOne.PQForumreply", "/forum/Reply.asp");
  pages.add<PQForumdelete>("QuellinSystemOne.PQForumdelete", "/forum/delete.asp");
  registerPostPictures(pages);
}

}  // namespace lumora::forum::threads
