// One-time tokens that a mailed link carries (a password reset): the token
// goes out in the link only; the shared values keep a digest of it, so
// neither a copy of the table nor a host's memory hands out a working link.
// A token is good for one use within its lifetime, on any host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// A new token of the kind ("PortalReset") for the account, good for
// `seconds` from now; the account's earlier tokens of the kind stop working.
std::string issueLinkToken(PageContext& ctx, std::string_view kind, std::string_view account, int seconds);

// The account of a live token, leaving it as it is (a link opened to look
// at it); nullopt for an unknown, used or expired token.
std::optional<std::string> peekLinkToken(PageContext& ctx, std::string_view kind, std::string_view token);

// The account of a live token, which the call uses up: of two calls with
// one token, one gets the account.
std::optional<std::string> takeLinkToken(PageContext& ctx, std::string_view kind, std::string_view token);

}  // namespace lumora::runtime::access
