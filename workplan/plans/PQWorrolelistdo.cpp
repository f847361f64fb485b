// Saves one plan's maintain and view tokens for every position: a ticked
// box grants the token, any other state takes it away. Only positions whose
// list changes are written, each with the optimistic check, all in one
// transaction: a list the rights editor changed meanwhile fails the save
// instead of being overwritten.
#include "workplan/plans/pages.h"

#include <set>
#include <string>

#include "runtime/access/funlist.h"
#include "runtime/access/rights.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "workplan/plan_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::plans {
namespace {

// The position keys whose box of the kind ("CHKPMC", "CHKPMS") was ticked:
// the entries "*" + kind + key + "#1" of the posted list.
std::set<std::string> ticked(const std::string& roleList, std::string_view kind) {
  std::set<std::string> keys;
  std::size_t at = 0;
  while (at < roleList.size()) {
    std::size_t end = roleList.find('*', at);
    if (end == std::string::npos) end = roleList.size();
    const std::string_view entry = std::string_view(roleList).substr(at, end - at);
    at = end + 1;
    if (!entry.starts_with(kind) || !entry.ends_with("#1")) continue;
    keys.emplace(entry.substr(kind.size(), entry.size() - kind.size() - 2));
  }
  return keys;
}

}  // namespace

void PQWorrolelistdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  requirePlanAuthor(ctx);
  const std::optional<long long> plan = whole::read(ctx.request["ProID"], whole::kKey);
  if (!plan || !mayMaintainPlan(ctx, *plan, Reach::BelowToken)) refuseNoRight(ctx);

  const std::string roleList = ctx.request["roleList"].toText();
  const std::set<std::string> maintainers = ticked(roleList, "CHKPMC"), viewers = ticked(roleList, "CHKPMS");
  const std::string maintain = "CHKPMC" + std::to_string(*plan), view = "CHKPMS" + std::to_string(*plan);
  {
    auto tx = ctx.db().begin();
    db::Recordset positions = ctx.db().openForUpdate("ZQ_DutyPower");
    for (; !positions.eof(); positions.moveNext()) {
      const std::string key = positions["ZQID"].toText();
      const Value& stored = positions["FunList"];
      std::string list = stored.toText();
      list = maintainers.count(key) ? runtime::funlist::append(list, maintain) : runtime::funlist::remove(list, maintain);
      list = viewers.count(key) ? runtime::funlist::append(list, view) : runtime::funlist::remove(list, view);
      if (list == stored.toText()) continue;
      positions.set("FunList", list);
      positions.update();
    }
    runtime::forgetPositionRights(ctx);
    tx.commit();
  }
  ctx.response.write("<script language=\"javascript\">\nwindow.moveTo(screen.availWidth / 2 - 200, 100);\n"
                     "window.resizeTo(400, 250);\nwindow.location.href = \"../MessageBoxCLose.asp?msg=" +
                     url::param("工作计划访问权限设置成功") + "\";\n</script>\n");
}

}  // namespace lumora::workplan::plans
