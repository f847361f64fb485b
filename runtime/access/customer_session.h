// The customer session of the portal: a browser session is a staff session
// (islongin "true" and the staff keys the login sets) or a customer
// session (CurrentCustomer, set by the portal's sign-in), never both. Staff
// pages test the staff key and customer pages the customer key, so neither
// kind opens the other's pages.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"
#include "runtime/frame/sign_ins.h"

namespace lumora::runtime::access {

// The session key of the signed-in customer's account, as ZQ_Customer stores it.
inline constexpr std::string_view kCustomerKey = kCustomerSignIns.accountKey;
// Which of the account's sign-in generations the session holds: a
// password reset starts a new one, which ends every earlier session.
inline constexpr std::string_view kCustomerSignInKey = kCustomerSignIns.sessionKey;

// The signed-in customer's account; "" when no customer is signed in, or
// when the account's password was set since or the account removed (the
// session's customer keys then go). Opens the page's connection when it has none.
std::string currentCustomer(PageContext& ctx);

// Ends the page with the portal's sign-in box when no customer is signed
// in (a link followed from elsewhere goes on to the portal's home first:
// frame::sendOnFromSite). `toRoot` leads from the page's folder to the site root ("" for a page
// of the root, "../" for one a folder down), where the box lives.
void requireCustomer(PageContext& ctx, std::string_view toRoot);

// Signs the customer in: the staff keys go, CurrentCustomer takes the
// account as stored with the generation read before the account's row
// (signInBeforeCheck), and the host issues a new session id after the page.
void signInCustomer(PageContext& ctx, const Value& storedAccount, std::string_view generation);

// What a staff sign-in does to a customer of the same browser session: the
// customer key goes (the caller renews the session id).
void dropCustomer(PageContext& ctx);

// Once a new password or the account's removal has committed: every
// session signed in to the account, on every host, ends at its next page;
// the page's own as `own` says.
void endCustomerSessions(PageContext& ctx, std::string_view account, OwnSession own);

}  // namespace lumora::runtime::access
