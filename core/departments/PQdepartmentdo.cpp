// Saves the department form. An empty DepartMentID adds a department under
// ParentID, which must be the top (0) or an existing department; otherwise
// the department is updated, and one that has gone is reported, never
// added again. A key that is no number ends the page; an order number
// that is none is refused with the form's own message.
#include "core/departments/pages.h"
#include "core/departments/record_form.h"
#include "core/departments/gone_boxes.h"
#include "runtime/access/scope.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::departments {
namespace {

std::string box(std::string_view msg) {
  return runtime::boxAddress(runtime::BoxPage::url, 0, msg, "departmentlist.asp");
}

}  // namespace

void PQdepartmentdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::keepsDepartments(ctx)) runtime::endPage();
  auto& in = ctx.request;
  const bool adding = in["DepartMentID"].toText().empty();
  const std::optional<long long> posted = in.number(adding ? "ParentID" : "DepartMentID");
  if (!posted) runtime::endPage();  // no form sends a key that is no number
  const long long key = *posted;
  if (!runtime::inDepartmentScope(ctx, key, adding ? runtime::Reach::Under : runtime::Reach::On)) runtime::endPage();
  const Value name = in["DepartName"].toText();
  const Value order = postedOrderNumber(ctx, "部门序号");
  const Value remark = in["Remark"].toText();

  if (adding) {
    if (key != 0 && ctx.db()
                        .query("SELECT DepartMentID FROM ZQ_Department WHERE DepartMentID = ?", {key})
                        .eof())
      ctx.response.redirect(box("上级部门不存在，可能已被删除！"));
    ctx.db().execute(
        "INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES (?, ?, ?, ?)",
        {name, key, order, remark});
    ctx.response.redirect(box("新建部门成功"));
  }
  if (ctx.db().execute(
          "UPDATE ZQ_Department SET DepartName = ?, OrderNumber = ?, Remark = ? WHERE DepartMentID = ?",
          {name, order, remark, key}) == 0)
    ctx.response.redirect(departmentGoneBox());
  ctx.response.redirect(box("更新部门成功"));
}

}  // namespace lumora::core::departments
