// The page table of the forum's administration (QuellinSystemOne).
#include "forum/admin/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::forum::admin {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQForoaclassinfor>("QuellinSystemOne.PQForoaclassinfor", "/forum/OA_ClassInfor.asp");
  pages.add<PQForumtypeforum>("QuellinSystemOne.PQForumtypeforum", "/forum/Type_Forum.asp");
  pages.add<PQForumsetbanzhu>("QuellinSystemOne.PQForumsetbanzhu", "/forum/Set_BanZhu.asp");
  pages.add<PQFortypeforum1>("QuellinSystemOne.PQFortypeforum1", "/forum/Type_Forum1.asp");
}

}  // namespace lumora::forum::admin
