// The position delete flow: the confirm box, the wait notice and the delete.
#include "core/positions/pages.h"

#include "core/positions/rights_form.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/deletes/delete_box.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

#include <optional>

namespace lumora::core::positions {

// Three pages chained by page name, with ZQID as the key handed along: the confirm box names the
// wait page, and the wait page names the delete page. The first two read no record here. Only the
// last one tests rights, compares the department, deletes and reports.
void PQzqdutypowerdela::I_init(runtime::PageContext& ctx) {
  runtime::writeConfirmPage(
      ctx, {"ZQ_DutyPowerDelWait.asp", "您确信要删除该条职位权限对应信息吗？", "", "", "", "ZQID"});
}

void PQzqdutypowerdelw::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "ZQ_DutyPowerDel.asp", "ZQID", runtime::WaitLine::Going);
}

void PQzqdutypowerdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Either code opens the page, but CHKHRS02 alone still has to pass the department test below,
  // which CHKHRS01 passes for every department.
  if (!runtime::haspower(ctx, "CHKHRS01") && !runtime::haspower(ctx, "CHKHRS02")) runtime::endPage();
  const std::optional<long long> id = ctx.request.number("ZQID");
  if (!id) runtime::endPage();
  // An administrator of its own departments deletes only their positions.
  const db::Recordset row = ctx.db().query("SELECT Department FROM ZQ_DutyPower WHERE ZQID = ?", {*id});
  // A missing row skips this test, so a position that is already gone gets the message saying so.
  if (!row.eof() && !positions::mayManageDepartment(ctx, row["Department"])) runtime::endPage();
  // The affected row count decides: a row that vanished after the SELECT gives 0 and counts as not
  // deleted.
  const bool deleted = !row.eof() && ctx.db().execute("DELETE FROM ZQ_DutyPower WHERE ZQID = ?", {*id}) > 0;
  runtime::forgetPositionRights(ctx);
  if (!deleted)
    runtime::messageBoxURL(ctx, 0, "对不起，您要删除的职位已经不存在。", "DepartMentlist.asp");
  runtime::messageBoxURL(ctx, 0, "删除操作成功完成！", "DepartMentlist.asp");
}

}  // namespace lumora::core::positions
