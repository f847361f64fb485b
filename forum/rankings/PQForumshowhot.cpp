// The 25 most read topics of all boards.
#include "forum/rankings/pages.h"

#include "forum/rankings/ranking.h"

namespace lumora::forum::rankings {

void PQForumshowhot::I_init(runtime::PageContext& ctx) {
  writeRanking(ctx, {"BBS论坛-点击最多25篇主题", "d.fdhittime", Blanks::Lead});
}

}  // namespace lumora::forum::rankings
