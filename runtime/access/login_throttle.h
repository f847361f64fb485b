// Failed-login throttling shared by the sign-in pages. Failures are counted
// per account and address together and per address, in the shared values
// (all hosts): past Settings::loginFailuresBeforeDelay failures of one
// account from one address, or Settings::loginAddressFailuresBeforeDelay
// of one address, each further attempt from there waits twice as long as
// the one before. The account's owner signing in from elsewhere never
// waits for another's failures, nor does one office behind one address
// wait for a colleague's few.
#pragma once

#include <string_view>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// Customers of the portal are counted apart from staff: a customer's
// failures pause neither a staff account of the same name nor the staff
// sign-in from the same address.
enum class LoginKind { Staff, Customer };

// Whether a sign-in to the account (any letter case; "" when the page has
// no account to name) from the address must wait now. A waiting attempt
// tests no password.
bool loginPaused(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view address);
// Counts one failure for the account from the address ("" counts the
// address alone) and for the address.
void recordLoginFailure(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view address);
// Forgets the account's failures from the address after a sign-in; the
// address's count of all accounts fades with time alone.
void clearLoginFailures(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view address);

}  // namespace lumora::runtime::access
