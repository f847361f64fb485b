// Sign-in generations: each account's current generation is a shared value
// (every host sees it), and a session holds the generation it signed in
// under. A new password starts a new generation, which ends every session
// signed in under an earlier one. Staff and customer accounts each have
// their own; the staff start-up and the portal's customer session read them.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

// One kind of account's generations: the shared values' name prefix, the
// session key of the session's generation and the session key naming the
// signed-in account. The names are stored; they do not change.
struct SignInKind {
  std::string_view valuePrefix;
  std::string_view sessionKey;
  std::string_view accountKey;
};

inline constexpr SignInKind kStaffSignIns{"StaffSignIns.", "StaffSignIn", "UserName"};
inline constexpr SignInKind kCustomerSignIns{"CustomerSignIns.", "CurrentCustomerSignIn", "CurrentCustomer"};

// The account's current generation: "" until its first new password. One
// shared-value read; opens the page's connection when it has none, since
// the shared values may live in the database.
std::string currentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account);

// Whether the page's session holds the account's current generation.
bool holdsCurrentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account);

// At a sign-in: the session takes the account's current generation.
void takeCurrentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account);

// Starts a new generation of the account, which ends its sessions on every
// host; the page's own session stays signed in when it is the account's.
void startNewSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account);

}  // namespace lumora::runtime::frame
