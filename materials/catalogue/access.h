// Who may use the material picker: the holders of a right whose forms open
// it (stock-in, stock-out, the unchecked bills, the store-room flow and the
// stock-goods ledger).
#pragma once

#include "runtime/frame/page.h"

namespace lumora::materials::catalogue {

bool mayPickMaterials(runtime::PageContext& ctx);

}  // namespace lumora::materials::catalogue
