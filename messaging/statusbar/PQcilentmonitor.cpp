// The notifier's counter: for the account it is given, one text line per
// topic asked about that its modules and rights allow and that has work
// waiting. Each call stamps the account's presence and prunes stale rows.
#include "messaging/statusbar/notifier_account.h"
#include "messaging/statusbar/pages.h"

#include "platform/value/vb.h"
#include "runtime/flows/pending_work.h"
#include "runtime/people/presence.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::statusbar {
namespace {

namespace pw = runtime::pending;

// The rights test for the caller: its own row's positions, not a session's.
bool holds(runtime::PageContext& ctx, const NotifierAccount& caller, std::string_view code) {
  if (caller.account == "sa") return true;
  for (const std::string& item : vb::split(caller.duty, ","))
    if (runtime::haspowerdetail(ctx, std::string(code), item)) return true;
  return false;
}

}  // namespace

void PQcilentmonitor::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx, "PQcilentmonitor.I_init");
  const std::optional<NotifierAccount> caller = checkNotifierAccount(ctx);
  if (!caller) {
    ctx.response.write("NO");
    return;
  }
  runtime::PQgetsysI_init(ctx);
  const std::string modules = ctx.sys.SystemModels.toText();
  const std::string topics = ctx.request["DisContent"].toText();
  const Date now = ctx.now();
  db::Connection& db = ctx.db();
  runtime::presence::stamp(db, caller->account, now);
  runtime::presence::prune(db, now);

  auto asked = [&](std::string_view keyword) { return topics.find(keyword) != std::string::npos; };
  auto module = [&](std::string_view code) { return modules.find(code) != std::string::npos; };
  auto right = [&](std::string_view code) { return holds(ctx, *caller, code); };
  std::string answer;
  auto line = [&](long long n, std::string_view label, std::string_view unit) {
    if (n > 0) answer += std::string(label) + std::to_string(n) + std::string(unit) + "\r\n";
  };
  const pw::Person who{caller->account, caller->department,
                       pw::person(db, caller->account).value_or(pw::Person{}).positions};

  if (asked("*SHORTMSG*")) line(pw::unreadShortMessages(db, who.account).count, "新短信息：", "条");
  if (asked("*EMAIL*") && module("CHKSSS01*")) line(pw::unreadMail(db, who.account).count, "未读邮件：", "条");
  if (asked("*CHECK*")) {
    if (module("CHKSSS08*") && right("CHKAPP02")) line(pw::formApplications(ctx, who), "申请审批：", "条");
    if (module("CHKSSS11*") && right("CHKCAR05")) line(pw::fixedApplications(db, who, -1), "用车申请：", "条");
    if (module("CHKSSS12*") && right("CHKHYS03")) line(pw::fixedApplications(db, who, -2), "会议室申请：", "条");
  }
  if (asked("*GONGWEN*") && module("CHKSSS09*") && right("CHKODC01"))
    line(pw::waitingForHandler(db, who.account, pw::Flow::Documents), "待办公文：", "件");
  if (asked("*DATE*")) line(pw::dueEvents(ctx, who.account, now).due, "事件提醒：", "条");
  if (asked("*NEWUSER*")) {
    if (right("CHKHRS03"))
      line(pw::accountRequests(db, std::nullopt), "注册申请：", "人");
    else if (right("CHKHRS04"))
      line(pw::accountRequests(db, who.department), "注册申请：", "人");
  }
  if (asked("*PASSWORD*")) {
    if (right("CHKHRS01"))
      line(pw::passwordReminders(db, std::nullopt), "密码提醒：", "人");
    else if (right("CHKHRS02"))
      line(pw::passwordReminders(db, who.department), "密码提醒：", "人");
  }
  if (asked("*CAR*") && module("CHKSSS11*") && right("CHKCAR03")) line(pw::vehiclesToDispatch(db, now), "用车调度：", "");
  if (asked("*SERVICE*") && module("CHKSSS07*") && right("CHKQAA04"))
    line(pw::waitingForHandler(db, who.account, pw::Flow::Requests), "客户服务请求：", "");
  if (asked("*BOOK*") && module("CHKSSS10*") && right("CHKBOO02"))
    line(pw::approvedBorrows(db, who.account), "资料借阅批准：", "");
  ctx.response.write(answer);
}

}  // namespace lumora::messaging::statusbar
