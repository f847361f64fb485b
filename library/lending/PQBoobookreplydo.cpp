// The reply save: agreement ("3") or refusal ("2") of an application the
// reply list shows (states "1" to "3"), in one guarded statement; a record
// lent meanwhile is reported and not changed, one that has gone gets an
// empty answer.
#include "library/lending/pages.h"

#include "library/borrow_form.h"
#include "library/borrow_records.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::library::lending {

void PQBoobookreplydo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO03")) runtime::endPage();
  const Request& rq = ctx.request;
  const auto key = rq.number("BOID");
  const std::string decision = rq["OPR"].toText();
  if (!key || (decision != "3" && decision != "2")) runtime::endPage();
  const bool changed = replyToApplication(ctx.db(), *key, ctx.session.get("UserName").toText(), decision,
                                          Value(rq["HContent"].toText()), ctx.now());
  answerStep(ctx, changed, *key, "借阅申请回复成功", "book/Book_ReplyList.asp");
}

}  // namespace lumora::library::lending
