// Deletes the ticked requests with everything the help desk holds for them,
// in one transaction: a failure deletes nothing and removes no file.
#include "helpdesk/query/pages.h"

#include "helpdesk/request_purge.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::query {

void PQHelmulqadel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty() || !runtime::haspower(ctx, "CHKQAA12")) runtime::endPage();
  PurgedRequests purged;
  {
    auto tx = ctx.db().begin();
    purged = purgeRequests(ctx, {RequestSelection::By::Numbers, distinctItems(list)});
    tx.commit();
  }
  removePurgedFiles(ctx, purged.files);
  if (purged.requests == 0) runtime::messageBoxURL(ctx, 1, "对不起，您要删除的请求已经不存在。", "HelpDesk/QA_Document.asp", runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "删除请求成功！", "HelpDesk/QA_Document.asp", runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::query
