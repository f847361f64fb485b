// Saves a request type: a new one under an existing parent (or at the top),
// or the name, order number and description of an existing one, whose
// parent never changes. The form's checks are made again here.
#include "helpdesk/settings/pages.h"

#include <optional>
#include <string>

#include "helpdesk/settings/request_types.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::settings {
namespace {

constexpr std::string_view kList = "HelpDesk/ReqTypelist.asp";

}  // namespace

void PQHelreqtypedo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  auto& in = ctx.request;
  auto& db = ctx.db();
  const std::string keyText = in["ReqTypeID"].toText();
  const std::optional<long long> key = in.number("ReqTypeID");
  if (!keyText.empty() && !key) runtime::endPage();
  const runtime::OrderedInput input = runtime::checkOrderedInput(ctx, kRequestTypeForm);

  if (!key) {
    const std::optional<long long> parent = in.number("ParentID");
    if (!parent) throw VbError(vberr::kTypeMismatch, "请求类型的上级类型不存在。");
    auto tx = db.begin();
    // The parent's row is taken first, so it cannot go while its child comes.
    if (*parent != 0 &&
        db.execute("UPDATE ZQ_ReqType SET ParentID = ParentID WHERE ReqTypeID = ?", {*parent}) == 0)
      throw VbError(vberr::kTypeMismatch, "请求类型的上级类型不存在。");
    db.execute("INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber, Remark) VALUES (?, ?, ?, ?)",
               {input.name, *parent, input.order, input.remark});
    tx.commit();
    runtime::messageBoxURL(ctx, 1, "新建请求类型成功", kList, runtime::kWholeReturn);
  }
  // A type deleted since the form was opened is reported, not added again.
  if (db.execute("UPDATE ZQ_ReqType SET ReqTypeName = ?, OrderNumber = ?, Remark = ? WHERE ReqTypeID = ?",
                 {input.name, input.order, input.remark, *key}) == 0)
    runtime::messageBoxURL(ctx, 1, "对不起，您要修改的请求类型已经不存在。", kList, runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "更新请求类型成功", kList, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::settings
