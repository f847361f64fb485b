// The display frame of one request from the own list: its processing
// history first, then the request as entered.
#include "helpdesk/entry/pages.h"

#include "helpdesk/request_frame.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::entry {

void PQHelqadisplayonl::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  const Value number = ctx.request["QANumber"];
  writeRequestFrame(ctx, number, {{"请求处理过程", requestAddress("QA_FeedDis.asp", number)},
                                  {"请求原稿", requestAddress("QA_ManageDis.asp", number)}});
}

}  // namespace lumora::helpdesk::entry
