// Account states and the SQL forms of the account comparison.
#include "runtime/access/accounts.h"

#include <map>

#include "runtime/text/html.h"

namespace lumora::runtime::access {
namespace {

// Names bound in one IN list; well below every engine's parameter limit.
constexpr std::size_t kBatch = 400;

// Null and empty both become "", which equals no state and so gives no standing. Trailing blanks
// go, so "1  " reads as "1"; on an all-blank text the search gives npos, npos + 1 is 0, and the
// whole text is erased.
std::string stateText(const Value& state) {
  if (state.isNull() || state.isEmpty()) return {};
  std::string s = state.toText();
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

bool hasStanding(const Value& state, Standing standing) {
  const std::string s = stateText(state);
  if (s == kStateSystem) return true;
  return standing == Standing::Staff && s == kStateNonSystem;
}

// The literals are those of kStateSystem and kStateNonSystem; this and hasStanding must change
// together, or a query and a check on the same row would differ.
std::string standingSql(Standing standing, std::string_view column) {
  const std::string c(column);
  if (standing == Standing::Acts) return c + " = '1'";
  return c + " IN ('1', '2')";
}

std::string accountIsSql(std::string_view column) { return std::string(column) + " = ?"; }

// An empty IN list is not valid standard SQL, hence the false condition for no accounts. Otherwise
// the caller binds exactly n values.
std::string accountInSql(std::string_view column, std::size_t n) {
  if (n == 0) return "1 = 0";
  std::string sql = std::string(column) + " IN (?";
  for (std::size_t i = 1; i < n; ++i) sql += ", ?";
  return sql + ")";
}

// Adding the separator at both ends lets the first and last items match like the middle ones. The
// status form adds only the leading star, because there a "-" follows the account.
std::string listHoldsSql(std::string_view column, ListForm form) {
  const std::string c(column);
  switch (form) {
    case ListForm::Star: return "'*' || " + c + " || '*' LIKE ? ESCAPE '\\'";
    case ListForm::Semicolon: return "';' || " + c + " || ';' LIKE ? ESCAPE '\\'";
    case ListForm::Status: return "'*' || " + c + " LIKE ? ESCAPE '\\'";
    case ListForm::Comma: break;
  }
  return c + " LIKE ? ESCAPE '\\'";
}

// For "ann" in the star form the pattern is "%*ann*%": it finds the list "bob*ann", widened to
// "*bob*ann*", but not "joann". The comma pattern "%ann%" finds "joann" as well, so its rows still
// need listHolds.
std::string listHoldsPattern(std::string_view account, ListForm form) {
  const std::string a = like::literal(account);
  switch (form) {
    case ListForm::Star: return "%*" + a + "*%";
    case ListForm::Semicolon: return "%;" + a + ";%";
    case ListForm::Status: return "%*" + a + "-%";
    case ListForm::Comma: break;
  }
  return "%" + a + "%";
}

// The database may return rows in any order, so they are first gathered by account key; the second
// pass over the wanted names then restores the given order and drops those with no row.
std::vector<std::string> accountsWith(db::Connection& db, Standing standing,
                                      const std::vector<std::string>& accounts) {
  const std::vector<std::string> wanted = distinctAccounts(accounts);
  std::map<std::string, std::string> stored;  // key -> stored spelling
  // With 900 names the rounds bind 400, 400 and 100. The standing adds no parameter, so the names
  // are the only values bound.
  for (std::size_t from = 0; from < wanted.size(); from += kBatch) {
    const std::size_t n = std::min(kBatch, wanted.size() - from);
    std::vector<Value> params(wanted.begin() + static_cast<std::ptrdiff_t>(from),
                              wanted.begin() + static_cast<std::ptrdiff_t>(from + n));
    for (const db::Row& row : db.query("SELECT UserName FROM ZQ_UserInfor WHERE " +
                                           accountInSql("UserName", n) + " AND " +
                                           standingSql(standing),
                                       params))
      stored.emplace(accountKey(row["UserName"].toText()), row["UserName"].toText());
  }
  std::vector<std::string> out;
  for (const std::string& a : wanted)
    if (const auto it = stored.find(accountKey(a)); it != stored.end()) out.push_back(it->second);
  return out;
}

std::optional<std::string> accountWith(db::Connection& db, Standing standing, std::string_view account) {
  const auto found = accountsWith(db, standing, {std::string(account)});
  if (found.empty()) return std::nullopt;
  return found.front();
}

// A name whose key is empty can match no account and is answered without a query.
std::optional<std::string> storedAccount(db::Connection& db, std::string_view account) {
  if (accountKey(account).empty()) return std::nullopt;
  const db::Recordset rs =
      db.query("SELECT UserName FROM ZQ_UserInfor WHERE " + accountIsSql("UserName"), {std::string(account)});
  if (rs.eof()) return std::nullopt;
  return rs["UserName"].toText();
}

bool isSessionAccount(PageContext& ctx, std::string_view account) {
  return sameAccount(ctx.session["UserName"].toText(), account);
}

}  // namespace lumora::runtime::access
