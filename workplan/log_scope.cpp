// The log scope of the overviews and the file rules of plans, reports and logs.
#include "workplan/log_scope.h"

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/descendants.h"
#include "workplan/plan_records.h"
#include "workplan/reports/report_records.h"

namespace lumora::workplan {

std::set<std::string> logScopeAccounts(runtime::PageContext& ctx, LogScope scope) {
  std::set<std::string> out;
  if (scope == LogScope::All) {
    for (const auto& row : ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE AccountState IN ('1', '2')"))
      out.insert(row[0].toText());
    return out;
  }
  const Value root = ctx.db().scalar("SELECT DepartMentID FROM ZQ_UserInfor WHERE UserName = ?",
                                     {ctx.session.get("UserName").toText()});
  ctx.departmentChildList.clear();
  runtime::departmentchild(ctx, root.isBlank() ? Value(0) : root);
  std::set<long long> departments;
  for (const std::string& k : vb::split(ctx.departmentChildList, ","))
    if (!k.empty()) departments.insert(Value(k).toInt64());
  for (const auto& row : ctx.db().query(
           "SELECT UserName, DepartMentID FROM ZQ_UserInfor WHERE AccountState IN ('1', '2')"))
    if (!row["DepartMentID"].isBlank() && departments.count(row["DepartMentID"].toInt64()))
      out.insert(row["UserName"].toText());
  return out;
}

runtime::FileAnswer planFileAnswer(runtime::PageContext& ctx, std::string_view storedName) {
  const db::Recordset rows = ctx.db().query(
      "SELECT a.ProID, a.type, r.CatNumber, r.UserName FROM OA_ProAttachments a"
      " LEFT JOIN OA_WorkPlan_Report r ON a.type = '2' AND r.ZQID = a.ProID"
      " WHERE a.FileName = ?",
      {std::string(storedName)});
  if (rows.eof()) return runtime::FileAnswer::NotListed;
  const Value me = ctx.session.get("UserName");
  for (const auto& row : rows) {
    if (row["type"].toText() == "1") {
      const long long plan = row["ProID"].toInt64();
      if (mayViewPlan(ctx, plan) || mayMaintainPlan(ctx, plan, Reach::PlanItself)) return runtime::FileAnswer::Open;
    } else if (!row["UserName"].isNull()) {
      if (!me.isBlank() && iequals(row["UserName"].toText(), me.toText())) return runtime::FileAnswer::Open;
      if (!row["CatNumber"].isNull() && mayViewPlan(ctx, row["CatNumber"].toInt64())) return runtime::FileAnswer::Open;
    }
  }
  return runtime::FileAnswer::Closed;
}

runtime::FileAnswer logFileAnswer(runtime::PageContext& ctx, std::string_view storedName) {
  const db::Recordset rows =
      ctx.db().query("SELECT UserName FROM OA_WorkLog WHERE FileName = ?", {std::string(storedName)});
  if (rows.eof()) return runtime::FileAnswer::NotListed;
  const Value me = ctx.session.get("UserName");
  if (me.isBlank()) return runtime::FileAnswer::Closed;
  for (const auto& row : rows)
    if (iequals(row["UserName"].toText(), me.toText())) return runtime::FileAnswer::Open;
  for (const LogScope scope : {LogScope::All, LogScope::Department}) {
    if (!runtime::haspower(ctx, scope == LogScope::All ? "CHKPMM05" : "CHKPMM04")) continue;
    const std::set<std::string> accounts = logScopeAccounts(ctx, scope);
    for (const auto& row : rows)
      if (accounts.count(row["UserName"].toText())) return runtime::FileAnswer::Open;
  }
  return runtime::FileAnswer::Closed;
}

}  // namespace lumora::workplan
