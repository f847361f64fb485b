// Saves one work point of a document's flow: a new point right after a
// given one (the later points move down by one), or the changes to a point.
#include "documents/routing/pages.h"

#include "documents/routing/point_pages.h"

namespace lumora::documents::routing {

void PQodmanagesequenc6::I_init(runtime::PageContext& ctx) { runtime::record_points::runPointSave(ctx, kDocumentPoints); }

}  // namespace lumora::documents::routing
