// The waiting counts of the application tables.
#include "runtime/flows/form_waiting.h"

#include <set>

#include "platform/value/vb.h"
#include "platform/value/whole.h"

namespace lumora::runtime::flows::waiting {
namespace {

// The name made for number 0 less its last character, so what is left is the part that stands
// before the number in each such name.
const std::string kPrefix = db::userTableName(0).substr(0, db::userTableName(0).size() - 1);

}  // namespace

std::optional<long long> countedNumber(const std::string& table) {
  // compare() takes a name shorter than the prefix as unequal, so the substr below never starts
  // past the end.
  if (table.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  return whole::read(std::string_view(table).substr(kPrefix.size()), whole::kKey);
}

// A stored 0 is a stage like any other and is counted.
std::optional<long long> stageOf(const Value& stored) {
  if (stored.isNull() || stored.isEmpty()) return std::nullopt;
  return stored.toInt64();
}

void moveRow(db::Connection& db, const std::string& table, std::optional<long long> from,
             std::optional<long long> to) {
  const std::optional<long long> n = countedNumber(table);
  // Equal stages, or nullopt on both sides, change no count.
  if (!n || from == to) return;
  // Moving a row from 2 to 3 takes one off the count at 2, then adds one at 3 or inserts that row
  // with 1. A count that falls to 0 keeps its row; countsOf skips it.
  if (from)
    db.execute("UPDATE OA_FormWaiting SET Waiting = Waiting - 1 WHERE CurrentUsrID = ? AND WorkStag = ?",
               {*n, *from});
  // One statement, so two writers adding the first row of a stage never
  // both insert it.
  if (to)
    db.execute("INSERT INTO OA_FormWaiting (CurrentUsrID, WorkStag, Waiting) VALUES (?, ?, 1)"
               " ON CONFLICT (CurrentUsrID, WorkStag) DO UPDATE SET Waiting = OA_FormWaiting.Waiting + 1",
               {*n, *to});
}

void forgetTable(db::Connection& db, const std::string& table) {
  if (const auto n = countedNumber(table)) db.execute("DELETE FROM OA_FormWaiting WHERE CurrentUsrID = ?", {*n});
}

std::vector<long long> countedTables(db::Connection& db) {
  // A number found as a definition and in a process set is listed once, in ascending order.
  std::set<long long> numbers;
  for (const auto& r : db.query("SELECT UsrID AS n FROM Usr_Table WHERE TableType = 'A'"
                                " UNION SELECT CurrentUsrID AS n FROM OA_CheckProSet WHERE CurrentUsrID > 0")) {
    if (const auto n = whole::read(r["n"], whole::kFormKey)) numbers.insert(*n);
  }
  std::vector<long long> out;
  for (long long n : numbers)
    for (const std::string& c : db.columnsOf(db::userTableName(n)))  // none when the table is gone
      if (iequals(c, "WorkStag")) {
        out.push_back(n);
        break;
      }
  return out;
}

void rebuild(db::Connection& db) {
  auto tx = db.begin();
  // The old counts must go first: the plain INSERT below would collide with them on (CurrentUsrID,
  // WorkStag). The transaction keeps the emptied table from being committed without its recount.
  db.execute("DELETE FROM OA_FormWaiting");
  for (long long n : countedTables(db)) {
    db.execute("INSERT INTO OA_FormWaiting (CurrentUsrID, WorkStag, Waiting) SELECT " + std::to_string(n) +
               ", WorkStag, COUNT(*) FROM " + db.driver().quoteIdent(db::userTableName(n)) +
               " WHERE WorkStag IS NOT NULL GROUP BY WorkStag");
  }
  tx.commit();
}

std::map<long long, std::map<long long, long long>> countsOf(db::Connection& db, const std::vector<long long>& tables) {
  std::map<long long, std::map<long long, long long>> out;
  // Without this the statement would end in an empty IN list.
  if (tables.empty()) return out;
  std::string sql =
      "SELECT CurrentUsrID, WorkStag, Waiting FROM OA_FormWaiting WHERE Waiting <> 0 AND CurrentUsrID IN (";
  std::vector<Value> params;
  for (long long t : tables) {
    // Tested before the value is added, so three tables give "?, ?, ?".
    sql += params.empty() ? "?" : ", ?";
    params.emplace_back(t);
  }
  // A table without a nonzero count gets no entry, so callers look it up with find.
  for (const auto& r : db.query(sql + ")", params))
    out[r["CurrentUsrID"].toInt64()][r["WorkStag"].toInt64()] = r["Waiting"].toInt64();
  return out;
}

}  // namespace lumora::runtime::flows::waiting
