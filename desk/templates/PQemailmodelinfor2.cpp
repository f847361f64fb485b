// Saves a mail template of the signed-in user. The owner is always the
// session's user, whatever the form carries; an edit changes only the
// user's own template, and one that has gone is reported, not made anew.
#include "desk/templates/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::templates {

void PQemailmodelinfor2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  const Value user = ctx.session.get("UserName");
  const Value title = ctx.request["Title"], subject = ctx.request["Subject"],
              content = ctx.request["EmailContent"];
  std::string msg = "新建邮件模板成功";
  const runtime::PictureDraft pictures = runtime::readPictures(ctx, runtime::kMailTemplatePictures, {content.toText()},
                                                               ctx.request["ContentPicture"].toText());
  {
    // The row and the pictures its body shows change together.
    auto tx = ctx.db().begin();
    Value saved;
    if (mode == "edit") {
      // Text that is no number fails here with the standard error report; a
      // number that is no key names no row (keys start at 1).
      const long long key = whole::readKey(ctx.request["ZQID"], whole::kFormKey).value_or(0);
      const long long changed = ctx.db().execute(
          "UPDATE ZQ_EmailModel SET Title = ?, Subject = ?, Content = ? WHERE ZQID = ? AND UserName = ?",
          {title, subject, content, key, user});
      msg = changed > 0 ? "更新邮件模板成功" : "对不起，您要修改的邮件模板已经不存在。";
      if (changed > 0) saved = Value(key);
    } else {
      ctx.db().execute("INSERT INTO ZQ_EmailModel (UserName, Title, Subject, Content) VALUES (?, ?, ?, ?)",
                       {user, title, subject, content});
      saved = ctx.db().lastInsertId("ZQ_EmailModel");
    }
    if (!saved.isBlank())
      runtime::listPictures(ctx, saved, pictures);
    tx.commit();
  }
  ctx.conn.reset();
  runtime::messageBoxURL(ctx, 0, msg, "EmailModelList.asp");
}

}  // namespace lumora::desk::templates
