// The display frame of one request from the query: the knowledge-base form
// for holders of its right, the processing history and the request.
#include "helpdesk/query/pages.h"

#include "helpdesk/request_frame.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::query {

void PQHelqadisplay::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["QANumber"];
  std::vector<runtime::RecordTab> tabs;
  if (runtime::haspower(ctx, "CHKQAA07"))
    tabs.push_back({"解决方案加入知识库", requestAddress("QA_DocumentInfor.asp", number, "&AddOrEdit=add")});
  tabs.push_back({"请求处理过程", requestAddress("QA_FeedDis.asp", number)});
  tabs.push_back({"请求内容", requestAddress("QA_ManageDis.asp", number)});
  writeRequestFrame(ctx, number, tabs);
}

}  // namespace lumora::helpdesk::query
