// The folder form: "add" a folder under ParentID, "edit" the folder ZQID,
// for users the menus marked as catalogue administrators, within their
// folder scope. Anything else ends the page with nothing written.
#include "core/departments/pages.h"
#include "core/departments/record_form.h"
#include "core/departments/gone_boxes.h"
#include "runtime/access/scope.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::departments {

void PQcatlog::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (ctx.session.get("CatalogAuthor").toText() != "yes") runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  const bool adding = mode == "add";
  const std::optional<long long> key = ctx.request.number(adding ? "ParentID" : "ZQID");
  if (!key || !runtime::inFolderScope(ctx, *key, adding ? runtime::Reach::Under : runtime::Reach::On)) runtime::endPage();

  const db::Recordset rs =
      ctx.db().query("SELECT CatName, OrderNumber, Remark FROM ZQ_Catalog WHERE ZQID = ?", {*key});
  RecordForm form{"CatlogDo.asp", "", "", "文档类别名称", "CatName", " maxlength=\"25\" size=\"30\"",
                  "请填写文档类别名称", "文档类别序号", " maxlength=\"5\" size=\"30\"", "文档类别",
                  "说明", " rows=\"6\" style=\"width:90%\""};
  if (adding) {
    form.header = "新建文档资源" + (rs.eof() ? std::string() : "(" + html::text(rs["CatName"]) + ")") + "子目录";
  } else {
    if (rs.eof()) ctx.response.redirect(folderGoneBox());
    form.header = "修改文档类别";
    form.name = rs["CatName"];
    form.orderNumber = rs["OrderNumber"];
    form.remark = rs["Remark"];
  }
  form.hiddenFields = "<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(ctx.request["ZQID"]) +
                      "\"><input type=\"hidden\" name=\"ParentID\" value=\"" +
                      html::attr(ctx.request["ParentID"]) + "\">";
  writeRecordForm(ctx, form);
}

}  // namespace lumora::core::departments
