// The processing history of one of the signed-in customer's own requests:
// the staff history with the handlers' names as plain text. Anyone else
// reads the empty history of an unknown number.
#include "helpdesk/customer/pages.h"

#include "helpdesk/request_access.h"
#include "helpdesk/request_history.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::customer {
namespace {

constexpr runtime::record_handling::HistoryPage kPage = [] {
  runtime::record_handling::HistoryPage page = kRequestHistory;
  page.personLink = false;
  return page;
}();

}  // namespace

void PQHelhomeqafeeddi::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["QANumber"];
  runtime::record_handling::writeHistory(ctx, runtime::record_handling::kRequestRecords, kPage, number,
                                         customerOwnsRequest(ctx, number));
}

}  // namespace lumora::helpdesk::customer
