// Deletes the external mail accounts whose keys the account list names;
// another user's key deletes nothing.
#include "messaging/extmail/own_rows.h"
#include "messaging/extmail/pages.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::extmail {

void PQoaemailoptionde::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string dellist = ctx.request["dellist"].toText();
  if (dellist.empty()) runtime::endPage();
  deleteOwnRows(ctx, dellist, "DELETE FROM SA_Email WHERE OAID = ? AND Username = ?");
  ctx.conn.reset();
  ctx.response.redirect("ZQ_EmailOption.asp");
}

}  // namespace lumora::messaging::extmail
