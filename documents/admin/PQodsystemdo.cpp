// Saves the numbering rule and answers through the message box.
#include "documents/admin/pages.h"

#include "documents/admin/numbering.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::admin {

void PQodsystemdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC02")) runtime::endPage();
  // Stored as posted: only "A" numbers automatically, anything else lets
  // the author type the number. A post without a choice stores "".
  storeNumberingStyle(ctx.db(), Value(ctx.request["ODStyle"].toText()));
  runtime::messageBoxURL(ctx, 0, "公文管理系统设置成功！", "OD_System.asp");
}

}  // namespace lumora::documents::admin
