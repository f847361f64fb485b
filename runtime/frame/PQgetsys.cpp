#include "runtime/frame/PQgetsys.h"

namespace lumora::runtime::frame {

void PQgetsys::I_init(PageContext& ctx) {
  ctx.sys.title = "系统客户化设置";
  ctx.db().query("SELECT * FROM Usr_Init");
}

}  // namespace lumora::runtime::frame
