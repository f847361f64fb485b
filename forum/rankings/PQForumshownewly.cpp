// The 25 newest topics of all boards, by the time posted.
#include "forum/rankings/pages.h"

#include "forum/rankings/ranking.h"

namespace lumora::forum::rankings {

void PQForumshownewly::I_init(runtime::PageContext& ctx) {
  writeRanking(ctx, {"BBS论坛-最近25篇主题", "d.fddate", Blanks::None});
}

}  // namespace lumora::forum::rankings
