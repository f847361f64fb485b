// The wait page of the asset multi-delete.
#include "assets/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::assets {

void PQAssdelmulassets2::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "MulAssetsDel.asp", "dellist", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::assets
