// Deletes the customers whose accounts the list names ("*" between them),
// each with all of its requests and everything the help desk holds for
// them, in one transaction; the files go after the commit. Staff accounts
// and their rows are never touched.
#include "helpdesk/settings/pages.h"

#include <string>
#include <vector>

#include "helpdesk/request_purge.h"
#include "runtime/access/customer_session.h"
#include "runtime/access/rights.h"
#include "runtime/files/panoramas.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::settings {
namespace {

constexpr std::string_view kCustomerList = "Usr_searchcust.asp?CurrentUsrID=ZQ_Customer&TableType=C";

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  ctx.session.set("CurrentURL", std::string(kCustomerList));
  runtime::msgSessionURL(ctx, 1, msg);
}

}  // namespace

void PQHelmulcustomerd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();
  if (!runtime::haspower(ctx, "CHKQAA11")) runtime::endPage();
  const std::vector<Value> accounts = distinctItems(list);
  if (accounts.empty()) answer(ctx, "对不起，您要删除的客户已经不存在。");
  std::string marks;
  for (std::size_t i = 0; i < accounts.size(); ++i) marks += i == 0 ? "?" : ", ?";

  auto& db = ctx.db();
  PurgedRequests purged;
  std::vector<Value> customers;
  {
    auto tx = db.begin();
    for (const db::Row& row : db.query("SELECT UserName FROM ZQ_Customer WHERE UserName IN (" + marks + ")", accounts))
      customers.push_back(row["UserName"]);
    if (customers.empty()) answer(ctx, "对不起，您要删除的客户已经不存在。");
    purged = purgeRequests(ctx, {RequestSelection::By::Customers, customers});
    const std::vector<std::string> panoramas = runtime::panoramaValuesOf(db, "ZQ_Customer", "UserName", customers);
    db.execute("DELETE FROM ZQ_Customer WHERE UserName IN (" + marks + ")", accounts);
    runtime::listPanoramas(ctx, {}, panoramas);
    tx.commit();
  }
  // A removed customer's sessions end at their next page.
  for (const Value& customer : customers)
    runtime::endCustomerSessions(ctx, customer.toText(), runtime::OwnSession::Ends);
  ctx.conn.reset();
  removePurgedFiles(ctx, purged.files);
  answer(ctx, "客户删除成功！");
}

}  // namespace lumora::helpdesk::settings
