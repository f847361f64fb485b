// The lending save: an agreed application (state "3") becomes lent and its
// material's lent count rises, in one transaction; the same form sent
// twice lends once. The count is checked before anything is written.
#include "library/lending/pages.h"

#include "library/borrow_form.h"
#include "library/borrow_records.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::library::lending {

void PQBookbooklenddo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO04")) runtime::endPage();
  const Request& rq = ctx.request;
  const auto key = rq.number("BOID");
  if (!key) runtime::endPage();
  const auto number = copyCount(rq["JNumber"]);
  if (!number) throw VbError(vberr::kTypeMismatch, "借出数量必须是 0 到 999999 的整数");
  const bool changed = lendCopies(ctx.db(), *key, ctx.session.get("UserName").toText(), *number,
                                  Value(rq["JContent"].toText()), ctx.now());
  answerStep(ctx, changed, *key, "借阅操作成功", "book/Book_LendList.asp");
}

}  // namespace lumora::library::lending
