// The picker's right test.
#include "materials/catalogue/access.h"

#include "runtime/access/rights.h"

namespace lumora::materials::catalogue {

// Asks for five right codes in turn and stops at the first one held; holding none gives false.
bool mayPickMaterials(runtime::PageContext& ctx) {
  for (const char* code : {"CHKFIN01", "CHKFIN02", "CHKFIN03", "CHKFIN06", "CHKFIN09"})
    if (runtime::haspower(ctx, code)) return true;
  return false;
}

}  // namespace lumora::materials::catalogue
