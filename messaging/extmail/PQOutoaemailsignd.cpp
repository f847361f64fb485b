// Deletes the signatures whose keys the signature list names; another
// user's key deletes nothing. A signature's own pictures go with it, but
// for those a mail still shows.
#include "messaging/extmail/own_rows.h"
#include "messaging/extmail/pages.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::extmail {

void PQOutoaemailsignd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string dellist = ctx.request["dellist"].toText();
  if (dellist.empty()) runtime::endPage();
  std::vector<std::string> freed;
  deleteOwnRows(ctx, dellist, "DELETE FROM OA_EmailQianMing WHERE OAID = ? AND UserName = ?", [&](long long key) {
    for (std::string& name : runtime::dropPictures(ctx, Value(key), runtime::kSignaturePictures.sources))
      freed.push_back(std::move(name));
  });
  runtime::removeUploads(ctx, freed);
  ctx.conn.reset();
  ctx.response.redirect("OA_EmailSignList.asp");
}

}  // namespace lumora::messaging::extmail
