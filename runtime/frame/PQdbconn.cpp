#include "runtime/frame/PQdbconn.h"

#include "runtime/frame/startup.h"

namespace lumora::runtime::frame {

void PQdbconn::I_init(PageContext& ctx) {
  // The steps run as the page's own statements, so a failure names I_init.
  dbconnSteps(ctx);
}

}  // namespace lumora::runtime::frame
