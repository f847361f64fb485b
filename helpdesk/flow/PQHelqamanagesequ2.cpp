// Deletes one work point of a request's flow, after the current point
// only; the others keep their numbers.
#include "helpdesk/flow/pages.h"

#include "helpdesk/flow/work_point_pages.h"

namespace lumora::helpdesk::flow {

void PQHelqamanagesequ2::I_init(runtime::PageContext& ctx) { runtime::record_points::runPointDelete(ctx, kRequestPoints); }

}  // namespace lumora::helpdesk::flow
