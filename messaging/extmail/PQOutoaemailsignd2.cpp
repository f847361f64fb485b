// Saves the posted signature of the signed-in user: a new row, or over the
// user's own row on an edit; an edit whose row has gone is reported, never
// stored again under a new key.
#include "messaging/extmail/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"
#include "platform/value/whole.h"

namespace lumora::messaging::extmail {
namespace {

constexpr std::string_view kSignatureGone = "对不起，您要修改的签名已经不存在。";

}  // namespace

void PQOutoaemailsignd2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::UpLoadClass upload(ctx);
  upload.AutoSave(Value(2));  // the form sends no file
  upload.UpLoadDo();
  const Value user = ctx.session.get("UserName");
  const Value title = upload.Form("QMTitle"), content = upload.Form("Content");
  const runtime::PictureDraft pictures = runtime::readPictures(ctx, runtime::kSignaturePictures, {content.toText()},
                                                               upload.Form("ContentPicture").toText());
  // The row and the pictures it shows change together.
  auto tx = ctx.db().begin();
  Value key;
  if (upload.Form("AddOrEdit").toText() == "edit") {
    // Text that is no number fails here with the standard error report; a
    // number that is no key names no row (keys start at 1).
    key = Value(whole::readKey(upload.Form("OAID"), whole::kFormKey).value_or(0));
    if (ctx.db().execute("UPDATE OA_EmailQianMing SET QMTitle = ?, QMContent = ? WHERE OAID = ? AND UserName = ?",
                         {title, content, key, user}) == 0) {
      tx.rollback();
      ctx.conn.reset();
      runtime::messageBoxURL(ctx, 0, kSignatureGone, "OA_EmailSignList.asp");
    }
  } else {
    ctx.db().execute("INSERT INTO OA_EmailQianMing (UserName, QMTitle, QMContent) VALUES (?, ?, ?)",
                     {user, title, content});
    key = ctx.db().lastInsertId("OA_EmailQianMing");
  }
  runtime::listPictures(ctx, key, pictures);
  tx.commit();
  ctx.conn.reset();
  ctx.response.redirect("OA_EmailSignList.asp");
}

}  // namespace lumora::messaging::extmail
