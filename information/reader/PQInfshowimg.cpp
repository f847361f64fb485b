// An article's title picture, streamed from its row with the type its bytes
// tell; a row without a picture answers 404 with an empty body.
#include "information/reader/pages.h"
#include "information/values.h"
#include "runtime/files/picture_type.h"

namespace lumora::information::reader {
namespace {

constexpr std::size_t kMaxPicture = 7500000;

}  // namespace

void PicturePage::I_init(runtime::PageContext& ctx) {
  startup(ctx, folder_);
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  out.clear();
  const long long id = requireWhole(ctx.request["ArticleID"]);
  const db::Recordset rs = ctx.db().query("SELECT ImgFile FROM OA_Infor_Article WHERE ArticleID = ?", {id});
  // The title picture is always shown in an image, never offered as a file.
  runtime::sendStoredPicture(out, rs.getChunk("ImgFile", kMaxPicture), {.other = runtime::PictureAnswer::Other::Missing});
}

}  // namespace lumora::information::reader
