// Deletes the signatures whose keys the signature list names; another
// user's key deletes nothing. Pictures of a signature stay in the upload
// folder: other mail may show them.
#include "messaging/extmail/own_rows.h"
#include "messaging/extmail/pages.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::extmail {

void PQOutoaemailsignd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string dellist = ctx.request["dellist"].toText();
  if (dellist.empty()) runtime::endPage();
  deleteOwnRows(ctx, dellist, "DELETE FROM OA_EmailQianMing WHERE OAID = ? AND UserName = ?");
  ctx.conn.reset();
  ctx.response.redirect("OA_EmailSignList.asp");
}

}  // namespace lumora::messaging::extmail
