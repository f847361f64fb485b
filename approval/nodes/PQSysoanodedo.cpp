// Stores one node posted by the node form: a new node under the next number
// its process has never given, or the node of the posted number, which
// must still exist. The rule that an edited node may follow another's
// agreement only while some other node follows none is checked in the
// same transaction as the write.
#include "approval/nodes/pages.h"

#include <string>

#include "approval/nodes/node_graph.h"
#include "approval/process_store.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/flows/application_states.h"
#include "platform/value/whole.h"

namespace lumora::approval::nodes {
namespace {

// Node numbers share WorkStag with 9998 (approved) and 9999 (rejected).
constexpr long long kFirstStateNumber = runtime::kApproved;

long long predecessor(const runtime::PageContext& ctx, std::string_view field) {
  const std::optional<long long> n = whole::read(ctx.request.form()[field], whole::kKindKey);
  if (!n) throw VbError(13, "类型不匹配");
  return *n;
}

std::vector<Value> nodeValues(runtime::PageContext& ctx, long long agree, long long notAgree) {
  const auto& f = ctx.request.form();
  return {notAgree,
          agree,
          f["EnterCondition"].toText(),
          f["EnterConditionDis"].toText(),
          f["NodeName"].toText(),
          f["AuthorDuty"].toText(),
          f["DisAgreeFinished"].toText(),
          f["AgreeFinished"].toText(),
          f["ProcessType"].toText()};
}

// The refusal text, or "" when the node was stored.
std::string_view save(runtime::PageContext& ctx, long long process) {
  auto& db = ctx.db();
  const long long agree = predecessor(ctx, "AgreeNode");
  const long long notAgree = predecessor(ctx, "NotAgreeNode");
  const std::string posted = ctx.request.form()["NodeNumber"].toText();
  std::vector<Value> values = nodeValues(ctx, agree, notAgree);
  auto tx = db.begin();
  if (posted.empty()) {
    const long long number = nextNodeNumber(db, process);
    if (number >= kFirstStateNumber) return "该审批流程的审批点数目已达上限，不能再增加！";
    values.insert(values.begin(), {process, number});
    db.execute("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NotAgreeNode, AgreeNode, EnterCondition,"
               " EnterConditionDis, NodeName, AuthorDuty, DisAgreeFinished, AgreeFinished, ProcessType)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               values);
    tx.commit();
    return {};
  }
  const std::optional<long long> number = whole::read(posted, whole::kKindKey);
  if (!number) throw VbError(13, "类型不匹配");
  // The node's row is written first: a delete or another save of it waits.
  if (db.execute("UPDATE OA_ProcessNode SET NodeName = NodeName WHERE CheckProcessID = ? AND NodeNumber = ?",
                 {process, *number}) == 0)
    return "该审批点已经不存在，可能已被删除！";
  if (agree != 0 &&
      db.query("SELECT NodeNumber FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber <> ? AND AgreeNode = 0"
               " LIMIT 1",
               {process, *number})
          .eof())
    return "该审批流程必须有一个审批点没有被其他审批点同意后转向";
  values.insert(values.end(), {process, *number});
  db.execute("UPDATE OA_ProcessNode SET NotAgreeNode = ?, AgreeNode = ?, EnterCondition = ?, EnterConditionDis = ?,"
             " NodeName = ?, AuthorDuty = ?, DisAgreeFinished = ?, AgreeFinished = ?, ProcessType = ?"
             " WHERE CheckProcessID = ? AND NodeNumber = ?",
             values);
  tx.commit();
  return {};
}

}  // namespace

void PQSysoanodedo::I_init(runtime::PageContext& ctx) {
  // Nodes are stored only for a process that exists.
  const long long process =
      startNodePage(ctx, ctx.request.form()["OAID"].toText(), NodeRequest::Post);
  const std::string_view refusal = save(ctx, process);
  if (!refusal.empty()) {
    writeRefusal(ctx, refusal);
    runtime::endPage();
  }
  ctx.conn.reset();
  ctx.response.redirect("OA_ProcessNodesDis.asp?OAID=" + url::param(std::to_string(process)));
}

}  // namespace lumora::approval::nodes
