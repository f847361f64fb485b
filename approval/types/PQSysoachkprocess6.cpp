// Stores one process set: a new set for an application type that has none
// yet, or the name and remark of an existing set; then the message box.
// A set that has gone meanwhile is reported, never stored again.
#include "approval/types/pages.h"

#include <string>

#include "approval/process_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::types {
namespace {

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  ctx.conn.reset();
  runtime::messageBoxURL(ctx, 1, msg, "sysadmin/OA_ChkProSet.asp");
}

// A new set: the type must exist and carry no set yet. The type's row is
// written first, so two adds for one type take turns and the second sees
// the first's set.
std::string_view create(runtime::PageContext& ctx, long long type) {
  auto& db = ctx.db();
  auto tx = db.begin();
  if (db.execute("UPDATE OA_ApplyType SET TypeName = TypeName WHERE OAID = ?", {type}) == 0)
    return "申请类别不存在，请重新选择！";
  if (!db.query("SELECT OAID FROM OA_CheckProSet WHERE ApplyType = ?", {type}).eof())
    return "该申请类别已经定义了审批流程！";
  db.execute("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID, Remark) VALUES (?, ?, 0, ?)",
             {type, ctx.request["ProcessName"].toText(), ctx.request["Remark"].toText()});
  tx.commit();
  return "新建审批流程成功";
}

// An existing set keeps its key, its type and its form.
std::string_view update(runtime::PageContext& ctx, long long key) {
  if (ctx.db().execute("UPDATE OA_CheckProSet SET ProcessName = ?, Remark = ? WHERE OAID = ?",
                       {ctx.request["ProcessName"].toText(), ctx.request["Remark"].toText(), key}) == 0)
    return "该审批流程已经不存在，可能已被删除！";
  return "更新审批流程成功";
}

}  // namespace

void PQSysoachkprocess6::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, std::string(kOfficeSetup))) runtime::endPage();
  if (ctx.request.method() != "POST") runtime::endPage();
  const Value posted = ctx.request["OAID"];
  if (!posted.toText().empty()) {
    const std::optional<long long> key = whole::read(posted, whole::kKindKey);
    answer(ctx, key ? update(ctx, *key) : std::string_view("该审批流程已经不存在，可能已被删除！"));
  }
  const std::optional<long long> type = whole::read(ctx.request["ApplyType"], whole::kKindKey);
  answer(ctx, type ? create(ctx, *type) : std::string_view("请选择申请类别！"));
}

}  // namespace lumora::approval::types
