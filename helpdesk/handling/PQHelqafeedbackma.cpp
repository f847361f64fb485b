// The processing frame of one request: the processing form, the history,
// the request as entered and the customer's record in four tabs.
#include "helpdesk/handling/pages.h"

#include "helpdesk/request_frame.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::handling {

void PQHelqafeedbackma::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value number = ctx.request["QANumber"];
  const db::Recordset request = ctx.db().query("SELECT UserName FROM QA_Manage WHERE QANumber = ?", {number});
  if (request.eof()) runtime::endPage();
  writeRequestFrame(ctx, number,
                    {{"请求处理", requestAddress("QA_FeedBack.asp", number, "")},
                     {"请求处理过程", requestAddress("QA_FeedDis.asp", number)},
                     {"请求内容", requestAddress("QA_ManageDis.asp", number)},
                     {"客户资料", "../Usr_InfoDetail.asp?id=" + url::param(request["UserName"]) +
                                      "&CurrentUsrID=ZQ_Customer&TableType=C&btnClose=None"}});
}

}  // namespace lumora::helpdesk::handling
