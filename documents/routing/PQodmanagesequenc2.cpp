// Deletes one work point of a document's flow, after the current point
// only; the others keep their numbers.
#include "documents/routing/pages.h"

#include "documents/routing/point_pages.h"

namespace lumora::documents::routing {

void PQodmanagesequenc2::I_init(runtime::PageContext& ctx) { runtime::record_points::runPointDelete(ctx, kDocumentPoints); }

}  // namespace lumora::documents::routing
