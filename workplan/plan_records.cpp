// Plan rights, roles, states and man-days.
#include "workplan/plan_records.h"

#include "runtime/access/accounts.h"
#include "runtime/access/funlist.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/tree_walk.h"
#include "platform/value/whole.h"

namespace lumora::workplan {

// Decides who may maintain or view a plan and converts stored plan values for display and sums.
// Rights rest on a session flag, on the account "sa" or the administrator right, and on tokens
// that end in a plan's key. mayMaintainPlan climbs through parentOf, so a maintain token also
// covers the plans below its own, whereas ViewTokens loads its lists once and tests only the key
// it is given.
void requirePlanAuthor(runtime::PageContext& ctx) {
  const Value flag = ctx.session.get("WorkPlanAuthor");
  if (!flag.isText() || flag.text() != "yes") runtime::endPage();
}

bool isPlanAdministrator(runtime::PageContext& ctx) {
  const Value user = ctx.session.get("UserName");
  if (user.isText() && user.text() == "sa") return true;
  return runtime::haspower(ctx, "CHKPMM07");
}

namespace {

// The parent key, or nullopt when the plan has no row.
std::optional<long long> parentOf(runtime::PageContext& ctx, long long plan) {
  const Value parent = ctx.db().scalar("SELECT ParentID FROM OA_Work_Plan WHERE ZQID = ?", {plan});
  // Empty means no row was found; null means a row without a parent, which counts as 0, the top.
  if (parent.isEmpty()) return std::nullopt;
  return parent.isNull() ? 0 : parent.toInt64();
}

}  // namespace

bool mayMaintainPlan(runtime::PageContext& ctx, long long plan, Reach reach) {
  if (isPlanAdministrator(ctx)) return true;
  runtime::TreeWalk walk = runtime::TreeWalk::fromNothing();
  std::optional<long long> key = plan;
  // Starts one level up, so a token on the plan itself does not count: for plan 9 under 5, CHKPMC5
  // is tested but CHKPMC9 is not.
  if (reach == Reach::BelowToken) key = parentOf(ctx, plan);
  // A missing row (nullopt) and the top (0) both end the climb without a right.
  for (int depth = 1; key && *key > 0 && walk.within(depth) && walk.reach(*key); ++depth) {
    if (runtime::haspower(ctx, "CHKPMC" + std::to_string(*key))) return true;
    key = parentOf(ctx, *key);
  }
  return false;
}

ViewTokens::ViewTokens(runtime::PageContext& ctx) {
  const Value user = ctx.session.get("UserName");
  everything_ = user.isText() && user.text() == "sa";
  if (everything_) return;
  std::vector<Value> positions;
  std::string marks;
  const std::string duty = ctx.session.get("OADuty").toText();
  for (std::size_t at = 0; at <= duty.size();) {
    std::size_t end = duty.find(',', at);
    if (end == std::string::npos) end = duty.size();
    const std::string item = duty.substr(at, end - at);
    at = end + 1;
    // Reads the part before "*", or the whole item if there is none: "12*x,7" yields 12 and 7.
    // Items that are no valid key are skipped.
    const std::optional<long long> key = whole::read(Value(item.substr(0, item.find('*'))), whole::kKey);
    if (!key) continue;
    positions.emplace_back(*key);
    marks += marks.empty() ? "?" : ", ?";
  }
  // Leaves lists_ empty, so mayView refuses each plan, and avoids an empty IN list.
  if (positions.empty()) return;
  for (const auto& row :
       ctx.db().query("SELECT FunList FROM ZQ_DutyPower WHERE ZQID IN (" + marks + ")", positions))
    lists_.push_back(row["FunList"].toText());
}

bool ViewTokens::mayView(long long plan) const {
  if (everything_) return true;
  const std::string code = "CHKPMS" + std::to_string(plan);
  for (const std::string& list : lists_)
    if (runtime::funlist::contains(list, code)) return true;
  return false;
}

void refuseNoRight(runtime::PageContext& ctx) {
  runtime::messageBoxNone(ctx, 1, "对不起，您没有该权限！", {.msgName = "Msg"});
}

bool isResponsible(std::string_view userList, std::string_view account) {
  return runtime::listHolds(userList, runtime::ListForm::Semicolon, account);
}

std::string_view stateText(const Value& isCheck) {
  const std::string code = isCheck.toText();
  if (code == "0") return "正在进行";
  if (code == "1") return "申请完成";
  if (code == "2") return "审批通过";
  if (code == "3") return "计划中止";
  return {};
}

double actualManDays(runtime::PageContext& ctx, long long plan) {
  double sum = 0;
  for (const auto& row :
       ctx.db().query("SELECT NumberTime FROM OA_WorkPlan_Report WHERE CatNumber = ?", {plan})) {
    const Value& v = row["NumberTime"];
    // Missing values are skipped before the conversion and negative ones after it: 2, null, -1 and
    // 1.5 add up to 3.5.
    if (v.isNull() || v.isEmpty()) continue;
    const double days = v.toDouble();
    if (days > 0) sum += days;
  }
  return sum;
}

std::string plainDate(const Date& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

runtime::AttachmentTable proAttachments(std::string type, std::string ownerTable,
                                        std::function<std::string(long long, long long, std::string_view)> name) {
  runtime::AttachmentTable t;
  t.table = "OA_ProAttachments";
  t.ownerColumn = "ProID";
  // Plans and reports share this table, so the type mark keeps plan 7's files apart from report
  // 7's.
  t.marks = {{"type", std::move(type)}};
  t.ownerTable = std::move(ownerTable);
  t.ownerKey = "ZQID";
  t.storedName = std::move(name);
  return t;
}

}  // namespace lumora::workplan
