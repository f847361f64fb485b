// The processing history of one request: for each work point in flow order
// the records its handlers passed on. Only for a staff session that may
// open the request; bodies and subjects go through the sanitizer.
#include "helpdesk/handling/pages.h"

#include "helpdesk/request_access.h"
#include "helpdesk/request_history.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::handling {

void PQHelqafeeddis::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["QANumber"];
  // Customers read their own history page; a visitor reads none.
  runtime::record_handling::writeHistory(ctx, runtime::record_handling::kRequestRecords, kRequestHistory, number,
                                         isStaffSession(ctx) && mayOpenRequest(ctx, number));
}

}  // namespace lumora::helpdesk::handling
