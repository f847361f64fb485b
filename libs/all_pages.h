// Every page class of the three page libraries.
#pragma once

#include "runtime/frame/page_registry.h"

namespace lumora::libs {

void registerQuellinSystemOne(runtime::PageRegistry& pages);
void registerQuellinSystemTwo(runtime::PageRegistry& pages);
void registerQuellinSystemThree(runtime::PageRegistry& pages);
// All three, in order.
void registerAllPages(runtime::PageRegistry& pages);

}  // namespace lumora::libs
