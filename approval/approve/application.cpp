// The application helpers of the approval pages.
#include "approval/approve/application.h"

#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/flows/approval_nodes.h"
#include "runtime/access/rights.h"
#include "platform/value/whole.h"
#include "runtime/flows/application_kinds.h"

namespace lumora::approval::approve {

bool hasAnyApprovalRight(runtime::PageContext& ctx) {
  for (std::string_view code : {kFormApproval, kVehicleApproval, kRoomApproval})
    if (runtime::haspower(ctx, std::string(code))) return true;
  return false;
}

std::optional<ApplicationTable> applicationTable(db::Connection& db, const Value& kind) {
  const std::optional<long long> n = whole::read(kind, whole::kKindKey);
  if (!n) return std::nullopt;
  if (*n == -1) return ApplicationTable{*n, "OA_Car_Apply", "OAID", -1};
  if (*n == -2) return ApplicationTable{*n, "OA_MeetingRoom_Apply", "OAID", -2};
  if (*n <= 0) return std::nullopt;
  const db::Recordset set = db.query(
      "SELECT OAID, CurrentUsrID FROM OA_CheckProSet WHERE CurrentUsrID = ? ORDER BY OAID", {*n});
  if (set.eof()) return std::nullopt;
  const long long stored = set["CurrentUsrID"].toInt64();
  return ApplicationTable{stored, db::userTableName(stored), "UsrID", set["OAID"].toInt64()};
}

std::optional<Node> nodeOf(db::Connection& db, long long process, long long number) {
  const db::Recordset rs = db.query(
      "SELECT NodeNumber, NodeName, AuthorDuty, ProcessType, AgreeFinished, DisAgreeFinished"
      " FROM OA_ProcessNode WHERE CheckProcessID = ? AND NodeNumber = ?",
      {process, number});
  if (rs.eof()) return std::nullopt;
  return Node{rs["NodeNumber"].toInt64(), rs["NodeName"].toText(), rs["AuthorDuty"].toText(),
              rs["ProcessType"].toText(), rs["AgreeFinished"].toText(), rs["DisAgreeFinished"].toText()};
}

bool holdsNodePosition(std::string_view duty, std::string_view authorDuty) {
  std::string list = "*";
  for (const std::string& item : vb::split(std::string(duty), ","))
    list += item.substr(0, item.find('*')) + "*";
  std::string deciders(authorDuty);
  if (!deciders.empty() && deciders.front() == '*') deciders.erase(0, 1);
  if (!deciders.empty() && deciders.back() == '*') deciders.pop_back();
  if (deciders.empty()) return false;
  for (const std::string& position : vb::split(deciders, "*"))
    if (!position.empty() && list.find("*" + position + "*") != std::string::npos) return true;
  return false;
}

std::vector<std::string> approversOf(db::Connection& db, std::string_view authorDuty) {
  std::vector<std::string> accounts;
  for (const db::Row& row : db.query("SELECT UserName, Duty FROM ZQ_UserInfor ORDER BY UserName"))
    if (holdsNodePosition(row["Duty"].toText(), authorDuty)) accounts.push_back(row["UserName"].toText());
  return accounts;
}

std::string_view listRightOf(long long kind) {
  if (kind == runtime::kVehicleApplication) return kVehicleApproval;
  if (kind == runtime::kMeetingRoomApplication) return kRoomApproval;
  return kFormApproval;
}

bool mayOpenApplication(runtime::PageContext& ctx, const Value& kind, const Value& key) {
  const std::optional<ApplicationTable> app = applicationTable(ctx.db(), kind);
  const std::optional<long long> row = whole::read(key, whole::kKindKey);
  if (!app || !row) return true;
  const db::Recordset rs = ctx.db().query("SELECT UserName, WorkStag FROM " + ctx.db().driver().quoteIdent(app->table) +
                                              " WHERE " + app->keyColumn + " = ?",
                                          {*row});
  if (rs.eof()) return true;
  const std::string user = ctx.session["UserName"].toText();
  if (runtime::sameAccount(rs["UserName"].toText(), user)) return true;
  if (!runtime::haspower(ctx, std::string(listRightOf(app->kind)))) return false;
  if (runtime::localhaspower(ctx, Value(app->kind), rs["WorkStag"])) return true;
  return !ctx.db()
              .query("SELECT Checker FROM OA_CheckProcess WHERE CurrentUsrID = ? AND UsrID = ? AND Checker = ?",
                     {app->kind, *row, user})
              .eof();
}

bool mayOpenDecisionForm(runtime::PageContext& ctx, const ApplicationTable& app, long long row,
                         const Value& applicant) {
  const std::string user = ctx.session["UserName"].toText();
  if (runtime::sameAccount(applicant.toText(), user)) return true;
  if (!runtime::haspower(ctx, std::string(listRightOf(app.kind)))) return false;
  const Value duty = ctx.db().scalar("SELECT Duty FROM ZQ_UserInfor WHERE UserName = ?", {user});
  for (const db::Row& node :
       ctx.db().query("SELECT AuthorDuty FROM OA_ProcessNode WHERE CheckProcessID = ? ORDER BY NodeNumber", {app.process}))
    if (holdsNodePosition(duty.toText(), node["AuthorDuty"].toText())) return true;
  return !ctx.db()
              .query("SELECT Checker FROM OA_CheckProcess WHERE CurrentUsrID = ? AND UsrID = ? AND Checker = ?",
                     {app.kind, row, user})
              .eof();
}

void requireOpenApplication(runtime::PageContext& ctx, const Value& kind, const Value& key) {
  if (mayOpenApplication(ctx, kind, key)) return;
  ctx.response.write("该申请单记录已经不存在！");
  runtime::endPage();
}

std::string applicationNumber(std::string_view kind, std::string_view key) {
  if (kind == "-1") return "SQ:" + std::string(key);
  if (kind == "-2") return "SQ-H" + std::string(key);
  return "SQ:" + std::string(kind) + "-" + std::string(key);
}

}  // namespace lumora::approval::approve
