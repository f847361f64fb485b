// The application save: a new application in state "1", or the change of
// the applicant's own application while it is still in state "1", in one
// guarded statement, so that a reply that came meanwhile is never undone.
// Counts and keys are checked before the write; the answer's return
// address is the library list the session kept.
#include "library/borrowing/pages.h"

#include "library/borrow_form.h"
#include "library/borrow_records.h"
#include "library/key_list.h"
#include "library/return_address.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::library::borrowing {
namespace {

constexpr std::string_view kOwnList = "book/Book_BorrowList.asp";

}  // namespace

void PQBoobookborrowdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO02")) runtime::endPage();
  const Request& rq = ctx.request;
  // No page posts another source; such a post would store an empty row.
  if (rq["Source"].toText() != "Apply") runtime::endPage();
  const auto number = copyCount(rq["SNumber"]);
  const auto bookId = whole::read(rq["BookID"].toText(), whole::kSigned32);
  if (!number || !bookId) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  const std::string user = ctx.session.get("UserName").toText();
  const Value content = Value(rq["SContent"].toText());

  if (rq["BOID"].toText().empty()) {
    applyToBorrow(ctx.db(), user, *bookId, *number, content, ctx.now());
    runtime::messageBoxURL(ctx, 1, "新建借阅申请信息成功", listAddress(ctx, kOwnList));
  }
  const auto key = whole::read(rq["BOID"].toText(), whole::kSigned32);
  if (!key) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  runtime::messageBoxURL(ctx, 1,
                         changeApplication(ctx.db(), *key, user, *bookId, *number, content, ctx.now())
                             ? "更新借阅申请信息成功"
                             : "该借阅申请不存在或已被回复，不能修改！",
                         listAddress(ctx, kOwnList));
}

}  // namespace lumora::library::borrowing
