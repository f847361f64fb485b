// The last step of the card delete: removes one of the user's own cards.
#include "desk/cards/pages.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::cards {

void PQaddresslistdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::optional<long long> key = whole::read(ctx.request["ZQID"], whole::kFormKey);
  // No key, or one that is no whole number, names no card: nothing to do.
  if (!key) runtime::endPage();
  // Another user's card, or one that has gone, is reported.
  if (ctx.db().execute("DELETE FROM ZQ_AddressList WHERE ZQID = ? AND UserName = ?",
                       {*key, ctx.session.get("UserName")}) == 0)
    runtime::messageBoxURL(ctx, 0, "对不起，您要删除的联系人信息已经不存在。", "AddressListlist.asp");
  runtime::messageBoxURL(ctx, 0, "删除联系人信息成功！", "AddressListlist.asp");
}

}  // namespace lumora::desk::cards
