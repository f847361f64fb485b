// Stores one approver's decision on an application at the node it was made
// on and, when the approver passes it on, routes the application: to the
// next node, or to approved or rejected with a notice to the applicant.
// The decision and the move are one step of the shared flow rule: a
// decision for a node the application has left is refused.
#include "approval/approve/pages.h"

#include <string>

#include "approval/approve/application.h"
#include "runtime/access/accounts.h"
#include "runtime/flows/flow_advance.h"
#include "runtime/flows/form_waiting.h"
#include "runtime/flows/approval_nodes.h"
#include "runtime/frame/boxes.h"
#include "runtime/messages/mail_store.h"
#include "runtime/messages/short_message.h"
#include "runtime/frame/startup.h"
#include "runtime/flows/application_states.h"
#include "platform/value/whole.h"

namespace lumora::approval::approve {
namespace {

using approve::ApplicationTable;
using approve::Node;

using runtime::kApproved;
using runtime::kRejected;

// The approvers' list of the application's kind, as the message box's
// button script.
std::string returnScript(long long kind) {
  if (kind == -1) return "parent.location.href='OA_ChecklistCAR.asp?TableType=I'";
  if (kind == -2) return "parent.location.href='OA_ChecklistMeeting.asp?TableType=I'";
  return "parent.location.href='OA_CheckList.asp?TableType=I'";
}

[[noreturn]] void answer(runtime::PageContext& ctx, long long kind, std::string_view msg) {
  ctx.session.set("CurrentURL", returnScript(kind));
  runtime::msgURL(ctx, 0, msg);
}

void recordDecision(db::Connection& db, const ApplicationTable& app, long long key, long long node,
                    const std::string& checker, const std::string& agree, const Value& idea,
                    const std::string& passOn) {
  const std::vector<Value> row = {Value(app.kind), Value(key), Value(checker), Value(node)};
  std::vector<Value> values = {Value(passOn), Value(agree), idea};
  values.insert(values.end(), row.begin(), row.end());
  if (db.execute("UPDATE OA_CheckProcess SET ContinueNext = ?, ISAgree = ?, OAIdea = ?"
                 " WHERE CurrentUsrID = ? AND UsrID = ? AND Checker = ? AND CurrentStag = ?",
                 values) > 0)
    return;
  db.execute("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, Checker, CurrentStag, ContinueNext, ISAgree, OAIdea)"
             " VALUES (?, ?, ?, ?, ?, ?, ?)",
             {Value(app.kind), Value(key), Value(checker), Value(node), Value(passOn), Value(agree), idea});
}

bool nodeIsPassed(db::Connection& db, const ApplicationTable& app, long long key, const Node& node) {
  std::vector<std::string> passed;
  for (const db::Row& r : db.query("SELECT Checker FROM OA_CheckProcess"
                                   " WHERE CurrentUsrID = ? AND UsrID = ? AND CurrentStag = ? AND ContinueNext = ?",
                                   {app.kind, key, node.number, "1"}))
    passed.push_back(r["Checker"].toText());
  // "1": one approver's pass-on moves it on; any other value waits for all.
  const auto rule = node.processType == "1" ? runtime::flow::PassRule::AnyOne : runtime::flow::PassRule::Every;
  return runtime::flow::isPassed(db, rule, approve::approversOf(db, node.authorDuty), passed);
}

// The node that follows `node` in the direction of the decision; of
// several, the lowest number.
std::optional<long long> nextNode(db::Connection& db, long long process, long long node, bool agreed) {
  const db::Recordset rs = db.query(std::string("SELECT NodeNumber FROM OA_ProcessNode WHERE CheckProcessID = ? AND ") +
                                        (agreed ? "AgreeNode" : "NotAgreeNode") + " = ? ORDER BY NodeNumber",
                                    {process, node});
  if (rs.eof()) return std::nullopt;
  return rs["NodeNumber"].toInt64();
}

// The application type's name for the notice; nullopt when a form's type
// has gone.
std::optional<std::string> kindName(db::Connection& db, const ApplicationTable& app) {
  if (app.kind == -1) return "车辆申请";
  if (app.kind == -2) return "会议室申请";
  const db::Recordset type = db.query(
      "SELECT t.TypeName FROM OA_CheckProSet s JOIN OA_ApplyType t ON t.OAID = s.ApplyType WHERE s.OAID = ?",
      {app.process});
  if (type.eof()) return std::nullopt;
  return type["TypeName"].toText();
}

std::string noticeLink(const ApplicationTable& app, const std::string& name) {
  if (app.kind == -1)
    return "<a href='Usr_searchcust.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR'>查看【车辆申请】列表</a>";
  if (app.kind == -2)
    return "<a href='Usr_searchcust.asp?action=dosearch&CurrentUsrID=-2&TableType=MeetingRoom'>"
           "查看【会议室申请】列表</a>";
  return "<a href='Usr_searchcust.asp?action=dosearch&CurrentUsrID=" + std::to_string(app.kind) +
         "&TableType=A'>查看【" + name + "】列表</a>";
}

// Moves the application on from the node `at`, with its waiting count.
void moveOn(db::Connection& db, runtime::flow::FlowStep& step, const ApplicationTable& app, long long at,
            long long to) {
  step.moveTo(to);
  runtime::waiting::moveRow(db, app.table, at, to);
}

// Ends the flow and writes the applicant's notice; false when the form's
// application type has gone (the state is still set, no notice written).
bool finish(runtime::PageContext& ctx, runtime::flow::FlowStep& step, const ApplicationTable& app, long long key,
            long long at, bool agreed) {
  moveOn(ctx.db(), step, app, at, agreed ? kApproved : kRejected);
  const std::optional<std::string> name = kindName(ctx.db(), app);
  if (!name) return false;
  const Value applicant = ctx.db().scalar("SELECT UserName FROM " + ctx.db().driver().quoteIdent(app.table) +
                                              " WHERE " + app.keyColumn + " = ?",
                                          {key});
  // An applicant who has left (or is disabled) receives no mail.
  const auto recipient = runtime::accountWith(ctx.db(), runtime::Standing::Staff, applicant.toText());
  if (!recipient) return true;
  runtime::RecipientList to;
  to.add(*recipient);
  const std::string subject = agreed ? "<font color=green>系统信息--</font>【" + *name + "】通过审批"
                                     : "<font color=red>系统信息--</font>【" + *name + "】没有通过审批";
  runtime::storeMail(ctx.db(), {Value(subject), Value(noticeLink(app, *name)), ctx.session["UserName"], Value("C"),
                                Value("1"), Value(ctx.now()), to});
  return true;
}

void writeHead(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
  out.write("<script language=\"JavaScript\" src=\"PQQUELLIN.js\"></script>\n");
  out.write("<title></title>\n");
  out.write("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n");
  out.write("<script language=\"JavaScript\" src=\"type.js\"></script>\n");
  out.write("<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n");
  out.write("</head>\n");
}

}  // namespace

void PQoacheckdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  writeHead(ctx);
  if (!approve::hasAnyApprovalRight(ctx)) runtime::endPage();

  const auto& form = ctx.request.form();
  const std::optional<ApplicationTable> app = approve::applicationTable(ctx.db(), form["CurrentUsrID"]);
  const std::optional<long long> key = whole::read(form["UsrID"], whole::kKindKey);
  const std::optional<long long> node = whole::read(form["CurrentStag"], whole::kKindKey);
  if (!app || !key || !node) runtime::endPage();
  // Only an approver of the posted node decides there.
  if (!runtime::localhaspower(ctx, Value(app->kind), Value(*node))) runtime::endPage();
  const std::optional<Node> at = approve::nodeOf(ctx.db(), app->process, *node);
  if (!at) runtime::endPage();

  const std::string agree = form["agree"].toText();
  if (agree != "1" && agree != "0") answer(ctx, app->kind, "审批结论无效，您的审批没有保存！");
  const bool passOn = form["operate"].toText() == "1";
  const bool agreed = agree == "1";

  runtime::flow::FlowStep step(ctx.db(), {app->table, app->keyColumn, Value(*key), "WorkStag"}, *node);
  if (!step.isCurrent()) answer(ctx, app->kind, "该申请单已不在此审批点，您的审批没有保存！");
  recordDecision(ctx.db(), *app, *key, *node, ctx.session["UserName"].toText(), agree, form["OAIdea"],
                 passOn ? "1" : "0");
  bool noticed = true;
  if (passOn) {
    // An end flag acts on this approver's decision at once.
    if ((agreed && at->agreeFinished == "1") || (!agreed && at->disAgreeFinished == "1")) {
      noticed = finish(ctx, step, *app, *key, *node, agreed);
    } else if (nodeIsPassed(ctx.db(), *app, *key, *at)) {
      const std::optional<long long> next = nextNode(ctx.db(), app->process, *node, agreed);
      if (next)
        moveOn(ctx.db(), step, *app, *node, *next);
      else
        noticed = finish(ctx, step, *app, *key, *node, agreed);
    }
  }
  step.commit();
  if (!noticed) runtime::endPage();
  answer(ctx, app->kind, "申请单审批成功！");
}

}  // namespace lumora::approval::approve
