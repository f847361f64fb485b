// The node pages' shared reads and their refusal.
#include "approval/nodes/node_graph.h"

#include "approval/process_store.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"
#include "platform/value/whole.h"

namespace lumora::approval::nodes {

// Rows come back in number order, which fixes the order of columns and successors in the chart.
std::vector<ProcessNode> processNodes(db::Connection& db, long long process) {
  std::vector<ProcessNode> out;
  for (const auto& row : db.query("SELECT NodeNumber, NodeName, AgreeNode, NotAgreeNode, AgreeFinished,"
                                  " DisAgreeFinished FROM OA_ProcessNode WHERE CheckProcessID = ?"
                                  " ORDER BY NodeNumber",
                                  {process})) {
    // Filled by position: number, agreement predecessor, disagreement predecessor, name, then the
    // two endings. Swapping the two predecessors would still compile and mirror the chart.
    out.push_back({storedNumberOr0(row["NodeNumber"]), storedNumberOr0(row["AgreeNode"]),
                   storedNumberOr0(row["NotAgreeNode"]),
                   row["NodeName"].toText(), row["AgreeFinished"].toText() == "1",
                   row["DisAgreeFinished"].toText() == "1"});
  }
  return out;
}

bool applicationsWaitAt(db::Connection& db, long long process, long long node) {
  std::string table;
  if (process == kVehicleProcess) {
    table = "OA_Car_Apply";
  } else if (process == kRoomProcess) {
    table = "OA_MeetingRoom_Apply";
  } else {
    // Other processes keep their applications in a table named after the form number. Without a
    // positive number or an existing table nothing can be waiting, and the query below would have
    // no table to read.
    const long long form =
        storedNumberOr0(db.scalar("SELECT CurrentUsrID FROM OA_CheckProSet WHERE OAID = ?", {process}));
    if (form <= 0) return false;
    table = db::userTableName(form);
    if (!db.tableExists(table)) return false;
  }
  // A table name cannot be bound as a parameter, so it is quoted by the driver; the node is bound.
  // One row answers the question.
  return !db.query("SELECT WorkStag FROM " + db.driver().quoteIdent(table) + " WHERE WorkStag = ? LIMIT 1", {node})
              .eof();
}

// This only writes the script and does not end the page, so the caller must stop by itself.
void writeRefusal(runtime::PageContext& ctx, std::string_view message) {
  ctx.response.write("<script language=\"javascript\">\nalert(\"" + js::str(message) +
                     "\");\nwindow.history.back();\n</script>\n");
}

}  // namespace lumora::approval::nodes

namespace lumora::approval::nodes {

void writeDepartmentOptions(runtime::PageContext& ctx) {
  // Only top-level departments are read here; each one's children are written right after it,
  // before the next root.
  for (const auto& d : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = 0 ORDER BY OrderNumber, DepartMentID")) {
    ctx.response.write("<option value=\"" + html::attr(d["DepartMentID"]) + "\">" + html::text(d["DepartName"]) +
                       "</option>\n");
    runtime::tabshowdepartmentchild(ctx, d["DepartMentID"], Value(0LL), Value(""));
  }
}

}  // namespace lumora::approval::nodes

namespace lumora::approval::nodes {

long long startNodePage(runtime::PageContext& ctx, const std::string& oaid, NodeRequest kind, bool existing) {
  if (oaid.empty()) ctx.response.redirect("OA_ChkProSet.asp");
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::optional<long long> process = whole::read(oaid, whole::kKindKey);
  // The right is checked before the method and the process, so a user without it is stopped before
  // learning whether the process exists.
  if (!runtime::haspower(ctx, std::string(setupRightOf(process.value_or(0))))) runtime::endPage();
  if (kind == NodeRequest::Post && ctx.request.method() != "POST") runtime::endPage();
  if (!process || (existing && !processExists(ctx.db(), *process))) ctx.response.redirect("OA_ChkProSet.asp");
  // Reached only with a value, provided that the redirect above does not return.
  return *process;
}

}  // namespace lumora::approval::nodes
