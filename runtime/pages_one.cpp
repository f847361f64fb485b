// The include classes of the shared page code, in QuellinSystemOne.
#include "runtime/includes/PQdbconn.h"
#include "runtime/includes/PQgetsys.h"
#include "runtime/includes/PQhtfunction.h"
#include "runtime/page_registry.h"

namespace lumora::runtime {

void registerSystemOne(PageRegistry& pages) {
  pages.add<PQdbconn>("QuellinSystemOne.PQdbconn", "/dbconn.asp");
  pages.add<PQhtfunction>("QuellinSystemOne.PQhtfunction", "/htfunction.asp");
  pages.add<PQgetsys>("QuellinSystemOne.PQgetsys", "/getsys.asp");
}

}  // namespace lumora::runtime
