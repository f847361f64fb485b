// Gives a customer's own stored request its work points from the default
// flow template and starts the flow, in one transaction. A request whose
// flow has started keeps its points and records; only a template marked
// default is copied. The start counts as one of the customer's stores.
#include "helpdesk/customer/pages.h"

#include <optional>
#include <string>

#include "helpdesk/customer/customer_requests.h"
#include "helpdesk/request_flow.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/account_lists.h"
#include "platform/value/whole.h"

namespace lumora::helpdesk::customer {
namespace {

constexpr std::string_view kHome = "customerhome/first.htm";

// The posted template when it is one marked default, else the default one.
std::optional<long long> chosenTemplate(runtime::PageContext& ctx) {
  const std::optional<long long> posted = whole::read(ctx.request["FileModel"], whole::kKey);
  if (posted && !ctx.db().query("SELECT QAID FROM QA_FileModel WHERE QAID = ? AND IsDefault = '1'", {*posted}).eof())
    return posted;
  return defaultTemplate(ctx.db());
}

}  // namespace

void PQHelhomeqamanage5::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  runtime::requireCustomer(ctx, "../");
  const Value number = ctx.request["QANumber"];
  if (number.isBlank() || ctx.request["FileModel"].isBlank()) runtime::endPage();
  const db::Recordset rs =
      ctx.db().query("SELECT QANumber, Author, CurrentStag FROM QA_Manage WHERE QANumber = ?", {number});
  const std::string customer = runtime::currentCustomer(ctx);
  if (rs.eof() || !runtime::sameAccount(rs["Author"].toText(), customer)) runtime::endPage();
  FlowStart started = FlowStart::Unchanged;
  {
    auto tx = ctx.db().begin();
    if (rs["CurrentStag"].toInt64() == 0) {
      if (const auto past = runtime::takePortalStore(ctx, customer, runtime::postedStore(ctx.request)))
        runtime::messageBoxURL(ctx, 1, *past, kHome, runtime::kWholeReturn);
      if (const std::optional<long long> model = chosenTemplate(ctx)) applyTemplate(ctx.db(), rs["QANumber"], *model);
      started = startFlow(ctx.db(), rs["QANumber"]);
    }
    tx.commit();
  }
  if (started == FlowStart::NoHandler) runtime::messageBoxURL(ctx, 1, kNoHandlerText, kHome, runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "请求提交成功，请等待处理！", kHome, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::customer
