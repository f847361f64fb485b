// The last step of an application's delete: the applicant's account row.
#include "core/users/pages.h"

#include "core/users/people_list.h"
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
  // Only an application the queue shows this administrator is deleted;
  // an account that has already gone answers as deleted.
  const db::Recordset rs = ctx.db().query(
      "SELECT AccountState, DepartMentID FROM ZQ_UserInfor WHERE UserName = ?", {account});
  if (!rs.eof()) {
    if (rs["AccountState"].toText() != "0" || !applicantScope(ctx).covers(rs["DepartMentID"]))
      runtime::endPage();
    ctx.db().execute("DELETE FROM ZQ_UserInfor WHERE UserName = ? AND AccountState = ?",
                     {account, "0"});
  }
  ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param("申请用户删除成功！") +
                        "&url=peopleRegisterlist.asp");
}

}  // namespace lumora::core::users
