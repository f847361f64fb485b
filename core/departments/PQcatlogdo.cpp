// Saves the folder form. An empty ZQID adds a folder under ParentID, which
// must be the top (0) or an existing folder; otherwise the folder is
// updated, and one that has gone is reported, never added again. Every
// save stamps UpdateDate. Keys and order numbers are checked as on the
// department save.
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
  return runtime::boxAddress(runtime::BoxPage::url, 0, msg, "CatlogListWait.asp");
}

}  // namespace

void PQcatlogdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (ctx.session.get("CatalogAuthor").toText() != "yes") runtime::endPage();
  auto& in = ctx.request;
  const bool adding = in["ZQID"].toText().empty();
  const std::optional<long long> posted = in.number(adding ? "ParentID" : "ZQID");
  if (!posted) runtime::endPage();  // no form sends a key that is no number
  const long long key = *posted;
  if (!runtime::inFolderScope(ctx, key, adding ? runtime::Reach::Under : runtime::Reach::On)) runtime::endPage();
  const Value name = in["CatName"].toText();
  const Value order = postedOrderNumber(ctx, "文档类别序号");
  const Value remark = in["Remark"].toText();

  if (adding) {
    if (key != 0 && ctx.db().query("SELECT ZQID FROM ZQ_Catalog WHERE ZQID = ?", {key}).eof())
      ctx.response.redirect(box("上级目录不存在，可能已被删除！"));
    ctx.db().execute(
        "INSERT INTO ZQ_Catalog (CatName, ParentID, OrderNumber, Remark, UpdateDate) VALUES (?, ?, ?, ?, ?)",
        {name, key, order, remark, ctx.now()});
    ctx.response.redirect(box("新建文档类别成功"));
  }
  if (ctx.db().execute(
          "UPDATE ZQ_Catalog SET CatName = ?, UpdateDate = ?, OrderNumber = ?, Remark = ? WHERE ZQID = ?",
          {name, ctx.now(), order, remark, key}) == 0)
    ctx.response.redirect(folderGoneBox());
  ctx.response.redirect(box("更新文档类别成功"));
}

}  // namespace lumora::core::departments
