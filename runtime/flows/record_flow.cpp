// The flow of one record from work point to work point.
#include "runtime/flows/record_flow.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/access/funlist.h"
#include "runtime/flows/work_point_form.h"
#include "platform/value/whole.h"

namespace lumora::runtime::flows::record_flow {
namespace {

// Moves a record along its work points and tells who may act on it or change its flow, with SQL
// built from a FlowTables description. CurrentStag on the record links the parts: above 0 it is
// the key of a point, 0 means not started and -1 ended. For a decision, currentPoint and isHandler
// test the account, stepAt holds the record, and advanceWhenPassed moves it to the point nextPoint
// finds. For a change of the points, lockFlow comes before flowEditOf, and the handler rows are
// rewritten along with the point. Names are joined into the SQL text and values are bound.
std::string n(std::string_view s) { return std::string(s); }

constexpr std::string_view kHandlerRight = "CHKODC01";
// The width of the account columns, in characters as the databases count.
constexpr long long kAccountWidth = 50;

// Strips spaces only; tabs and other white space stay part of the item.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty part. The
// parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t at = std::min(text.find(by, from), text.size());
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return parts;
}

// The users of the department (not of its sub-departments) whose Duty holds,
// as a whole item, "ZQID*department*" of one of its handler positions.
std::vector<std::string> departmentHandlers(db::Connection& db, const Value& department) {
  // Holds the exact Duty items to look for, such as "12*7*" for position 12 of department 7.
  // Comparing whole items keeps "2*7*" from matching inside "12*7*".
  std::set<std::string> items;
  for (const db::Row& p : db.query("SELECT ZQID, Department, FunList FROM ZQ_DutyPower WHERE Department = ?",
                                   {department}))
    if (funlist::contains(p["FunList"].toText(), kHandlerRight))
      items.insert(p["ZQID"].toText() + "*" + p["Department"].toText() + "*");
  std::vector<std::string> users;
  // Without a position that carries the right nobody can match, so the users are not read.
  if (items.empty()) return users;
  for (const db::Row& u : db.query(
           "SELECT UserName, Duty FROM ZQ_UserInfor WHERE DepartMentID = ? AND " +
               standingSql(Standing::Acts) + " ORDER BY UserName",
           {department})) {
    // Needs a named string, because the parts from split point into it during the loop.
    const std::string duty = u["Duty"].toText();
    for (std::string_view item : split(duty, ','))
      if (items.count(std::string(trimmed(item)))) {
        users.push_back(u["UserName"].toText());
        // A user who holds two of the positions is still listed once.
        break;
      }
  }
  return users;
}

}  // namespace


// The join compares the record's number as well as the key, so a CurrentStag that names a point of
// another record yields no point.
std::optional<WorkPoint> currentPoint(db::Connection& conn, const FlowTables& t, const Value& number) {
  const db::Recordset rs = conn.query(
      "SELECT s." + n(t.key) + " AS PointKey, s.OrderNumber, s.UserList, s.ContinueType FROM " + n(t.records) +
          " m JOIN " + n(t.points) + " s ON s." + n(t.key) + " = m.CurrentStag AND s." + n(t.number) + " = m." +
          n(t.number) + " WHERE m." + n(t.number) + " = ? AND m.CurrentStag > 0",
      {number});
  if (rs.eof()) return std::nullopt;
  WorkPoint point{rs["PointKey"].toInt64(), rs["OrderNumber"].toInt64(), {}, rs["ContinueType"].toText() == "1"};
  for (std::string& account : work_point::splitHandlers(rs["UserList"].toText()))
    if (!account.empty()) point.handlers.push_back(std::move(account));
  return point;
}

// An empty account, as from a session without a user, is refused before any comparison.
bool isHandler(const WorkPoint& point, std::string_view account) {
  if (account.empty()) return false;
  return std::any_of(point.handlers.begin(), point.handlers.end(),
                     [&](const std::string& h) { return sameAccount(h, account); });
}

// Zero and negative values are refused because CurrentStag uses them for the states before the
// start and after the end, not as keys.
std::optional<long long> postedPoint(const Value& v) {
  const std::optional<long long> key = whole::read(v, whole::kKey);
  if (!key || *key <= 0) return std::nullopt;
  return key;
}

flow::FlowStep stepAt(db::Connection& conn, const FlowTables& t, const Value& number, long long point) {
  return flow::FlowStep(conn, {std::string(t.records), std::string(t.number), number, "CurrentStag"}, point);
}

// With points (order 2, key 7), (2, 9) and (3, 4), the one after (2, 7) is (2, 9), and after that
// (3, 4). Comparing the order number alone would skip (2, 9).
long long nextPoint(db::Connection& conn, const FlowTables& t, const Value& number, long long order, long long key,
                    IdlePoints idle) {
  // Points that share an order number follow one another by key.
  const db::Recordset next = conn.query(
      "SELECT " + n(t.key) + " AS PointKey, UserList FROM " + n(t.points) + " WHERE " + n(t.number) +
          " = ? AND (OrderNumber > ? OR (OrderNumber = ? AND " + n(t.key) + " > ?)) ORDER BY OrderNumber, " + n(t.key),
      {number, order, order, key});
  for (const db::Row& p : next) {
    // Takes the first row without looking at its handlers, so a point where nobody can act holds
    // the flow there.
    if (idle == IdlePoints::Wait) return p["PointKey"].toInt64();
    if (!accountsWith(conn, Standing::Acts, work_point::splitHandlers(p["UserList"].toText())).empty())
      return p["PointKey"].toInt64();
  }
  // This is the value CurrentStag holds for an ended flow. With PassBy it is also reached when no
  // remaining point has an active handler.
  return -1;
}

// Reads the passed-on records from the database, so the caller must have stored the current
// handler's own record before this call, or that decision is not counted.
bool advanceWhenPassed(db::Connection& conn, const FlowTables& t, flow::FlowStep& step, const Value& number,
                       const WorkPoint& point, IdlePoints idle) {
  std::vector<std::string> finished;
  // Limited to this point's key, so what a handler passed on at another point does not count here.
  for (const auto& row : conn.query("SELECT Acceptor FROM " + n(t.accepts) + " WHERE " + n(t.number) +
                                        " = ? AND CurrentStag = ? AND ContinueNext = '1'",
                                    {number, point.key}))
    finished.push_back(row["Acceptor"].toText());
  const auto rule = point.anyOne ? flow::PassRule::AnyOne : flow::PassRule::Every;
  if (!flow::isPassed(conn, rule, point.handlers, finished)) return false;
  step.moveTo(nextPoint(conn, t, number, point.order, point.key, idle));
  return true;
}

// The order of `params` follows the order of the '?' marks: the handler test first, then the
// account in the NOT EXISTS part. Conditions added by a caller must bind their values after these.
WaitingQuery waitingFor(const FlowTables& t, std::string_view account) {
  const std::string user(account);
  // Tied to the record's present CurrentStag, so an account that passed on an earlier point is
  // still found when a later one lists it.
  const std::string passed = " AND NOT EXISTS (SELECT 1 FROM " + n(t.accepts) + " a WHERE a." + n(t.number) + " = m." +
                             n(t.number) + " AND a.CurrentStag = m.CurrentStag AND a.Acceptor = ? AND a.ContinueNext = '1')";
  const std::string point = n(t.points) + " s ON s." + n(t.key) + " = m.CurrentStag AND s." + n(t.number) + " = m." +
                            n(t.number);
  if (t.handlers.empty())
    // The list joins accounts with "*": the account must stand between
    // two stars of it as a whole.
    return {n(t.records) + " m JOIN " + point,
            "m.CurrentStag > 0 AND " + listHoldsSql("s.UserList", ListForm::Star) + passed,
            {Value(listHoldsPattern(user, ListForm::Star)), Value(user)}};
  // From the account's handler rows by their index to the records that
  // stand at those points.
  return {n(t.handlers) + " h JOIN " + n(t.records) + " m ON m.CurrentStag = h.PointID JOIN " + point,
          "h.Account = ? AND m.CurrentStag > 0" + passed,
          {Value(user), Value(user)}};
}

// Replaces the whole set: the old rows go first, then the cleaned list is inserted. Outside one
// transaction a reader could find the point without handlers in between.
void writeHandlers(db::Connection& db, const FlowTables& t, long long point, std::string_view userList) {
  if (t.handlers.empty()) return;
  removeHandlers(db, t, point);
  std::vector<std::string> kept;
  for (std::string& account : work_point::splitHandlers(userList)) {
    // An item longer than any account names nobody.
    if (account.empty() || vb::len(account) > kAccountWidth) continue;
    // Compares with sameAccount rather than by bytes, so two spellings of one account give a
    // single row.
    if (std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return sameAccount(k, account); })) continue;
    kept.push_back(std::move(account));
  }
  for (const std::string& account : kept)
    db.execute("INSERT INTO " + n(t.handlers) + " (PointID, Account) VALUES (?, ?)", {Value(point), Value(account)});
}

void removeHandlers(db::Connection& db, const FlowTables& t, long long point) {
  if (t.handlers.empty()) return;
  db.execute("DELETE FROM " + n(t.handlers) + " WHERE PointID = ?", {Value(point)});
}

// The points to clear are found through the points table itself; once its rows are deleted, the
// subquery would find none and the handler rows would remain. `numbersSql` becomes part of the
// statement, so it may hold only the placeholders, one for each entry of `numbers`.
void removeHandlersOfRecords(db::Connection& db, const FlowTables& t, const std::string& numbersSql,
                             const std::vector<Value>& numbers) {
  if (t.handlers.empty()) return;
  db.execute("DELETE FROM " + n(t.handlers) + " WHERE PointID IN (SELECT " + n(t.key) + " FROM " + n(t.points) +
                 " WHERE " + n(t.number) + " IN " + numbersSql + ")",
             numbers);
}

// The author holds the right whatever the first point says; a handler needs both IsInsert "1" and
// a place in that point's list.
bool holdsFlowEditRight(std::string_view author, const Value& firstIsInsert, std::string_view firstUserList,
                        std::string_view user) {
  if (sameAccount(user, author)) return true;
  return firstIsInsert.toText() == "1" && listHolds(firstUserList, ListForm::Star, user);
}

std::optional<FlowEdit> flowEditOf(db::Connection& db, const FlowTables& t, const Value& number,
                                   std::string_view user) {
  const db::Recordset rec = db.query("SELECT " + n(t.number) + " AS Number, Author, CurrentStag FROM " + n(t.records) +
                                         " WHERE " + n(t.number) + " = ?",
                                     {number});
  if (rec.eof()) return std::nullopt;
  FlowEdit flow;
  flow.number = rec["Number"].toText();
  flow.stage = rec["CurrentStag"].toInt64();
  // An ended flow counts as closed only where the module sets endCloses: kRequestFlow does,
  // kDocumentFlow does not.
  flow.closed = t.endCloses && flow.stage == -1;
  bool first = true;
  for (const db::Row& p : db.query("SELECT " + n(t.key) + " AS PointKey, UserList, IsInsert, OrderNumber FROM " +
                                       n(t.points) + " WHERE " + n(t.number) + " = ? ORDER BY OrderNumber, " + n(t.key),
                                   {number})) {
    // Only the first row in flow order decides the right; handlers of later points gain nothing
    // from their own IsInsert.
    if (first) flow.editor = holdsFlowEditRight(rec["Author"].toText(), p["IsInsert"], p["UserList"].toText(), user);
    first = false;
    // Stays 0 when no row has the current key. mayChange then accepts any order above 0.
    if (flow.stage > 0 && p["PointKey"].toInt64() == flow.stage) flow.currentOrder = p["OrderNumber"].toInt64();
  }
  // A record without points has no first handler to ask, so only the author can be the editor.
  if (first) flow.editor = holdsFlowEditRight(rec["Author"].toText(), Value(), "", user);
  return flow;
}

// The lock lasts until the transaction ends, so this must run in the same transaction as the reads
// and writes it protects.
bool lockFlow(db::Connection& db, const FlowTables& t, const Value& number) {
  // Writing the row unchanged takes its lock, as the flow's moves do.
  return db.execute("UPDATE " + n(t.records) + " SET CurrentStag = CurrentStag WHERE " + n(t.number) + " = ?",
                    {number}) > 0;
}

// For example, "li;12#" gives li followed by the handlers of department 12, joined by "*". An
// account picked by name that also belongs to the department appears once, at its first place.
std::string handlerListOfSelection(db::Connection& db, std::string_view selection) {
  std::vector<std::string> accounts;
  for (std::string_view item : split(selection, ';')) {
    if (item.empty()) continue;
    // A last character other than "#" means accounts. Splitting the item again handles a single
    // account and a stored list alike.
    if (item.back() != '#') {
      for (const std::string& account : work_point::splitHandlers(item))
        if (!account.empty()) accounts.push_back(account);
      continue;
    }
    // Drops the "#"; toInt64 then raises the error for an id that is not a number, before any
    // query runs for it.
    const Value department(std::string(item.substr(0, item.size() - 1)));
    for (std::string& account : departmentHandlers(db, Value(department.toInt64()))) accounts.push_back(std::move(account));
  }
  // Each active account once, in the order picked, spelled as stored.
  std::string list;
  for (const std::string& account : accountsWith(db, Standing::Acts, accounts)) {
    if (!list.empty()) list += '*';
    list += account;
  }
  return list;
}

}  // namespace lumora::runtime::flows::record_flow
