// Failed-login throttling shared by the sign-in pages and the chat rooms'
// password check. Failures are counted in the shared values (all hosts):
// past a count's limit, each further attempt it judges waits twice as long
// as the one before. An attempt that must wait tests no password and counts
// nothing, so a flood never lengthens a wait; a name that is no account
// counts under its address alone, never as a count of its own.
//
// Which counts judge a sign-in is chosen before its password is tested: a
// browser with a valid known-browser pass for the account (known_browser.h)
// by that pass's own failures alone; any other by the account's failures
// from the address (Settings::loginFailuresBeforeDelay) and the address's
// over all accounts (Settings::loginAddressFailuresBeforeDelay). The
// account's owner signing in from elsewhere never waits for another's
// failures, nor does a colleague with a pass behind the same address.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// Customers of the portal are counted apart from staff: a customer's
// failures pause neither a staff account of the same name nor the staff
// sign-in from the same address.
enum class LoginKind { Staff, Customer };

// The counts that judge one attempt.
struct LoginAttempt {
  struct Count {
    std::string key;         // the shared value
    int limit = 0;           // failures before the waits begin; 0: never waits
    bool forgotten = false;  // cleared by a success
  };
  std::vector<Count> counts;
};

// A sign-in to the account (lower-cased as stored; "" when the name is no
// account that may sign in) from the request's address and with its
// known-browser cookie.
LoginAttempt loginAttempt(PageContext& ctx, LoginKind kind, std::string_view account);
// A guess at one chat room's password by the account: counted per account
// and room, apart from every sign-in.
LoginAttempt roomPasswordAttempt(PageContext& ctx, std::string_view account, long long room);

// Whether one of the attempt's counts makes it wait now.
bool loginPaused(PageContext& ctx, const LoginAttempt& attempt);
// Counts one failure in each of the attempt's counts.
void recordLoginFailure(PageContext& ctx, const LoginAttempt& attempt);
// Forgets the counts a success clears; an address's count of all accounts
// fades with time alone.
void clearLoginFailures(PageContext& ctx, const LoginAttempt& attempt);

// The one order of every throttled password check: an attempt that must
// wait tests nothing and counts nothing; otherwise `proves` (the password
// test) decides, a failure is counted and a success clears its counts.
enum class Judged { Waits, Fails, Passes };
Judged judgeAttempt(PageContext& ctx, const LoginAttempt& attempt, const std::function<bool()>& proves);

}  // namespace lumora::runtime::access
