// The last step of an application's delete: the applicant's account row.
#include "core/users/pages.h"

#include "core/users/people_list.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/people/user_removal.h"

namespace lumora::core::users {

void PQpeopleregisterd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKHRS01") && !runtime::haspower(ctx, "CHKHRS02"))
    runtime::endPage();
  const Value account = ctx.request["UserName"];
  if (account.isBlank() || runtime::isBuiltInAdmin(account.toText())) runtime::endPage();
  // Only an application the queue shows this administrator is deleted; one
  // that has gone is reported.
  const db::Recordset rs = ctx.db().query(
      "SELECT AccountState, DepartMentID FROM ZQ_UserInfor WHERE UserName = ?", {account});
  if (!rs.eof() && (rs["AccountState"].toText() != "0" || !applicantScope(ctx).covers(rs["DepartMentID"])))
    runtime::endPage();
  if (rs.eof() || ctx.db().execute("DELETE FROM ZQ_UserInfor WHERE UserName = ? AND AccountState = ?",
                                   {account, "0"}) == 0)
    runtime::messageBoxURL(ctx, 0, "对不起，您要删除的申请用户已经不存在。", "peopleRegisterlist.asp");
  runtime::endStaffSessions(ctx, account.toText(), runtime::OwnSession::Ends);
  runtime::messageBoxURL(ctx, 0, "申请用户删除成功！", "peopleRegisterlist.asp");
}

}  // namespace lumora::core::users
