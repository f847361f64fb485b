// The log scope of the overviews and the file rules of plans, reports and logs.
#include "workplan/log_scope.h"

#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/descendants.h"
#include "workplan/plan_records.h"
#include "workplan/reports/report_records.h"

namespace lumora::workplan {

std::set<std::string> logScopeAccounts(runtime::PageContext& ctx, LogScope scope) {
  std::set<std::string> out;
  if (scope == LogScope::All) {
    for (const auto& row : ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE " +
                                          runtime::standingSql(runtime::Standing::Staff)))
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
           "SELECT UserName, DepartMentID FROM ZQ_UserInfor WHERE " + runtime::standingSql(runtime::Standing::Staff)))
    if (!row["DepartMentID"].isBlank() && departments.count(row["DepartMentID"].toInt64()))
      out.insert(row["UserName"].toText());
  return out;
}

namespace {

// Rows: type, ProID, the report's plan and author.
runtime::FileAnswer planFiles(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  for (const auto& row : rows) {
    if (row[0].toText() == "1") {
      const long long plan = row[1].toInt64();
      if (reports::mayViewPlan(ctx, plan) || mayMaintainPlan(ctx, plan, Reach::PlanItself)) return runtime::FileAnswer::Open;
    } else {
      if (runtime::isSessionAccount(ctx, row[2].toText())) return runtime::FileAnswer::Open;
      if (!row[1].isNull() && reports::mayViewPlan(ctx, row[1].toInt64())) return runtime::FileAnswer::Open;
    }
  }
  return runtime::FileAnswer::Closed;
}

// Rows: the plan; its pictures open as its files do.
runtime::FileAnswer planPictures(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  for (const auto& row : rows) {
    const long long plan = row[0].toInt64();
    if (reports::mayViewPlan(ctx, plan) || mayMaintainPlan(ctx, plan, Reach::PlanItself)) return runtime::FileAnswer::Open;
  }
  return runtime::FileAnswer::Closed;
}

// Rows: the report's plan and author; its pictures open as its files do.
runtime::FileAnswer reportPictures(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  for (const auto& row : rows) {
    if (runtime::isSessionAccount(ctx, row[1].toText())) return runtime::FileAnswer::Open;
    if (!row[0].isNull() && reports::mayViewPlan(ctx, row[0].toInt64())) return runtime::FileAnswer::Open;
  }
  return runtime::FileAnswer::Closed;
}

// Rows: the log item's writer.
runtime::FileAnswer logFiles(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  if (ctx.session.get("UserName").isBlank()) return runtime::FileAnswer::Closed;
  for (const auto& row : rows)
    if (runtime::isSessionAccount(ctx, row[0].toText())) return runtime::FileAnswer::Open;
  for (const LogScope scope : {LogScope::All, LogScope::Department}) {
    if (!runtime::haspower(ctx, scope == LogScope::All ? "CHKPMM05" : "CHKPMM04")) continue;
    const std::set<std::string> accounts = logScopeAccounts(ctx, scope);
    for (const auto& row : rows)
      if (accounts.count(row[0].toText())) return runtime::FileAnswer::Open;
  }
  return runtime::FileAnswer::Closed;
}

}  // namespace

void registerPlanFileListing(runtime::PageRegistry& pages) {
  // A report's attachment (type "2") stands under the report's key: its plan
  // and author come from the report.
  pages.addFileListing("workplan.plans",
                       {"OA_ProAttachments a LEFT JOIN OA_WorkPlan_Report r ON a.type = '2' AND r.ZQID = a.ProID",
                        "a.FileName",
                        {"a.type", "CASE WHEN a.type = '1' THEN a.ProID ELSE r.CatNumber END", "r.UserName"},
                        "",
                        planFiles});
  pages.addFileListing("workplan.planPictures", runtime::pictureListing(runtime::kPlanPictures, {"r.ZQID"}, planPictures));
  pages.addFileListing("workplan.reportPictures",
                       runtime::pictureListing(runtime::kReportPictures, {"r.CatNumber", "r.UserName"}, reportPictures));
}

void registerLogFileListing(runtime::PageRegistry& pages) {
  pages.addFileListing("workplan.logs", {"OA_WorkLog", "FileName", {"UserName"}, "", logFiles});
}

}  // namespace lumora::workplan
