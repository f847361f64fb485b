// Deletes the nodes ticked in the chart, in one transaction: every
// reference to a deleted node is cleared first. A node at which
// applications wait is not deleted, nor is anything else of the request;
// the page says so. Node numbers are never handed out again.
#include "approval/nodes/pages.h"

#include <string>
#include <vector>

#include "approval/nodes/node_graph.h"
#include "approval/process_store.h"
#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::nodes {
namespace {

constexpr std::string_view kFailed = "删除碰到意外错误，操作未完成！";

// The numbers of `chksc`; nullopt when an item is no number.
std::optional<std::vector<long long>> ticked(const std::string& list) {
  std::vector<long long> out;
  if (list.empty()) return out;
  for (const std::string& item : vb::split(list, ",")) {
    const std::optional<long long> n = whole::read(item, whole::kKindKey);
    if (!n) return std::nullopt;
    out.push_back(*n);
  }
  return out;
}

// The name of the first ticked node at which applications wait, or nullopt.
std::optional<std::string> waitingNode(db::Connection& db, long long process, const std::vector<long long>& nodes) {
  for (long long n : nodes) {
    if (!applicationsWaitAt(db, process, n)) continue;
    const Value name = db.scalar("SELECT NodeName FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = ?",
                                 {process, n});
    if (!name.isEmpty() && !name.isNull()) return name.toText();
  }
  return std::nullopt;
}

}  // namespace

void PQSysoanodedel::I_init(runtime::PageContext& ctx) {
  ctx.response.setExpires(0);
  // The chart always posts its process; anything else goes to the sets.
  const long long process =
      startNodePage(ctx, ctx.request.form()["OAID"].toText(), NodeRequest::Post, false);
  const std::optional<std::vector<long long>> nodes = ticked(ctx.request.form()["chksc"].toText());
  if (!nodes) {
    ctx.response.write(html::text("类型不匹配"));
    writeRefusal(ctx, kFailed);
    runtime::endPage();
  }
  auto& db = ctx.db();
  std::optional<std::string> waiting;
  try {
    auto tx = db.begin();
    waiting = waitingNode(db, process, *nodes);
    if (!waiting) {
      for (long long n : *nodes) {
        db.execute("UPDATE OA_ProcessNode SET AgreeNode = 0 WHERE CheckProcessID = ? AND AgreeNode = ?",
                   {process, n});
        db.execute("UPDATE OA_ProcessNode SET NotAgreeNode = 0 WHERE CheckProcessID = ? AND NotAgreeNode = ?",
                   {process, n});
        db.execute("DELETE FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = ?", {process, n});
      }
      tx.commit();
    }
  } catch (const db::DbError& e) {
    // Rolled back: no node of the request is changed.
    ctx.response.write(html::text(e.what()));
    writeRefusal(ctx, kFailed);
    runtime::endPage();
  }
  if (waiting) {
    writeRefusal(ctx, "审批点“" + *waiting + "”还有正在等待审批的申请，不能删除！");
    runtime::endPage();
  }
  ctx.conn.reset();
  ctx.response.redirect("OA_ProcessNodesDis.asp?OAID=" + url::param(std::to_string(process)));
}

}  // namespace lumora::approval::nodes
