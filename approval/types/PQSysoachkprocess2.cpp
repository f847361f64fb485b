// Deletes one process set with its nodes, its application form (field
// definitions, data table, Usr_Table row) and the decisions on its
// applications, all in one transaction; a failure leaves everything as it
// was and is reported instead of the success message.
#include "approval/types/pages.h"

#include "approval/process_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::types {

void PQSysoachkprocess2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, std::string(kOfficeSetup))) runtime::endPage();
  if (ctx.request.method() != "POST") runtime::endPage();
  const std::optional<long long> key = whole::read(ctx.request["OAID"], whole::kKindKey);
  if (!key) runtime::endPage();
  const bool deleted = deleteProcessSet(ctx.db(), *key);
  ctx.conn.reset();
  runtime::messageBoxURL(ctx, 1, deleted ? "审批流程删除成功！" : "该审批流程已经不存在，可能已被删除！", "sysadmin/OA_ChkProSet.asp");
}

}  // namespace lumora::approval::types
