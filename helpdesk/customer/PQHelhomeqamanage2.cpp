// The request delete of the customers' folder: a staff page all the same.
#include "helpdesk/customer/customer_requests.h"
#include "helpdesk/customer/pages.h"

namespace lumora::helpdesk::customer {

void PQHelhomeqamanage2::I_init(runtime::PageContext& ctx) { deleteRequest(ctx); }

}  // namespace lumora::helpdesk::customer
