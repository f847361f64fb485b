// The delete of the materials ticked on the catalogue list: every key in
// one transaction, so that a failing delete leaves all of them in place
// and the error report stands instead of the redirect. A material goes
// whatever its loans; its borrow records stay.
#include "library/catalogue/pages.h"

#include "library/key_list.h"
#include "library/return_address.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::library::catalogue {

void PQBoobooklistdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO01")) runtime::endPage();
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();
  {
    auto tx = ctx.db().begin();
    for (const long long key : keysOf(list)) ctx.db().execute("DELETE FROM Book_List WHERE BOID = ?", {key});
    tx.commit();
  }
  ctx.response.redirect(listPage(ctx, "Book_List.asp"));
  runtime::endPage();
}

}  // namespace lumora::library::catalogue
