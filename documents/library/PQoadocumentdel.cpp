// Deletes one of the signed-in author's documents with its attachment rows
// in one transaction; the files go after the commit. No right lets anyone
// delete another author's document.
#include <string>
#include <vector>

#include "documents/library/library.h"
#include "documents/library/pages.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::library {

void PQoadocumentdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value key = ctx.request["OAID"];
  if (key.toText().empty()) {
    ctx.response.write("您要删除的文档已经不存在！");
    runtime::endPage();
  }
  // A key that is no number names no document.
  const std::optional<long long> id = whole::read(key, whole::kSigned);
  if (!id) runtime::endPage();
  const std::optional<Document> doc = readDocument(ctx, *id);
  if (!doc) runtime::endPage();
  if (!runtime::isSessionAccount(ctx, doc->author)) {
    ctx.response.write("对不起，您没有删除该记录的权限！");
    runtime::endPage();
  }
  std::vector<std::string> files;
  {
    auto tx = ctx.db().begin();
    for (const Attachment& a : attachments(ctx, *id)) files.push_back(a.fileName);
    ctx.db().execute("DELETE FROM OA_DocAttachments WHERE DOCID = ?", {*id});
    for (std::string& name : runtime::dropPictures(ctx, Value(*id), runtime::kLibraryPictures.sources))
      files.push_back(std::move(name));
    ctx.db().execute("DELETE FROM OA_Document WHERE OAID = ? AND UserName = ?", {*id, doc->author});
    tx.commit();
  }
  removeStoredFiles(ctx, files);
  runtime::msgSessionURL(ctx, 0, "删除成功！");
}

}  // namespace lumora::documents::library
