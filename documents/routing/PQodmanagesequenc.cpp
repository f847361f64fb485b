// The work-point form of a document's flow: a new point after a given one,
// or the stored values of one point, for those who may change the flow and
// only for the points its state still lets them change.
#include "documents/routing/pages.h"

#include "documents/routing/point_pages.h"

namespace lumora::documents::routing {

void PQodmanagesequenc::I_init(runtime::PageContext& ctx) { runtime::record_points::runPointForm(ctx, kDocumentPoints); }

}  // namespace lumora::documents::routing
