// Saves a work point of a process template. A new point goes right after
// the point whose number it was given: the later points move down by one,
// in the same transaction as the insert.
#include "documents/templates/pages.h"

#include "documents/templates/work_points.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg, std::string_view back) {
  ctx.response.redirect("MessageBoxURl.asp?msg=" + url::param(msg) + "&url=" + url::param(back));
}

// The radios send "1" or "0"; readers compare with "1".
std::string flag(const Value& v) { return v.toText() == "1" ? "1" : "0"; }

}  // namespace

void PQodmodeldo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  auto& in = ctx.request;
  auto& db = ctx.db();
  const std::string key = in["ODID"].toText();
  // Keys that are no number fail here with the standard error report,
  // before anything is written.
  const long long templateKey = in["ModelID"].toInt64();
  const long long stage = in["WorkStag"].toInt64();
  const long long after = key.empty() ? in["OrderNumber"].toInt64() : 0;

  const std::string back = chartAddress(in["ModelID"].toText(), in["ModelName"].toText());
  ctx.session.set("Input", back);
  const std::string handlers = runtime::work_point::handlerListOf(db, in["EmailTo"].toText());
  // A point without handlers could never be passed in a document's flow.
  if (handlers.empty())
    ctx.response.redirect("MessageBoxReturn.asp?msg=" + url::param("请选择办理人员！"));

  auto tx = db.begin();
  // Rows are locked before they are read: the template, so that two
  // inserts into it take turns, and the stage, so that it cannot be
  // deleted while a point comes to name it.
  if (db.execute("UPDATE OD_FileModel SET OrderNumber = OrderNumber WHERE ODID = ?", {templateKey}) == 0)
    answer(ctx, "对不起，该流程模板已经不存在。", "OD_FileModellist.asp");
  if (db.execute("UPDATE OD_WorkStag SET OrderNumber = OrderNumber WHERE ODID = ?", {stage}) == 0)
    answer(ctx, "对不起，您选择的工作点名称已经不存在。", back);
  const Value isInsert(flag(in["IsInsert"]));
  const Value continueType(flag(in["ContinueType"]));
  if (key.empty()) {
    db.execute("UPDATE OD_FileModelDetail SET OrderNumber = OrderNumber + 1"
               " WHERE ModelID = ? AND OrderNumber > ?",
               {templateKey, after});
    db.execute("INSERT INTO OD_FileModelDetail"
               " (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
               " VALUES (?, ?, ?, ?, ?, ?)",
               {templateKey, stage, handlers, isInsert, continueType, after + 1});
    tx.commit();
    answer(ctx, "新建工作点成功", back);
  }
  // The point keeps its template and its number; one that has gone, or
  // that belongs to another template, is reported, not added again.
  const long long changed = db.execute(
      "UPDATE OD_FileModelDetail SET WorkStag = ?, UserList = ?, IsInsert = ?, ContinueType = ?"
      " WHERE ODID = ? AND ModelID = ?",
      {stage, handlers, isInsert, continueType, Value(key).toInt64(), templateKey});
  if (changed == 0) answer(ctx, "对不起，您要修改的工作点已经不存在。", back);
  tx.commit();
  answer(ctx, "更新工作点成功", back);
}

}  // namespace lumora::documents
