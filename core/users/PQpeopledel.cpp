// The last step of the user delete: the account with everything the system
// keeps for it, in one transaction; the files go once it has committed.
#include "core/users/pages.h"

#include "core/users/people_list.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/people/user_removal.h"

namespace lumora::core::users {

void PQpeopledel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const bool all = runtime::haspower(ctx, "CHKHRS03");
  if (!all && !runtime::haspower(ctx, "CHKHRS04")) runtime::endPage();
  const std::string account = ctx.request["UserName"].toText();
  if (account.empty() || runtime::isBuiltInAdmin(account)) runtime::endPage();
  if (!all) {
    const std::optional<DepartmentScope> scope = departmentScope(ctx, false);
    const db::Recordset rs =
        ctx.db().query("SELECT DepartMentID FROM ZQ_UserInfor WHERE UserName = ?", {account});
    if (!scope || rs.eof() || !scope->covers(rs["DepartMentID"])) runtime::endPage();
  }

  runtime::FreedUploads freed;
  {
    auto tx = ctx.db().begin();
    // An account deleted meanwhile is reported, not deleted again.
    if (ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {account}).eof())
      runtime::messageBoxURL(ctx, 0, "对不起，您要删除的用户已经不存在。", ctx.session.get("CurrentURL").toText(), runtime::kWholeReturn);
    runtime::removeAccount(ctx, account, freed);
    tx.commit();
  }
  runtime::deleteFreedUploads(ctx, freed);
  runtime::messageBoxURL(ctx, 0, "用户删除成功！", ctx.session.get("CurrentURL").toText(), runtime::kWholeReturn);
}

}  // namespace lumora::core::users
