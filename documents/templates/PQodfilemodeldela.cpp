// Asks before a process template is deleted with its work points.
#include "documents/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::templates {

void PQodfilemodeldela::I_init(runtime::PageContext& ctx) {
  runtime::writeConfirmPage(
      ctx, {"OD_FileModelDelWait.asp", "您确信要删除流程模板：", "ModelName", "吗？", "", "ODID"},
      {"ODID", "ModelName"});
}

}  // namespace lumora::documents::templates
