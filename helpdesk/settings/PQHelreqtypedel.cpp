// Deletes a request type with every type below it and, for each of them,
// the requests filed under it with their flows, processing records and
// attachments: one transaction, files removed after the commit. Knowledge
// entries keep their type.
#include "helpdesk/settings/pages.h"

#include <optional>
#include <vector>

#include "helpdesk/request_purge.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::helpdesk::settings {

void PQHelreqtypedel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  // Key 0 would take every top-level type for its child: only a real key.
  const std::optional<long long> key = ctx.request.number("ReqTypeID");
  if (!key || *key <= 0) runtime::endPage();
  auto& db = ctx.db();
  PurgedRequests purged;
  {
    auto tx = db.begin();
    if (db.execute("UPDATE ZQ_ReqType SET ParentID = ParentID WHERE ReqTypeID = ?", {*key}) == 0)
      runtime::messageBoxURL(ctx, 1, "对不起，您要删除的请求类型已经不存在。", "HelpDesk/ReqTypelist.asp", runtime::kWholeReturn);
    // The whole sub-tree is known before anything goes; a loop in the
    // stored parents is not followed.
    const std::vector<long long> types =
        runtime::subTree(ctx, "SELECT ReqTypeID FROM ZQ_ReqType WHERE ParentID = ? ORDER BY ReqTypeID", *key);
    const std::vector<Value> keys(types.begin(), types.end());
    purged = purgeRequests(ctx, {RequestSelection::By::Types, keys});
    std::string marks;
    for (std::size_t i = 0; i < keys.size(); ++i) marks += i == 0 ? "?" : ", ?";
    db.execute("DELETE FROM ZQ_ReqType WHERE ReqTypeID IN (" + marks + ")", keys);
    tx.commit();
  }
  ctx.conn.reset();
  removePurgedFiles(ctx, purged.files);
  runtime::messageBoxURL(ctx, 1, "请求类型删除成功！", "HelpDesk/ReqTypelist.asp", runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::settings
