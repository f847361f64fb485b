#include "runtime/includes/PQdbconn.h"

#include "runtime/startup.h"

namespace lumora::runtime {

void PQdbconn::I_init(PageContext& ctx) {
  // The steps run as the page's own statements, so a failure names I_init.
  dbconnSteps(ctx);
}

}  // namespace lumora::runtime
