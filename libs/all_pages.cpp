// Loads the three page libraries into one table.
#include "libs/all_pages.h"

namespace lumora::libs {

void registerAllPages(runtime::PageRegistry& pages) {
  registerQuellinSystemOne(pages);
  registerQuellinSystemTwo(pages);
  registerQuellinSystemThree(pages);
}

}  // namespace lumora::libs
