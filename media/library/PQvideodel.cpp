// The last step of deleting a media entry, for holders of CHKSYS08; a key
// that names no entry says so instead of the success text.
#include "media/library/pages.h"

#include "platform/value/value.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::media::library {

void PQvideodel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, std::string(kMediaRight))) runtime::endPage();
  const auto key = ctx.request.number("ZQID");
  if (!key) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  const long long deleted = ctx.db().execute("DELETE FROM ZQ_Video WHERE ZQID = ?", {*key});
  ctx.conn.reset();
  runtime::messageBoxURL(ctx, 0, deleted ? "文件删除成功！" : "该在线播放文件不存在，可能已被删除！", "VideoList.asp");
}

}  // namespace lumora::media::library
