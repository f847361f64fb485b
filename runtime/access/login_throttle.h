// Failed-login throttling shared by the login pages: failures are counted
// per account and per client address in the shared values (all hosts); after
// Settings::loginFailuresBeforeDelay failures in a row, that account or
// address waits Settings::loginDelaySeconds after each further failure.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::runtime::inline access {

enum class LoginKey { Account, Address };

// Whether a login for this account (lower-cased name as stored) or address
// must wait now.
bool loginPaused(PageContext& ctx, LoginKey kind, std::string_view key);
// Counts one failed login and starts the wait from now.
void recordLoginFailure(PageContext& ctx, LoginKey kind, std::string_view key);
// Forgets the failures after a successful login.
void clearLoginFailures(PageContext& ctx, LoginKey kind, std::string_view key);

}  // namespace lumora::runtime::inline access
