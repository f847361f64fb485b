// The last step of the department delete. The right and the scope are
// tested here; the cascade runs in one transaction and the success box
// follows only when it has committed. A key that names no department
// (empty, 0 or gone) deletes nothing and says so.
#include "core/departments/department_cascade.h"
#include "core/departments/pages.h"
#include "core/departments/gone_boxes.h"
#include "runtime/access/scope.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::departments {

void PQdepartmentdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::keepsDepartments(ctx)) runtime::endPage();
  const Value requested = ctx.request["DepartMentID"];
  const std::optional<long long> key =
      requested.toText().empty() ? std::optional<long long>(0) : ctx.request.number("DepartMentID");
  if (!key || !runtime::inDepartmentScope(ctx, *key, runtime::Reach::On)) runtime::endPage();

  const std::optional<CascadeResult> result = runtime::guard(
      ctx, "deletedepart", [&] { return std::optional(deleteDepartmentTree(ctx, *key)); });
  if (!result) return;  // reported; everything was rolled back
  if (*result == CascadeResult::NoSuchDepartment) ctx.response.redirect(departmentGoneBox());
  runtime::messageBoxURL(ctx, 0, "部门删除成功！", "departmentlist.asp");
}

}  // namespace lumora::core::departments
