// The work-point form, save and delete of a record's flow.
#include "runtime/flows/record_points.h"

#include <optional>
#include <string>

#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/ordered_form.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::runtime::flows::record_points {
namespace {

std::string n(std::string_view s) { return std::string(s); }

std::string hidden(std::string_view name, std::string_view id, const Value& v) {
  return "<input type=\"hidden\" name=\"" + n(name) + "\"" + (id.empty() ? std::string() : " id=\"" + n(id) + "\"") +
         " value=\"" + html::attr(v) + "\">\n";
}

std::string backTo(const PointPages& pages, const Value& number) {
  return n(pages.flowPage) + "?" + n(pages.numberField) + "=" + url::param(number);
}

// The message box whose button opens the flow page again; the whole
// address, its own query included, goes into url.
[[noreturn]] void answer(PageContext& ctx, const PointPages& pages, std::string_view msg, const std::string& back) {
  messageBoxURL(ctx, folderDepth(pages.root), msg, n(pages.folder) + back, kWholeReturn);
}

void startUp(PageContext& ctx) {
  PQdbconnI_init(ctx);
  PQuploadclassI_init(ctx);
  PQhtfunctionI_init(ctx);
}

}  // namespace

void runPointForm(PageContext& ctx, const PointPages& pages) {
  startUp(ctx);
  if (!haspower(ctx, n(kPointRight))) endPage();
  auto& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") endPage();
  const std::string user = ctx.session.get("UserName").toText();
  const record_flow::FlowTables& t = pages.flow;

  Value number = in[pages.numberField];
  Value stage, userList, isInsert, continueType;
  std::optional<long long> order;
  if (mode == "edit") {
    // A key that is no number fails here with the standard error report; a
    // number that is no key names no point (keys start at 1).
    const db::Recordset rs = ctx.db().query("SELECT " + n(t.number) + " AS Number, WorkStag, UserList, IsInsert,"
                                            " ContinueType, OrderNumber FROM " + n(t.points) + " WHERE " + n(t.key) + " = ?",
                                            {whole::readKey(in[pages.keyField], whole::kFormKey).value_or(0)});
    if (!rs.eof()) {
      number = rs["Number"];
      stage = rs["WorkStag"];
      userList = rs["UserList"];
      isInsert = rs["IsInsert"];
      continueType = rs["ContinueType"];
      order = rs["OrderNumber"].toInt64();
    }
  }
  // The point's own record decides, whatever number the link carries.
  const std::optional<record_flow::FlowEdit> flow = record_flow::flowEditOf(ctx.db(), t, number, user);
  if (!flow || !flow->editor) endPage();
  if (order && !flow->mayChange(*order)) endPage();
  if (mode == "add") {
    const std::optional<long long> after = in.number("CurrentNumber");
    if (after && !flow->mayInsertAfter(*after)) endPage();
  }

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title></title>\n");
  work_point::writeWorkPointHead(ctx, pages.form);
  out.write(hidden("OrderNumber", "", in["CurrentNumber"]));
  out.write(hidden(pages.numberField, "Hidden1", in[pages.numberField]));
  out.write(hidden(pages.keyField, pages.keyField, in[pages.keyField]));
  out.write(hidden(pages.shownField, "Hidden2", in[pages.shownField]));
  out.write("<div align=\"center\">\n<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr><td bgcolor=\"#F5F5F5\">\n<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\""
            " bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\n");
  out.write("<tr height=\"20\" bgcolor=\"#336699\"><td colspan=\"2\"><font color=\"#ffffff\">&nbsp;<img src=\"" +
            n(pages.root) + "images/arrow1.gif\">&nbsp;" + (mode == "add" ? "新建工作点" : "修改工作点") +
            "</font></td></tr>\n");
  // Only a stored "0" turns a rule off; a new point starts with both on.
  work_point::writeWorkPointRows(
      ctx, pages.form,
      {stage.isBlank() ? 0 : stage.toInt64(), userList,
       work_point::handlerNamesText(ctx.db(), userList.toText(), pages.names),
       work_point::isFlagOn(isInsert, work_point::FlagDefault::On),
       work_point::isFlagOn(continueType, work_point::FlagDefault::On)});
  writeFormEnd(ctx, EmptyRow::Shown);
}

void runPointSave(PageContext& ctx, const PointPages& pages) {
  startUp(ctx);
  if (!haspower(ctx, n(kPointRight))) endPage();
  auto& in = ctx.request;
  auto& db = ctx.db();
  const record_flow::FlowTables& t = pages.flow;
  const Value number = in[pages.numberField];
  const std::string key = in[pages.keyField].toText();
  // Values that are no number fail here with the standard error report,
  // before anything is written; a number that is no key names no point.
  const long long pointKey = key.empty() ? 0 : whole::readKey(Value(key), whole::kFormKey).value_or(0);
  const long long after = key.empty() ? in["OrderNumber"].toInt64() : 0;
  const long long stage = whole::readKey(in["WorkStag"], whole::kFormKey).value_or(0);
  const std::string user = ctx.session.get("UserName").toText();

  const std::string back = backTo(pages, number);
  ctx.session.set("Input", back);
  const std::string handlers = record_flow::handlerListOfSelection(db, in["EmailTo"].toText());
  // Nobody would receive the record at a point without an active handler.
  if (handlers.empty()) messageBoxReturn(ctx, folderDepth(pages.root), "请选择办理人员！");

  auto tx = db.begin();
  if (!record_flow::lockFlow(db, t, number)) endPage();
  const std::optional<record_flow::FlowEdit> flow = record_flow::flowEditOf(db, t, number, user);
  if (!flow || !flow->editor) endPage();
  const work_point::StageTable& stages = pages.form.stages;
  if (db.execute("UPDATE " + n(stages.table) + " SET OrderNumber = OrderNumber WHERE " + n(stages.key) + " = ?",
                 {stage}) == 0)
    answer(ctx, pages, "对不起，您选择的工作点名称已经不存在。", back);
  const Value isInsert(work_point::pointFlag(in["IsInsert"]));
  const Value continueType(work_point::pointFlag(in["ContinueType"]));
  const Value stored(flow->number);
  if (key.empty()) {
    if (!flow->mayInsertAfter(after)) answer(ctx, pages, "对不起，该工作点已经不能修改。", back);
    db.execute("UPDATE " + n(t.points) + " SET OrderNumber = OrderNumber + 1 WHERE " + n(t.number) +
                   " = ? AND OrderNumber > ?",
               {stored, after});
    db.execute("INSERT INTO " + n(t.points) + " (" + n(t.number) +
                   ", WorkStag, UserList, IsInsert, ContinueType, OrderNumber) VALUES (?, ?, ?, ?, ?, ?)",
               {stored, stage, handlers, isInsert, continueType, after + 1});
    record_flow::writeHandlers(db, t, db.lastInsertId(t.points).toInt64(), handlers);
    tx.commit();
    answer(ctx, pages, "新建工作点成功", back);
  }
  // A point of another record, or one that has gone, is reported and never
  // added again under a new key; a point the flow has reached stays.
  const db::Recordset point = db.query("SELECT OrderNumber FROM " + n(t.points) + " WHERE " + n(t.key) + " = ? AND " +
                                           n(t.number) + " = ?",
                                       {pointKey, stored});
  if (point.eof()) answer(ctx, pages, "对不起，您要修改的工作点已经不存在。", back);
  if (!flow->mayChange(point["OrderNumber"].toInt64())) answer(ctx, pages, "对不起，该工作点已经不能修改。", back);
  db.execute("UPDATE " + n(t.points) + " SET WorkStag = ?, UserList = ?, IsInsert = ?, ContinueType = ? WHERE " +
                 n(t.key) + " = ?",
             {stage, handlers, isInsert, continueType, pointKey});
  record_flow::writeHandlers(db, t, pointKey, handlers);
  tx.commit();
  answer(ctx, pages, "更新工作点成功", back);
}

void runPointDelete(PageContext& ctx, const PointPages& pages) {
  startUp(ctx);
  if (!haspower(ctx, n(kPointRight))) endPage();
  const std::optional<long long> key = ctx.request.number(pages.keyField);
  if (!key) endPage();
  auto& db = ctx.db();
  const record_flow::FlowTables& t = pages.flow;
  Value number = ctx.request[pages.numberField];
  bool deleted = false;
  {
    auto tx = db.begin();
    const std::string find = "SELECT " + n(t.number) + " AS Number, OrderNumber FROM " + n(t.points) + " WHERE " +
                             n(t.key) + " = ?";
    const db::Recordset point = db.query(find, {*key});
    if (!point.eof()) {
      number = point["Number"];
      if (!record_flow::lockFlow(db, t, number)) endPage();
      const std::optional<record_flow::FlowEdit> flow =
          record_flow::flowEditOf(db, t, number, ctx.session.get("UserName").toText());
      if (!flow || !flow->editor) endPage();
      // Read again under the lock: an insert may have moved the point down,
      // or a delete at the same moment may have taken it.
      const db::Recordset locked = db.query(find, {*key});
      if (!locked.eof() && !flow->mayChange(locked["OrderNumber"].toInt64()))
        answer(ctx, pages, "对不起，该工作点已经不能删除。", backTo(pages, number));
      record_flow::removeHandlers(db, t, *key);
      deleted = db.execute("DELETE FROM " + n(t.points) + " WHERE " + n(t.key) + " = ?", {*key}) > 0;
      tx.commit();
    }
  }
  ctx.conn.reset();
  const std::string back = backTo(pages, number);
  ctx.session.set("Input", back);
  // A point that has gone (a second click, another editor) is reported.
  if (!deleted) answer(ctx, pages, "对不起，您要删除的工作点已经不存在。", back);
  answer(ctx, pages, "删除工作点成功", back);
}

}  // namespace lumora::runtime::flows::record_points
