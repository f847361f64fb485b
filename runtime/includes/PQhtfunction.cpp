/*
 * Forwards the I_init step of the page to the free function PQhtfunctionI_init.
 */
#include "runtime/includes/PQhtfunction.h"

#include "runtime/startup.h"

namespace lumora::runtime {

void PQhtfunction::I_init(PageContext& ctx) { PQhtfunctionI_init(ctx); }

}  // namespace lumora::runtime
