// Deletes one work point of a document's flow. Only those who may change
// the flow delete, and only a point after the current one: a point the flow
// has reached keeps the document's current stage pointing at a real row.
// The others keep their numbers; the flow goes by ascending order anyway.
#include "documents/routing/pages.h"

#include "documents/routing/flow_edit.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {

void PQodmanagesequenc2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC01")) runtime::endPage();
  const std::optional<long long> key = ctx.request.number("ODID");
  if (!key) runtime::endPage();
  auto& db = ctx.db();
  Value number = ctx.request["ODNumber"];
  bool deleted = false;
  {
    auto tx = db.begin();
    const db::Recordset point = db.query("SELECT ODNumber FROM OD_Sequence WHERE ODID = ?", {*key});
    if (!point.eof()) {
      number = point["ODNumber"];
      const std::string back = "OD_ManageSequenceDis.asp?ODNumber=" + url::param(number);
      if (!lockFlow(db, number)) runtime::endPage();
      const std::optional<FlowEdit> flow = flowEditOf(db, number, ctx.session.get("UserName").toText());
      if (!flow || !flow->editor) runtime::endPage();
      // Read again under the lock: an insert may have moved the point down,
      // or a delete at the same moment may have taken it.
      const db::Recordset locked = db.query("SELECT OrderNumber FROM OD_Sequence WHERE ODID = ?", {*key});
      if (!locked.eof() && !flow->mayChange(locked["OrderNumber"].toInt64()))
        ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param("对不起，该工作点已经不能删除。") +
                              "&url=" + url::param(back));
      deleted = db.execute("DELETE FROM OD_Sequence WHERE ODID = ?", {*key}) > 0;
      tx.commit();
    }
  }
  ctx.conn.reset();
  const std::string back = "OD_ManageSequenceDis.asp?ODNumber=" + url::param(number);
  ctx.session.set("Input", back);
  // A point that has gone (a second click, another editor) is reported.
  if (!deleted)
    ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param("对不起，您要删除的工作点已经不存在。") + "&url=" +
                          url::param(back));
  ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param("删除工作点成功") + "&url=" + url::param(back));
}

}  // namespace lumora::documents
