// ZQ_DutyPowerDo.asp: stores what the rights editor posts. The posted list
// changes only the codes the editor's form offered to this administrator;
// every other code of the position stays as it was.
#include "core/positions/pages.h"

#include "core/positions/rights_form.h"
#include "runtime/access/funlist.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

#include <optional>

namespace lumora::core::positions {

void PQzqdutypowerdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // The module list decides which sections the form offered.
  runtime::PQgetsysI_init(ctx);
  if (!runtime::haspower(ctx, "CHKHRS01") && !runtime::haspower(ctx, "CHKHRS02")) runtime::endPage();

  const bool adding = ctx.request["ZQID"].toText().empty();
  const std::string posted = runtime::funlist::fromPosted(ctx.request["FunList"].toText());
  const Value name = ctx.request["DutyName"].toText();
  positions::RightsForm form(ctx, "", positions::Drawing::Silent);
  form.drawSections();

  if (adding) {
    const std::optional<long long> department = ctx.request.number("Department");
    if (!department || !positions::mayManageDepartment(ctx, Value(*department))) runtime::endPage();
    form.offerTreeCodes({posted});
    ctx.db().execute("INSERT INTO ZQ_DutyPower (DutyName, Department, FunList) VALUES (?, ?, ?)",
                     {name, *department, positions::mergeCodes("", posted, form.offered())});
    runtime::forgetPositionRights(ctx);
    runtime::messageBoxURL(ctx, 0, "新建部门职能成功", "DepartmentList.asp");
  }

  // A key that is no number is refused; a position that has gone is not
  // added again under a new key.
  const std::optional<long long> id = ctx.request.number("ZQID");
  if (!id) runtime::endPage();
  db::Recordset row = ctx.db().openForUpdate("ZQ_DutyPower", "ZQID = ?", {*id});
  if (row.eof())
    runtime::messageBoxURL(ctx, 0, "对不起，您要修改的记录不存在。", "DepartmentList.asp");
  // The position stays in its department: a post cannot move it.
  if (!positions::mayManageDepartment(ctx, row["Department"])) runtime::endPage();
  const std::string stored = row["FunList"].toText();
  form.offerTreeCodes({posted, stored});
  row.set("DutyName", name);
  row.set("FunList", positions::mergeCodes(stored, posted, form.offered()));
  row.update();  // fails when another save changed the row since it was read
  runtime::forgetPositionRights(ctx);
  runtime::messageBoxURL(ctx, 0, "更新部门职能成功", "DepartmentList.asp");
}

}  // namespace lumora::core::positions
