// Stores the log settings. A value the column cannot hold (not a whole
// number) ends in the error report and leaves the setting as it was; an
// empty one stores nothing.
#include "workplan/logs/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::workplan::logs {

void PQWoroalogconfigd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKPMM06")) runtime::endPage();
  const Value posted = ctx.request["DaysEdit"];
  if (posted.isBlank()) runtime::endPage();  // nothing posted: nothing to store
  const long long days = posted.toInt32();
  {
    auto tx = ctx.db().begin();
    // Readers take the first row; every row gets the value, so whichever
    // one an engine returns first holds it.
    if (ctx.db().execute("UPDATE OA_WorkLog_Config SET DaysEdit = ?", {days}) == 0)
      ctx.db().execute("INSERT INTO OA_WorkLog_Config (DaysEdit) VALUES (?)", {days});
    tx.commit();
  }
  runtime::messageBoxURL(ctx, 1, "日志参数设置成功！", "workplan/OA_LogConfig.asp");
}

}  // namespace lumora::workplan::logs
