// The known-browser cookie: a successful sign-in leaves the browser a pass
// for the account, so that its next attempts are judged by the failures of
// that pass alone, never by what others at its address do. A pass admits
// no one: it only chooses the count (login_throttle.h). It holds while the
// account's sign-in generation (sign_ins.h) is the one it was issued
// under, so a new password, which ends the account's sessions, revokes its
// passes too. Each pass holds the kind, a digest of the account keyed by
// the installation's key (the cookie names no one to whoever reads it), a
// random id and the issue time, signed with the same key and the
// generation, the key kept in the shared values' table, which every host
// of the installation reads once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/access/login_throttle.h"
#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// The cookie's name, and how many passes one browser keeps (a shared PC
// signs several accounts in); the oldest goes first.
inline constexpr std::string_view kKnownBrowserCookie = "LumoraBrowser";
inline constexpr int kKnownBrowserPasses = 4;
// The shared value of the key that signs the passes: without it no pass
// counts, and the next sign-in makes a new one.
inline constexpr std::string_view kKnownBrowserKeyValue = "KnownBrowser.key";

// The id of the request's pass for the account of the kind (any letter
// case) when one is signed by the key and younger than
// Settings::knownBrowserDays; nullopt for none, a tampered or expired one,
// or one for another account.
std::optional<std::string> knownBrowser(PageContext& ctx, LoginKind kind, std::string_view account);

// After a sign-in to the account under its sign-in `generation` (the one
// the session takes): sets the cookie with a new pass for it, in place of
// any earlier one for it, beside the browser's other valid passes.
void rememberBrowser(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view generation);

// How the sign-in's counts name a name that is no account's: a short
// digest of the kind and the name as accounts are compared, keyed by the
// same key, so that nothing of what was typed (at times a password) is
// kept, and no one without the key can tell what it was.
std::string nameDigest(PageContext& ctx, LoginKind kind, std::string_view name);

}  // namespace lumora::runtime::access
