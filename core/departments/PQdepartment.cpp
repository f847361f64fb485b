// The department form: "add" a department under ParentID, "edit" the
// department DepartMentID. Any other mode, a key that is no number or a
// department outside the user's scope ends the page with nothing written.
#include "core/departments/pages.h"
#include "core/departments/record_form.h"
#include "core/departments/gone_boxes.h"
#include "runtime/access/scope.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::departments {

void PQdepartment::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  if (!runtime::keepsDepartments(ctx)) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  const bool adding = mode == "add";
  const std::optional<long long> key = ctx.request.number(adding ? "ParentID" : "DepartMentID");
  if (!key || !runtime::inDepartmentScope(ctx, *key, adding ? runtime::Reach::Under : runtime::Reach::On)) runtime::endPage();

  const db::Recordset rs = ctx.db().query(
      "SELECT DepartName, OrderNumber, Remark FROM ZQ_Department WHERE DepartMentID = ?", {*key});
  RecordForm form{"DepartMentDo.asp", "", "", "部门名称", "DepartName", " maxlength=\"15\"",
                  "请填写部门名称", "部门序号", "", "部门", "部门描述",
                  " cols=\"47\" rows=\"7\""};
  if (adding) {
    const Value parentName = rs.eof() ? ctx.sys.IncName : rs["DepartName"];
    form.header = "新建(" + html::text(parentName) + ")子部门";
  } else {
    if (rs.eof()) ctx.response.redirect(departmentGoneBox());
    form.header = "修改部门";
    form.name = rs["DepartName"];
    form.orderNumber = rs["OrderNumber"];
    form.remark = rs["Remark"];
  }
  form.hiddenFields = "<input type=\"hidden\" name=\"ParentID\" value=\"" +
                      html::attr(ctx.request["ParentID"]) +
                      "\"><input type=\"hidden\" name=\"DepartMentID\" value=\"" +
                      html::attr(ctx.request["DepartMentID"]) + "\">";
  writeRecordForm(ctx, form);
}

}  // namespace lumora::core::departments
