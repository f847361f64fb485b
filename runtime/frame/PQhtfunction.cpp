#include "runtime/frame/PQhtfunction.h"

#include "runtime/frame/startup.h"

namespace lumora::runtime::frame {

void PQhtfunction::I_init(PageContext& ctx) { PQhtfunctionI_init(ctx); }

}  // namespace lumora::runtime::frame
