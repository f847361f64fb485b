// Template application and flow start of help-desk requests.
#include "helpdesk/request_flow.h"

#include <cstdint>
#include <limits>

#include "helpdesk/request_access.h"
#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"
#include "runtime/flows/work_point_form.h"

namespace lumora::helpdesk {

bool applyTemplate(db::Connection& db, const Value& number, long long model) {
  auto tx = db.begin();
  // Only while the flow has not started, checked under the row's lock.
  const bool waiting =
      db.execute("UPDATE QA_Manage SET CurrentStag = CurrentStag WHERE QANumber = ? AND CurrentStag = 0", {number}) > 0;
  if (waiting) {
    const db::Recordset stored = db.query("SELECT QANumber FROM QA_Manage WHERE QANumber = ?", {number});
    const Value own = stored["QANumber"];
    record_flow::removeHandlersOfRecords(db, kRequestFlow, "(?)", {own});
    db.execute("DELETE FROM QA_Sequence WHERE QANumber = ?", {own});
    for (const auto& step : db.query("SELECT WorkStag, UserList, IsInsert, ContinueType, OrderNumber"
                                     " FROM QA_FileModelDetail WHERE ModelID = ? ORDER BY OrderNumber, QAID",
                                     {model})) {
      db.execute("INSERT INTO QA_Sequence (QANumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
                 " VALUES (?, ?, ?, ?, ?, ?)",
                 {own, step["WorkStag"], step["UserList"], step["IsInsert"], step["ContinueType"], step["OrderNumber"]});
      record_flow::writeHandlers(db, kRequestFlow, db.lastInsertId("QA_Sequence").toInt64(),
                                 step["UserList"].toText());
    }
  }
  tx.commit();
  return waiting;
}

FlowStart startFlow(db::Connection& db, const Value& number) {
  auto tx = db.begin();
  // Under the request's lock the points read are those the start uses: a
  // work-point save waits for it, or has finished before.
  if (!record_flow::lockFlow(db, kRequestFlow, number)) {
    tx.commit();
    return FlowStart::Unchanged;
  }
  const db::Recordset request = db.query("SELECT QANumber, ODSubject, CurrentStag FROM QA_Manage WHERE QANumber = ?",
                                         {number});
  const Value own = request["QANumber"];
  const bool hasPoints = !db.query("SELECT QAID FROM QA_Sequence WHERE QANumber = ?", {own}).eof();
  if (request["CurrentStag"].toInt64() != 0 || !hasPoints) {
    tx.commit();
    return FlowStart::Unchanged;
  }
  const long long first = record_flow::nextPoint(db, kRequestFlow, own, std::numeric_limits<std::int32_t>::min(), 0, kIdle);
  if (first <= 0) {
    tx.commit();
    return FlowStart::NoHandler;
  }
  // The test of CurrentStag 0 and the move are one statement.
  if (db.execute("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = ? AND CurrentStag = 0", {first, own}) == 0) {
    tx.commit();
    return FlowStart::Unchanged;
  }
  const db::Recordset point = db.query("SELECT UserList FROM QA_Sequence WHERE QAID = ?", {first});
  // An account listed twice receives the request once; one that can no
  // longer act receives nothing.
  for (const std::string& account : runtime::accountsWith(db, runtime::Standing::Acts,
                                                          runtime::work_point::splitHandlers(point["UserList"].toText())))
    db.execute("INSERT INTO QA_Accept (QANumber, ODSubject, Acceptor) VALUES (?, ?, ?)",
               {own, request["ODSubject"], account});
  tx.commit();
  return FlowStart::Started;
}

bool mayStartFlow(runtime::PageContext& ctx, const record_flow::FlowEdit& flow) {
  return flow.editor || runtime::haspower(ctx, std::string(kAllRequestsRight));
}

}  // namespace lumora::helpdesk
