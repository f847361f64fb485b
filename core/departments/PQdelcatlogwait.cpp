// The second step of the folder delete: a notice while the delete runs.
#include "core/departments/pages.h"
#include "runtime/frame/deletes/delete_box.h"

namespace lumora::core::departments {

void PQdelcatlogwait::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "CatlogDel.asp", "ZQID", runtime::WaitLine::Picture);
}

}  // namespace lumora::core::departments
