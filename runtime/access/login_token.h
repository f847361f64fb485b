// One-time login tokens: the notifier's launch page checks the account and
// password itself and hands the browser a token in place of the password;
// the login check takes the token once. Tokens are shared values, so any
// host of the installation may take them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// How long a token waits for its post.
inline constexpr int kLoginTokenSeconds = 60;

// A new token for the account (as stored), good for one login within
// kLoginTokenSeconds.
std::string issueLoginToken(PageContext& ctx, std::string_view account);

// The account of the token, which is used up by the call; nullopt for an
// unknown, used or expired token.
std::optional<std::string> takeLoginToken(PageContext& ctx, std::string_view token);

}  // namespace lumora::runtime::access
