// The log scope of the overviews and the file rules of plans, reports and logs.
#include "workplan/log_scope.h"

#include "platform/value/vb.h"
#include "platform/value/whole.h"
#include "runtime/access/funlist.h"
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

using runtime::PictureReaders;

// Whether one of the session's positions holds a right of the family (the
// maintainers' rights of plans): the walk up a plan's tree is worth taking.
bool holdsAnyOf(runtime::PageContext& ctx, std::string_view prefix) {
  for (const std::string& item : vb::split(ctx.session.get("OADuty").toText(), ",")) {
    const auto id = whole::read(Value(item.substr(0, item.find('*'))), whole::kSigned32);
    if (!id) continue;
    const std::optional<std::string> list = runtime::positionFunList(ctx, *id);
    if (list && !runtime::funlist::keysOf(*list, prefix).empty()) return true;
  }
  return false;
}

// A plan's pictures open as its files do: to its viewers (CHKPMS of the
// plan) and its maintainers (CHKPMC of the plan or one above it), whose
// walk up the tree is asked of the plans a batch at a time.
PictureReaders planPictures(runtime::PageContext& ctx) {
  if (ctx.session.get("UserName").isBlank()) return {};
  if (isPlanAdministrator(ctx)) return {PictureReaders::Reach::Everyone};
  PictureReaders readers{PictureReaders::Reach::Some};
  readers.where = runtime::holdsRightSql(ctx, "'CHKPMS' || CAST(r.ZQID AS TEXT)", {}, readers.params);
  if (holdsAnyOf(ctx, "CHKPMC"))
    readers.more = [](runtime::PageContext& c, const std::vector<Value>& plans) {
      for (const Value& plan : plans)
        if (mayMaintainPlan(c, plan.toInt64(), Reach::PlanItself)) return true;
      return false;
    };
  return readers;
}

// A report's pictures open as its files do: to its author and the viewers
// of its plan.
PictureReaders reportPictures(runtime::PageContext& ctx) {
  const Value user = ctx.session.get("UserName");
  if (user.isBlank()) return {};
  PictureReaders readers{PictureReaders::Reach::Some, "r.UserName = ?", {user}};
  readers.where += " OR (r.CatNumber IS NOT NULL AND " +
                   runtime::holdsRightSql(ctx, "'CHKPMS' || CAST(r.CatNumber AS TEXT)", {}, readers.params) + ")";
  return readers;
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
  pages.addFileListing("workplan.planPictures", runtime::pictureListing(runtime::kPlanPictures, planPictures));
  pages.addFileListing("workplan.reportPictures",
                       runtime::pictureListing(runtime::kReportPictures, reportPictures));
}

void registerLogFileListing(runtime::PageRegistry& pages) {
  pages.addFileListing("workplan.logs", {"OA_WorkLog", "FileName", {"UserName"}, "", logFiles});
}

}  // namespace lumora::workplan
