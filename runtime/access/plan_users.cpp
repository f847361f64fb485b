// The responsible rows of work plans; see plan_users.h.
#include "runtime/access/plan_users.h"

#include <set>
#include <string>

#include "runtime/text/account_lists.h"

namespace lumora::runtime::access {
namespace {

// OA_Work_PlanUser.UserName is as wide as an account name.
constexpr std::size_t kAccountWidth = 50;

// Expects the plan's old rows to be gone and the caller's transaction to be open, since the set
// catches repeats within this one list, not against rows already stored.
void insertRows(db::Connection& db, const Value& plan, std::string_view userList) {
  std::set<std::string> seen;
  for (const std::string& account : listAccounts(userList, ListForm::Semicolon)) {
    // The width test runs first, so an account that is too long is left out whole, not cut. Of two
    // spellings with the same accountKey, the first in the list gets the row.
    if (account.size() > kAccountWidth || !seen.insert(accountKey(account)).second) continue;
    db.execute("INSERT INTO OA_Work_PlanUser (PlanID, UserName) VALUES (?, ?)", {plan, Value(account)});
  }
}

}  // namespace

// An empty list leaves the plan without rows.
void setPlanUsers(db::Connection& db, long long plan, std::string_view userList) {
  auto tx = db.begin();
  db.execute("DELETE FROM OA_Work_PlanUser WHERE PlanID = ?", {Value(plan)});
  insertRows(db, Value(plan), userList);
  tx.commit();
}

void removePlanUsers(db::Connection& db, long long plan) {
  db.execute("DELETE FROM OA_Work_PlanUser WHERE PlanID = ?", {Value(plan)});
}

void rebuildPlanUsers(db::Connection& db) {
  auto tx = db.begin();
  // Deleting without a condition also clears the rows of plans that are gone or whose UserList is
  // now Null, which the loop below would not touch.
  db.execute("DELETE FROM OA_Work_PlanUser");
  for (const auto& row : db.query("SELECT ZQID, UserList FROM OA_Work_Plan WHERE UserList IS NOT NULL ORDER BY ZQID"))
    insertRows(db, row["ZQID"], row["UserList"].toText());
  tx.commit();
}

}  // namespace lumora::runtime::access
