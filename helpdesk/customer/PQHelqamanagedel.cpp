// The request delete that the own list and the waiting list link.
#include "helpdesk/customer/customer_requests.h"
#include "helpdesk/customer/pages.h"

namespace lumora::helpdesk::customer {

void PQHelqamanagedel::I_init(runtime::PageContext& ctx) { deleteRequest(ctx); }

}  // namespace lumora::helpdesk::customer
