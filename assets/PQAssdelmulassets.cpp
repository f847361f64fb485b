// The confirm box of the asset multi-delete; it carries the list on.
#include "assets/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::assets {

void PQAssdelmulassets::I_init(runtime::PageContext& ctx) {
  runtime::writeConfirmPage(ctx, {.action = "DelMulAssetsWait.asp",
                                  .question = "您确信要删除选择资产吗？",
                                  .shownValue = "",
                                  .afterValue = "",
                                  .reminder = "<b><font color=\"red\">提醒：</font></b>删除资产，同时会删除以下级联信息："
                                              "<br><ul><li>该资产所有所属信息。</li></ul>",
                                  .keyField = "dellist",
                                  .assets = "../"});
}

}  // namespace lumora::assets
