// The return save: a lent record (state "4") becomes returned with its
// count, condition and note, and its material's lent count falls, in one
// transaction; the same form sent twice returns once. The count and the
// condition are checked before anything is written.
#include "library/returns/pages.h"

#include "library/borrow_form.h"
#include "library/borrow_records.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::library::returns {

void PQBoobookreturndo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO05")) runtime::endPage();
  const Request& rq = ctx.request;
  const auto key = rq.number("BOID");
  if (!key) runtime::endPage();
  const auto number = copyCount(rq["GNumber"]);
  if (!number) throw VbError(vberr::kTypeMismatch, "归还数量必须是 0 到 999999 的整数");
  const std::string condition = rq["IsStatus"].toText();
  if (condition != "1" && condition != "2" && condition != "3")
    throw VbError(vberr::kTypeMismatch, "归还状态必须是 1、2 或 3");
  const bool changed = returnCopies(ctx.db(), *key, ctx.session.get("UserName").toText(), *number, condition,
                                    Value(rq["GContent"].toText()), ctx.now());
  answerStep(ctx, changed, *key, "资料归还操作成功", "book/BOOK_ReturnList.asp");
}

}  // namespace lumora::library::returns
