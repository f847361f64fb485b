// Saves a text template from its multipart form: the title and the body's
// HTML as sent (it is sanitized where it is shown), then back to the list.
#include "documents/templates/pages.h"

#include <cstdlib>
#include <string>

#include "runtime/frame/boxes.h"
#include "runtime/output/ordered_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"
#include "platform/value/whole.h"

namespace lumora::documents::templates {
namespace {

[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxReturn(ctx, 0, msg);
}

// The form's test `content == 0`: empty, blanks only, or a text that reads
// as the number zero ("0", "0.0", "-0").
bool isEmptyBody(const std::string& body) {
  const std::size_t first = body.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return true;
  const std::size_t last = body.find_last_not_of(" \t\r\n\f\v");
  const std::string text = body.substr(first, last - first + 1);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && value == 0.0;
}

}  // namespace

void PQodgongwenmodeld2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC05")) runtime::endPage();
  runtime::UpLoadClass upload(ctx);
  upload.AutoSave(2);  // the body's pictures were stored by the editor's upload
  upload.UpLoadDo();
  const std::string title = upload.Form("Title").toText();
  const std::string content = upload.Form("Content").toText();
  // The form's checks again, for posts that did not come through it.
  if (title.empty()) refuse(ctx, "请填写公文模板名称");
  if (runtime::characterCount(title) > 50) refuse(ctx, "公文模板名称不能超过50个字");
  if (isEmptyBody(content)) refuse(ctx, "请填写公文模板内容");

  const runtime::PictureDraft pictures = runtime::readPictures(ctx, runtime::kDocumentTemplatePictures, {content},
                                                               upload.Form("ContentPicture").toText());
  // The row and the pictures its body shows change together.
  auto tx = ctx.db().begin();
  Value key;
  if (upload.Form("AddOrEdit").toText() != "edit") {
    ctx.db().execute("INSERT INTO OD_GongWenModel (Title, Content) VALUES (?, ?)", {title, content});
    key = ctx.db().lastInsertId("OD_GongWenModel");
  } else {
    // A template deleted since its form was opened is reported, not added
    // again; a number that is no key names none (keys start at 1).
    key = Value(whole::readKey(upload.Form("OAID"), whole::kFormKey).value_or(0));
    if (ctx.db().execute("UPDATE OD_GongWenModel SET Title = ?, Content = ? WHERE OAID = ?", {title, content, key}) ==
        0) {
      tx.rollback();
      runtime::messageBoxURL(ctx, 0, "对不起，您要修改的公文模板已经不存在。", "OD_GongWenModelList.asp");
    }
  }
  runtime::listPictures(ctx, key, pictures);
  tx.commit();
  ctx.response.redirect("OD_GongWenModelList.asp");
}

}  // namespace lumora::documents::templates
