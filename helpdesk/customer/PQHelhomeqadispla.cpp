// The customers' display frame of one request: its processing history
// first, then the request as entered. Only the customer who entered it
// gets a frame; anyone else gets the empty answer of an unknown number.
#include "helpdesk/customer/pages.h"

#include "helpdesk/request_frame.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::customer {

void PQHelhomeqadispla::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  const Value number = ctx.request["QANumber"];
  writeRequestFrame(ctx, number,
                    {{"请求处理过程", requestAddress("HomeQA_FeedDis.asp", number)},
                     {"请求原稿", requestAddress("QA_ManageDis.asp", number)}},
                    FrameReaders::OwnCustomer);
}

}  // namespace lumora::helpdesk::customer
