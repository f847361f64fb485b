// The signed-in customer's request form: a new request under the number
// the form makes of his account and the time, or one of his own requests
// while its flow has not started.
#include "helpdesk/customer/pages.h"

#include <optional>
#include <string>

#include "helpdesk/request_form.h"
#include "platform/value/vb.h"
#include "runtime/access/customer_session.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::customer {
namespace {

constexpr std::string_view kList = "HelpDesk/HomeQA_ManageList.asp";

// One of the customer's own requests while he may still change it;
// otherwise the page ends in the box that says why.
RequestFormValues ownRequest(runtime::PageContext& ctx, const std::string& customer) {
  const std::optional<long long> key = ctx.request.number("QAID");
  if (!key) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  const db::Recordset rs = ctx.db().query(
      "SELECT QAID, QANumber, UserName, ReqTypeID, ImpDegree, ODSubject, ODContent, CurrentStag FROM QA_Manage"
      " WHERE QAID = ? AND " + runtime::accountIsSql("Author"),
      {*key, customer});
  if (rs.eof()) runtime::messageBoxURL(ctx, 1, kRequestGone, kList, runtime::kWholeReturn);
  if (rs["CurrentStag"].toInt64() != 0) runtime::messageBoxURL(ctx, 1, kRequestStarted, kList, runtime::kWholeReturn);
  return {rs["QAID"],           rs["QANumber"].toText(),   rs["UserName"].toText(), rs["ImpDegree"].toText(),
          rs["ODSubject"].toText(), rs["ODContent"].toText(), rs["ReqTypeID"]};
}

}  // namespace

void PQHelhomeqamanage::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::requireCustomer(ctx, "../");
  ctx.response.setExpires(-1);
  const std::string customer = runtime::currentCustomer(ctx);
  const std::string mode = ctx.request["AddOrEdit"].toText();
  const bool edit = mode == "edit";
  RequestFormValues request;
  if (edit) request = ownRequest(ctx, customer);
  else request.number = newRequestNumber(customer, "-", ctx.now());
  writeRequestForm(ctx,
                   {.ownScript = "",
                    .menubar = "no",
                    .action = "HomeQA_ManageDo.asp",
                    .title = edit ? "修改服务请求" : "新建服务请求",
                    .customerPart = "<input type=\"hidden\" name=\"UserName\" value=\"" + html::attr(customer) + "\">\n",
                    .focusCustomer = false,
                    .attachmentIds = true},
                   request, mode);
}

}  // namespace lumora::helpdesk::customer
