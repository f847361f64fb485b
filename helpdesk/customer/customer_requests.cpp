// The default flow template and the request delete of the staff lists.
#include "helpdesk/customer/customer_requests.h"

#include <string>

#include "helpdesk/request_flow.h"
#include "helpdesk/request_purge.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/account_lists.h"

namespace lumora::helpdesk::customer {
namespace {

// Finds the default flow template for the customer pages and carries out the staff's delete of a
// single request. deleteRequest reads the request, asks whether the staff member may delete it,
// purges the rows in a transaction and then removes the files. Each way out is endPage or a
// message box, which is what lets it be declared as never returning.
constexpr std::string_view kGone = "对不起，您要删除的请求已经不存在。";
constexpr std::string_view kDeleted = "删除客户请求成功！";
constexpr std::string_view kOwnList = "HelpDesk/QA_Managelist.asp";

bool isWaitingFor(runtime::PageContext& ctx, const Value& number, const std::string& user) {
  const auto waiting = runtime::record_flow::waitingFor(kRequestFlow, user);
  // The number goes in last because its placeholder stands after those of waiting.where;
  // parameters are matched by position.
  std::vector<Value> params = waiting.params;
  params.push_back(number);
  return !ctx.db()
              .query("SELECT m.QAID FROM " + waiting.from + " WHERE " + waiting.where + " AND m.QANumber = ?", params)
              .eof();
}

}  // namespace

std::optional<long long> defaultTemplate(db::Connection& db) {
  // QAID settles equal order numbers: of templates 7, 9 and 4 with OrderNumber 2, 1 and 1, the
  // answer is 4.
  const db::Recordset rs =
      db.query("SELECT QAID FROM QA_FileModel WHERE IsDefault = '1' ORDER BY OrderNumber, QAID LIMIT 1");
  if (rs.eof()) return std::nullopt;
  return rs["QAID"].toInt64();
}

void deleteRequest(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["QANumber"];
  if (number.isBlank()) runtime::endPage();
  const db::Recordset rs = ctx.db().query("SELECT QANumber, Author FROM QA_Manage WHERE QANumber = ?", {number});
  if (rs.eof()) runtime::messageBoxURL(ctx, 1, kGone, kOwnList, runtime::kWholeReturn);
  const std::string user = ctx.session.get("UserName").toText();
  // The waiting check costs a further query and runs only when neither authorship nor the right
  // has settled the matter.
  const bool offered = runtime::sameAccount(rs["Author"].toText(), user) ||
                       runtime::haspower(ctx, Value(std::string(kDeleteAnyRight))) ||
                       isWaitingFor(ctx, rs["QANumber"], user);
  // A request no list offers him is, to him, one that is not there.
  if (!offered) runtime::messageBoxURL(ctx, 1, kGone, kOwnList, runtime::kWholeReturn);
  PurgedRequests purged;
  {
    auto tx = ctx.db().begin();
    purged = purgeRequests(ctx, {RequestSelection::By::Numbers, {rs["QANumber"]}});
    tx.commit();
  }
  // Files go only after the commit, since a rollback could restore the rows but not the files.
  removePurgedFiles(ctx, purged.files);
  // Zero means the request vanished between the first query and the purge, for example through a
  // second delete at the same time.
  if (purged.requests == 0) runtime::messageBoxURL(ctx, 1, kGone, kOwnList, runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, kDeleted, kOwnList, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::customer
