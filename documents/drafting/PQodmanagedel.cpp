// Deletes one of the author's documents with its work points, the handlers'
// revision records and every attachment of the document and the records,
// in one transaction; the stored files go after the commit. Help-desk rows
// that share owner keys are never touched.
#include "documents/drafting/pages.h"

#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/output/record_attachments.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/text/html.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::drafting {
namespace {

void collectFiles(db::Connection& conn, const Value& owner, const runtime::RecordFiles& kind,
                  std::vector<std::string>& files) {
  for (const auto& row : runtime::recordFiles(conn, kind, owner)) files.push_back(row["FileName"].toText());
  conn.execute("DELETE FROM OA_XingWenAttach WHERE Module = ? AND XingWenID = ? AND SendOrAccept = ?",
               {std::string(kind.module), owner, std::string(kind.letter)});
}

// The record's picture rows; its own pictures go after the commit.
void collectPictures(runtime::PageContext& ctx, const Value& owner, const runtime::PictureKind& kind,
                     std::vector<std::string>& files) {
  for (std::string& name : runtime::dropPictures(ctx, owner, kind.sources)) files.push_back(std::move(name));
}

}  // namespace

void PQodmanagedel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["ODNumber"];
  if (number.isBlank()) runtime::endPage();
  const std::string user = ctx.session.get("UserName").toText();
  std::vector<std::string> files;
  {
    auto tx = ctx.db().begin();
    const db::Recordset doc = ctx.db().query("SELECT ODID, Author FROM OD_Manage WHERE ODNumber = ?", {number});
    // Another author's document stays, with everything it owns.
    if (!doc.eof() && !runtime::sameAccount(doc["Author"].toText(), user))
      runtime::messageBoxURL(ctx, 0, "对不起，您只能删除自己的公文！", "OD_Managelist.asp");
    // A number that names no document deletes nothing, and is reported.
    if (doc.eof())
      runtime::messageBoxURL(ctx, 0, "对不起，您要删除的公文已经不存在。", "OD_Managelist.asp");
    for (const auto& record : ctx.db().query("SELECT ODID FROM OD_Accept WHERE ODNumber = ?", {number})) {
      collectFiles(ctx.db(), record["ODID"], runtime::kRevisionFiles, files);
      collectPictures(ctx, record["ODID"], runtime::kRevisionPictures, files);
    }
    collectFiles(ctx.db(), doc["ODID"], runtime::kDocumentFiles, files);
    collectPictures(ctx, doc["ODID"], runtime::kDocumentPictures, files);
    ctx.db().execute("DELETE FROM OD_Accept WHERE ODNumber = ?", {number});
    ctx.db().execute("DELETE FROM OD_Sequence WHERE ODNumber = ?", {number});
    ctx.db().execute("DELETE FROM OD_Manage WHERE ODNumber = ?", {number});
    tx.commit();
  }
  for (const std::string& name : files) {
    if (name.empty()) continue;
    runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
  }
  runtime::messageBoxURL(ctx, 0, "删除公文成功！", "OD_Managelist.asp");
}

}  // namespace lumora::documents::drafting
