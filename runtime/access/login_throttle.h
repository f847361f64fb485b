// Failed-login throttling shared by the login pages: failures are counted
// per account and per client address in the shared values (all hosts); after
// Settings::loginFailuresBeforeDelay failures in a row, that account or
// address waits Settings::loginDelaySeconds after each further failure.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::runtime::inline access {

// Customers of the portal are counted apart from staff: a customer's
// failures pause neither a staff account of the same name nor the staff
// sign-in from the same address.
enum class LoginKey { Account, Address, CustomerAccount, CustomerAddress };

// What a paused sign-in is told.
inline constexpr std::string_view kLoginPausedMessage = "对不起,登录失败次数过多,请稍后再试!";

// Whether a login for this account (lower-cased name as stored) or address
// must wait now.
bool loginPaused(PageContext& ctx, LoginKey kind, std::string_view key);
// Counts one failed login and starts the wait from now.
void recordLoginFailure(PageContext& ctx, LoginKey kind, std::string_view key);
// Forgets the failures after a successful login.
void clearLoginFailures(PageContext& ctx, LoginKey kind, std::string_view key);

}  // namespace lumora::runtime::inline access
