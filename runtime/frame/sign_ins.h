// Sign-in generations: each account's current generation is a shared value
// (every host sees it), and a session holds the generation it signed in
// under. A new password, or a change after which the account may not sign
// in, starts a new generation, which ends every session signed in under an
// earlier one. Staff and customer accounts each have their own; the staff
// start-up and the portal's customer session read them. Each host keeps
// the generations it has read for Settings::signInCacheSeconds, so a view
// costs no read of its own; a host on the embedded engine, which alone
// writes them, keeps them while the restore mark it reads within that time
// stays the same (and forgets them at a restart). A restore writes a new restore mark
// (config::kSignInsRestoredValue); a session that has not been judged
// since is judged once against the restored accounts (that the account is
// there and may sign in), at its next request.
// A session is also of the database it signed in on: each database holds
// an identity of its own among these values, the host keeps the one it
// serves, and a session that recorded another is signed out.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

// One kind of account's generations: the shared values' name prefix, the
// session key of the session's generation and the session key naming the
// signed-in account; the session key of the restore mark it was last
// judged at, and the query that finds the account when it may sign in.
// The names are stored; they do not change.
struct SignInKind {
  std::string_view valuePrefix;
  std::string_view sessionKey;
  std::string_view accountKey;
  std::string_view judgedKey;
  std::string_view maySignInSql;
};

inline constexpr SignInKind kStaffSignIns{"StaffSignIns.", "StaffSignIn", "UserName", "StaffSignInJudged",
                                          "SELECT UserName FROM ZQ_UserInfor WHERE UserName = ? AND AccountState = '1'"};
inline constexpr SignInKind kCustomerSignIns{"CustomerSignIns.", "CurrentCustomerSignIn", "CurrentCustomer",
                                             "CurrentCustomerJudged",
                                             "SELECT UserName FROM ZQ_Customer WHERE UserName = ?"};

// Which sessions a new generation ends.
enum class OwnSession {
  Stays,  // all but the page's own, when it is the account's (a new password)
  Ends,   // all, the page's own too (an account that may no longer sign in)
};

// The account's current generation: "" until its first new one. Read from
// the shared values at most once in the cache time on this host; opens the
// page's connection when it has none, since the values may live in the
// database.
std::string currentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account);

// Whether the page's session holds the account's current generation and,
// after a restore, the restored accounts still let it sign in.
bool holdsCurrentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account);

// A sign-in's first step, before it reads the account's row: the account's
// current generation, read afresh where other hosts may change it (on the
// embedded engine what this host keeps of it, when it keeps it: its own
// writes). A change committed after that row was
// read moves the generation on after this reading, so the session the
// sign-in makes ends with it.
std::string signInBeforeCheck(PageContext& ctx, const SignInKind& kind, std::string_view account);

// At a sign-in that passed: the session takes the generation its first
// step read.
void takeSignIn(PageContext& ctx, const SignInKind& kind, std::string_view generation);

// Starts a new generation of the account, which ends its sessions on this
// host at once and on every other within the cache time. Call it once the
// change has committed, outside any transaction.
void startNewSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account, OwnSession own);

// The identity of the database on `conn`, named `database` by the
// connection text: a random id with that name, kept in the shared values
// (config::kDatabaseIdentityValue), so that a restore keeps the served
// database's. Made the first time the database is prepared: an insert that
// does nothing when another host made it first, then read back, so that
// hosts preparing one database together read one identity. One made under
// another name (a copy of a database given a new name) is replaced.
std::string prepareDatabaseIdentity(db::Connection& conn, std::string_view database);

// The application value holding the identity of the database the host
// serves now; the host sets it before the connection text it goes with.
inline constexpr std::string_view kServedDatabaseKey = "ServedDatabaseIdentity";

}  // namespace lumora::runtime::frame
