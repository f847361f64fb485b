// The work-point form of a request's flow: a new point after a given one,
// or the stored values of one point, for those who may change the flow and
// only for the points its state still lets them change.
#include "helpdesk/flow/pages.h"

#include "helpdesk/flow/work_point_pages.h"

namespace lumora::helpdesk::flow {

void PQHelqamanagesequ::I_init(runtime::PageContext& ctx) { runtime::record_points::runPointForm(ctx, kRequestPoints); }

}  // namespace lumora::helpdesk::flow
