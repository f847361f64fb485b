// The plan path of the progress list, the report search and the display.
#include "workplan/plan_path.h"

#include "runtime/text/html.h"
#include "runtime/frame/tree_walk.h"
#include "workplan/plan_records.h"

namespace lumora::workplan {

// Turns a plan's chain of ParentID values into the path shown above a page. ancestors climbs with
// one query per level and returns the nearest plan first; currentPlanPath starts it at the plan's
// parent and prints the steps in reverse, linking those that ViewTokens allows.
std::vector<PathStep> ancestors(runtime::PageContext& ctx, long long parent) {
  std::vector<PathStep> path;
  runtime::TreeWalk walk = runtime::TreeWalk::fromNothing();
  long long key = parent;
  for (int depth = 1;; ++depth) {
    PathStep step{key, {}};
    // The step that ends the climb is still added; a positive key, from a loop or an overlong
    // chain, gets its name looked up first.
    if (key < 1 || !walk.within(depth) || !walk.reach(key)) {
      if (key > 0) step.name = ctx.db().scalar("SELECT Name FROM OA_Work_Plan WHERE ZQID = ?", {key}).toText();
      path.push_back(step);
      return path;
    }
    const db::Recordset rs = ctx.db().query("SELECT Name, ParentID FROM OA_Work_Plan WHERE ZQID = ?", {key});
    if (rs.eof()) {
      path.push_back(step);
      return path;
    }
    step.name = rs["Name"].toText();
    path.push_back(step);
    key = rs["ParentID"].isNull() ? 0 : rs["ParentID"].toInt64();
  }
}

std::string currentPlanPath(runtime::PageContext& ctx, long long plan, std::string& shownName) {
  const db::Recordset rs = ctx.db().query("SELECT Name, ParentID FROM OA_Work_Plan WHERE ZQID = ?", {plan});
  if (plan < 1 || rs.eof()) return "当前计划：&nbsp;所有计划&nbsp;";
  shownName = rs["Name"].toText();
  const std::vector<PathStep> path =
      ancestors(ctx, rs["ParentID"].isNull() ? 0 : rs["ParentID"].toInt64());
  const ViewTokens tokens(ctx);
  std::string text = "当前计划：&nbsp;<a href='OA_ProjectList.asp?CatNumber=0'>所有计划</a>&nbsp;";
  // For plan 9 under 5 under 2 the steps are 5, 2, 0. Reversed, the nameless 0 supplies the arrow
  // after "所有计划", then 2 and 5 follow.
  for (auto step = path.rbegin(); step != path.rend(); ++step) {
    if (tokens.mayView(step->key))
      text += "<a href='OA_ProjectList.asp?CatNumber=" + std::to_string(step->key) + "'>" + html::text(step->name) + "</a>";
    else
      text += html::text(step->name);
    text += "&nbsp;-->&nbsp;";
  }
  return text + html::text(shownName);
}

}  // namespace lumora::workplan
