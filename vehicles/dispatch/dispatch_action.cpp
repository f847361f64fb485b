// The dispatch desk's action and its notice.
#include "vehicles/dispatch/dispatch_action.h"

#include <optional>

#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/messages/mail_store.h"
#include "vehicles/vehicle_record.h"
#include "runtime/flows/application_states.h"
#include "platform/value/whole.h"

namespace lumora::vehicles::dispatch {
namespace {

constexpr std::string_view kListLink =
    "<a href='Usr_searchcust.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR'>查看【车辆申请】列表</a>";

void notify(runtime::PageContext& ctx, const std::string& applicant, bool withdrawn) {
  runtime::RecipientList to;
  to.add(applicant);
  const std::string subject = withdrawn ? "<font color=red>系统信息--</font>【车辆申请】取消派车通知！"
                                        : "<font color=green>系统信息--</font>【车辆申请】派车通知！";
  const std::string content =
      (withdrawn ? std::string("您好，调度给您的车已经收回，请") : std::string("已经给您派车，请")) + std::string(kListLink);
  runtime::storeMail(ctx.db(), {.subject = Value(subject), .content = Value(content), .from = ctx.session["UserName"],
                                .impDegree = Value("C"), .status = Value("1"), .date = Value(ctx.now()), .to = to});
}

}  // namespace

std::string todaysStart(const Date& now) { return Date{now.year, now.month, now.day, 0, 0, 0}.iso(); }

DispatchOutcome runDispatch(runtime::PageContext& ctx) {
  const std::string code = ctx.request["DisPatchCodeNumber"].toText();
  if (code.empty()) return DispatchOutcome::None;
  const std::optional<long long> apply = whole::read(ctx.request["ApplyID"].toText(), whole::kSigned);
  const std::optional<long long> vehicle = whole::read(code, whole::kSigned);
  if (!apply || !vehicle) return DispatchOutcome::Refused;

  db::Connection& db = ctx.db();
  const db::Recordset app = db.query("SELECT UserName FROM OA_Car_Apply WHERE OAID = ?", {Value(*apply)});
  if (app.eof()) return DispatchOutcome::NoApplicant;
  if (*vehicle != 0 && db.query("SELECT OAID FROM OA_Car WHERE OAID = ?", {Value(*vehicle)}).eof())
    return DispatchOutcome::Refused;

  // The listing rule is part of the update, so an application that leaves
  // the list meanwhile is not changed either.
  const std::string today = todaysStart(ctx.now());
  auto tx = db.begin();
  if (db.execute("UPDATE OA_Car_Apply SET CarID = ? WHERE OAID = ? AND WorkStag = " + std::to_string(runtime::kApproved) + " AND EDateKey >= ?"
                 " AND SDateKey IS NOT NULL",
                 {Value(*vehicle), Value(*apply), Value(today)}) == 0)
    return DispatchOutcome::Refused;
  // Only staff receive notices; the change is made in any case.
  if (const auto applicant = runtime::accountWith(db, runtime::Standing::Staff, app["UserName"].toText()))
    notify(ctx, *applicant, *vehicle == 0);
  tx.commit();
  return DispatchOutcome::Done;
}

}  // namespace lumora::vehicles::dispatch
