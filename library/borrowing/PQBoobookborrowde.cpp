// The withdrawal of applications ticked on the own list: only the
// applicant's own records still in state "1" go, all in one transaction.
#include "library/borrowing/pages.h"

#include "library/key_list.h"
#include "library/return_address.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::library::borrowing {

void PQBoobookborrowde::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO02")) runtime::endPage();
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();
  const std::string user = ctx.session.get("UserName").toText();
  {
    auto tx = ctx.db().begin();
    for (const long long key : keysOf(list))
      ctx.db().execute("DELETE FROM Book_BorrowInfor WHERE BOID = ? AND SUser = ? AND Stag = '1'", {key, user});
    tx.commit();
  }
  ctx.response.redirect(listPage(ctx, "Book_BorrowList.asp"));
  runtime::endPage();
}

}  // namespace lumora::library::borrowing
