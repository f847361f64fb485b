// Saves one work point of a document's flow: a new point right after a
// given one (the later points move down by one), or the changes to a point.
// The document's row is locked first, so the save and a move of the flow
// take turns; the right and the flow's state are checked under that lock,
// and the whole save is one transaction.
#include "documents/routing/pages.h"

#include <optional>
#include <string>

#include "documents/routing/flow_edit.h"
#include "documents/routing/handler_list.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg, std::string_view back) {
  ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param(msg) + "&url=" + url::param(back));
}

}  // namespace

void PQodmanagesequenc6::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC01")) runtime::endPage();
  auto& in = ctx.request;
  auto& db = ctx.db();
  const Value number = in["ODNumber"];
  const std::string key = in["ODID"].toText();
  // Values that are no number fail here with the standard error report,
  // before anything is written.
  const long long pointKey = key.empty() ? 0 : Value(key).toInt64();
  const long long after = key.empty() ? in["OrderNumber"].toInt64() : 0;
  const long long stage = in["WorkStag"].toInt64();
  const std::string user = ctx.session.get("UserName").toText();

  const std::string back = "OD_ManageSequenceDis.asp?ODNumber=" + url::param(number);
  ctx.session.set("Input", back);
  const std::string handlers = handlerListOfSelection(db, in["EmailTo"].toText());
  // Nobody would receive the document at a point without an active handler.
  if (handlers.empty()) ctx.response.redirect("MessageBoxReturn.asp?msg=" + url::param("请选择办理人员！"));

  auto tx = db.begin();
  if (!lockFlow(db, number)) runtime::endPage();
  const std::optional<FlowEdit> flow = flowEditOf(db, number, user);
  if (!flow || !flow->editor) runtime::endPage();
  if (db.execute("UPDATE OD_WorkStag SET OrderNumber = OrderNumber WHERE ODID = ?", {stage}) == 0)
    answer(ctx, "对不起，您选择的工作点名称已经不存在。", back);
  const Value isInsert(runtime::work_point::pointFlag(in["IsInsert"]));
  const Value continueType(runtime::work_point::pointFlag(in["ContinueType"]));
  if (key.empty()) {
    if (!flow->mayInsertAfter(after)) answer(ctx, "对不起，该工作点已经不能修改。", back);
    db.execute("UPDATE OD_Sequence SET OrderNumber = OrderNumber + 1 WHERE ODNumber = ? AND OrderNumber > ?",
               {number, after});
    db.execute("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
               " VALUES (?, ?, ?, ?, ?, ?)",
               {number, stage, handlers, isInsert, continueType, after + 1});
    tx.commit();
    answer(ctx, "新建工作点成功", back);
  }
  // A point of another document, or one that has gone, is reported and
  // never added again under a new key; a point the flow has reached stays.
  const db::Recordset point =
      db.query("SELECT OrderNumber FROM OD_Sequence WHERE ODID = ? AND ODNumber = ?", {pointKey, number});
  if (point.eof()) answer(ctx, "对不起，您要修改的工作点已经不存在。", back);
  if (!flow->mayChange(point["OrderNumber"].toInt64())) answer(ctx, "对不起，该工作点已经不能修改。", back);
  db.execute("UPDATE OD_Sequence SET WorkStag = ?, UserList = ?, IsInsert = ?, ContinueType = ? WHERE ODID = ?",
             {stage, handlers, isInsert, continueType, pointKey});
  tx.commit();
  answer(ctx, "更新工作点成功", back);
}

}  // namespace lumora::documents
