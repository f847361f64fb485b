// The current work point and the flow's move from it.
#include "documents/handling/work_point.h"

#include <algorithm>
#include <cctype>

#include "runtime/access/accounts.h"
#include "runtime/flows/work_point_form.h"

namespace lumora::documents {

// Finds the work point a document stands at, tests accounts against its handlers and moves the
// flow on once the point is passed. postedPoint turns a form's text into the key that stepAt
// builds a step on, and advanceWhenPassed moves that step using the WorkPoint read here. Nothing
// here commits the step; that is left to the caller.
std::optional<WorkPoint> currentPoint(db::Connection& conn, const Value& number) {
  // The join also matches the document number, so a key belonging to another document's sequence
  // yields no point. A finished flow, stored as -1, yields none either.
  const db::Recordset rs = conn.query(
      "SELECT s.ODID, s.OrderNumber, s.UserList, s.ContinueType FROM OD_Manage m"
      " JOIN OD_Sequence s ON s.ODID = m.CurrentStag AND s.ODNumber = m.ODNumber"
      " WHERE m.ODNumber = ? AND m.CurrentStag > 0",
      {number});
  if (rs.eof()) return std::nullopt;
  WorkPoint point{rs["ODID"].toInt64(), rs["OrderNumber"].toInt64(), {}, rs["ContinueType"].toText() == "1"};
  for (std::string& account : runtime::work_point::splitHandlers(rs["UserList"].toText()))
    if (!account.empty()) point.handlers.push_back(std::move(account));
  return point;
}

bool isHandler(const WorkPoint& point, std::string_view account) {
  if (account.empty()) return false;
  return std::any_of(point.handlers.begin(), point.handlers.end(),
                     [&](const std::string& h) { return runtime::sameAccount(h, account); });
}

std::optional<long long> postedPoint(const Value& v) {
  const std::string t = v.toText();
  // Eighteen digits at most always fit a long long, so stoll cannot overflow. Signs and blanks are
  // refused too, while "007" reads as 7.
  if (t.empty() || t.size() > 18 || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return std::nullopt;
  const long long key = std::stoll(t);
  if (key <= 0) return std::nullopt;
  return key;
}

runtime::flow::FlowStep stepAt(db::Connection& conn, const Value& number, long long point) {
  return runtime::flow::FlowStep(conn, {"OD_Manage", "ODNumber", number, "CurrentStag"}, point);
}

// Reads the finished accounts from the table, so the caller must store its own finished record
// first. Returns false and leaves the step alone while the rule is unmet.
bool advanceWhenPassed(db::Connection& conn, runtime::flow::FlowStep& step, const Value& number,
                       const WorkPoint& point) {
  std::vector<std::string> finished;
  for (const auto& row : conn.query(
           "SELECT Acceptor FROM OD_Accept WHERE ODNumber = ? AND CurrentStag = ? AND ContinueNext = '1'",
           {number, point.key}))
    finished.push_back(row["Acceptor"].toText());
  const auto rule = point.anyOne ? runtime::flow::PassRule::AnyOne : runtime::flow::PassRule::Every;
  if (!runtime::flow::isPassed(conn, rule, point.handlers, finished)) return false;
  // Points that share an order number follow one another by key.
  const db::Recordset next = conn.query(
      "SELECT ODID FROM OD_Sequence WHERE ODNumber = ? AND (OrderNumber > ? OR (OrderNumber = ? AND ODID > ?))"
      " ORDER BY OrderNumber, ODID",
      {number, point.order, point.order, point.key});
  // With points of order 1 key 5, order 1 key 8 and order 2 key 3, the flow goes 5, 8, 3 and then
  // -1, which currentPoint reads as no point.
  step.moveTo(next.eof() ? -1 : next["ODID"].toInt64());
  return true;
}

}  // namespace lumora::documents
