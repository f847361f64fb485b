// Saves one work point of a request's flow, with its handler rows: a new
// point right after a given one (the later points move down by one), or
// the changes to a point.
#include "helpdesk/flow/pages.h"

#include "helpdesk/flow/work_point_pages.h"

namespace lumora::helpdesk::flow {

void PQHelqamanagesequ6::I_init(runtime::PageContext& ctx) { runtime::record_points::runPointSave(ctx, kRequestPoints); }

}  // namespace lumora::helpdesk::flow
