// Names and departments of the accounts of a list's rows.
#include "runtime/people/staff_names.h"

#include <algorithm>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::people {
namespace {

// Accounts per statement: far below every engine's limit of bound values.
constexpr std::size_t kChunk = 500;

// Lives at file scope because name() and department() return references to it.
const Value kNull = Value::null();

}  // namespace

// Works in two passes: the first collects the distinct accounts, the second reads their user rows
// in chunks. With no account to look up, no query is made.
StaffNames StaffNames::of(db::Connection& db, const db::Recordset& rows, int column) {
  StaffNames out;
  std::vector<Value> wanted;
  for (const db::Row& row : rows) {
    const Value& account = row[column];
    if (account.isNull()) continue;
    // The key enters with Null values at once, so an account without a user row still has an
    // entry; only its first appearance is queued for the query.
    if (out.byKey_.try_emplace(accountKey(account.toText()), Entry{kNull, kNull}).second) wanted.push_back(account);
  }
  for (std::size_t at = 0; at < wanted.size(); at += kChunk) {
    // The last chunk may be shorter: 1200 accounts are read as 500, 500 and 200. The SQL is built
    // for the same n as the values bound.
    const std::size_t n = std::min(kChunk, wanted.size() - at);
    const std::vector<Value> part(wanted.begin() + static_cast<long>(at), wanted.begin() + static_cast<long>(at + n));
    for (const db::Row& u : db.query("SELECT u.UserName, u.TureName, d.DepartName"
                                     " FROM ZQ_UserInfor u"
                                     " LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
                                     " WHERE " + accountInSql("u.UserName", n),
                                     part))
      out.byKey_[accountKey(u[0].toText())] = Entry{u[1], u[2]};
  }
  return out;
}

// The pointer leads into the map, so it holds only while this object lives.
const StaffNames::Entry* StaffNames::find(const Value& account) const {
  if (account.isNull()) return nullptr;
  const auto it = byKey_.find(accountKey(account.toText()));
  return it == byKey_.end() ? nullptr : &it->second;
}

const Value& StaffNames::name(const Value& account) const {
  const Entry* e = find(account);
  return e ? e->name : kNull;
}

const Value& StaffNames::department(const Value& account) const {
  const Entry* e = find(account);
  return e ? e->department : kNull;
}

}  // namespace lumora::runtime::people
