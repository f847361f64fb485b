// The last step of the folder delete: the folder and every folder below it
// go in one transaction with their right codes; the documents filed in
// them stay. A key that names no folder (absent, empty, 0 or gone) deletes
// nothing and says so; one that is no number ends the page.
#include "core/departments/pages.h"
#include "core/departments/gone_boxes.h"
#include "runtime/access/scope.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/files/recursive_deletes.h"
#include "runtime/frame/startup.h"

namespace lumora::core::departments {

void PQcatlogdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (ctx.session.get("CatalogAuthor").toText() != "yes") runtime::endPage();
  const std::optional<long long> key =
      ctx.request["ZQID"].toText().empty() ? std::optional<long long>(0) : ctx.request.number("ZQID");
  if (!key || !runtime::inFolderScope(ctx, *key, runtime::Reach::On)) runtime::endPage();
  if (ctx.db().query("SELECT ZQID FROM ZQ_Catalog WHERE ZQID = ?", {*key}).eof())
    ctx.response.redirect(folderGoneBox());
  if (!runtime::deletedocumentfolder(ctx, *key)) return;  // reported; nothing was deleted
  runtime::messageBoxURL(ctx, 0, "文档资源类别删除成功！", "CatlogListWait.asp");
}

}  // namespace lumora::core::departments
