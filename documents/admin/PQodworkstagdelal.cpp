// Asks before a work stage is deleted; shows the name the list's link carries.
#include "documents/admin/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::admin {

void PQodworkstagdelal::I_init(runtime::PageContext& ctx) {
  runtime::writeConfirmPage(
      ctx, {"OD_WorkStagDelWait.asp", "您确信要删除工作点：", "StagName", "吗？", "", "ODID"},
      {"ODID", "StagName"});
}

}  // namespace lumora::documents::admin
