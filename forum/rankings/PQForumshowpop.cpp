// The 25 most answered topics of all boards.
#include "forum/rankings/pages.h"

#include "forum/rankings/ranking.h"

namespace lumora::forum::rankings {

void PQForumshowpop::I_init(runtime::PageContext& ctx) {
  writeRanking(ctx, {"BBS论坛-回复最多25篇主题", "d.fdReplyCount", Blanks::None});
}

}  // namespace lumora::forum::rankings
