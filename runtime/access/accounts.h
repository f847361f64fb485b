// The account helper: accounts are compared without regard to letter case
// everywhere (in C++, in stored lists and in SQL), and the account states
// are read by one rule. Every page that matches accounts or asks what an
// account may do goes through here.
//
//   if (runtime::listHolds(row["UserList"].toText(), runtime::ListForm::Star, me)) ...
//   for (auto& a : runtime::accountsWith(ctx.db(), runtime::Standing::Acts, handlers)) ...
//   "SELECT UserName FROM ZQ_UserInfor WHERE " + runtime::standingSql(runtime::Standing::Staff)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::access {

// The account states of ZQ_UserInfor.AccountState.
inline constexpr std::string_view kStateApplicant = "0";  // applicant or disabled
inline constexpr std::string_view kStateSystem = "1";     // system account
inline constexpr std::string_view kStateNonSystem = "2";  // non-system account
inline constexpr std::string_view kStateDeparted = "3";   // departed

// What an account's state lets it do. "0" and "3" have neither: they get
// no work, notices, mail or flow steps.
enum class Standing {
  Acts,   // "1": signs in, approves, handles, counts in a flow
  Staff,  // "1" or "2": lists show it, it receives mail and notices
};

// Whether the stored state gives the standing (trailing blanks ignored, as
// the database compares).
bool hasStanding(const Value& state, Standing standing);

// The SQL condition that a state column gives the standing, for a column
// named with its alias where needed ("u.AccountState"); literals only, so it
// adds no parameter, and the state index serves it.
std::string standingSql(Standing standing, std::string_view column = "AccountState");

// "column = ?": the account comparison in SQL. Both engines compare text as
// the old database did (letter case and trailing blanks ignored) and serve
// the comparison by the column's index; never wrap the column in a function.
std::string accountIsSql(std::string_view column);

// "column IN (?, ?, ...)" with n marks, the same comparison for n accounts;
// "1 = 0" for none.
std::string accountInSql(std::string_view column, std::size_t n);

// The SQL condition that the list column holds an account as one whole
// item, with one '?' bound to listHoldsPattern(account, form). The
// database's LIKE compares as accounts are compared (letter case ignored)
// and takes the account's wildcards as text. The star, semicolon and
// status forms are matched exactly, as the system writes them; a comma list
// is only narrowed, and listHolds decides. No index serves it: a list that a
// poll reads keeps rows of its own (ZQ_EmailRecipient, ZQ_CalendarShare).
std::string listHoldsSql(std::string_view column, ListForm form);
std::string listHoldsPattern(std::string_view account, ListForm form);

// Of the accounts, those that exist with the standing: each once, in the
// order given, spelled as ZQ_UserInfor stores it. Reads the states in one
// query per few hundred names.
std::vector<std::string> accountsWith(db::Connection& db, Standing standing,
                                      const std::vector<std::string>& accounts);

// The stored spelling of the account when it exists with the standing.
std::optional<std::string> accountWith(db::Connection& db, Standing standing, std::string_view account);

// The stored spelling of the account whatever its state; nullopt when there
// is no such account.
std::optional<std::string> storedAccount(db::Connection& db, std::string_view account);

// Whether the account is the signed-in user (the session key UserName).
bool isSessionAccount(PageContext& ctx, std::string_view account);

}  // namespace lumora::runtime::access
