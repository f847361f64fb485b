// The flow-edit right and the points it may still change.
#include "documents/routing/flow_edit.h"

#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/flows/work_point_form.h"

namespace lumora::documents {

bool holdsFlowEditRight(std::string_view author, const Value& firstIsInsert, std::string_view firstUserList,
                        std::string_view user) {
  if (runtime::sameAccount(user, author)) return true;
  return firstIsInsert.toText() == "1" && runtime::listHolds(firstUserList, runtime::ListForm::Star, user);
}

std::optional<FlowEdit> flowEditOf(db::Connection& db, const Value& number, std::string_view user) {
  const db::Recordset doc = db.query("SELECT ODNumber, Author, CurrentStag FROM OD_Manage WHERE ODNumber = ?", {number});
  if (doc.eof()) return std::nullopt;
  FlowEdit flow;
  flow.number = doc["ODNumber"].toText();
  const long long stage = doc["CurrentStag"].toInt64();
  bool first = true;
  for (const db::Row& p : db.query(
           "SELECT ODID, UserList, IsInsert, OrderNumber FROM OD_Sequence WHERE ODNumber = ? ORDER BY OrderNumber, ODID",
           {number})) {
    if (first) flow.editor = holdsFlowEditRight(doc["Author"].toText(), p["IsInsert"], p["UserList"].toText(), user);
    first = false;
    if (stage > 0 && p["ODID"].toInt64() == stage) flow.currentOrder = p["OrderNumber"].toInt64();
  }
  if (first) flow.editor = holdsFlowEditRight(doc["Author"].toText(), Value(), "", user);
  return flow;
}

bool lockFlow(db::Connection& db, const Value& number) {
  // Writing the row unchanged takes its lock, as the flow's moves do.
  return db.execute("UPDATE OD_Manage SET CurrentStag = CurrentStag WHERE ODNumber = ?", {number}) > 0;
}

}  // namespace lumora::documents
