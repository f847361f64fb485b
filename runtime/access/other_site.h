// Whether a request was sent by a page of another origin, for the pages that
// sign in or send reset mails: a page elsewhere (another site, or another
// port or sibling name of this one) can make a visitor's browser post to
// them (a form, a no-cors fetch), and every such post would count against
// the visitor's address and accounts. The host refuses other origins' posts
// to every other page before it runs.
#pragma once

#include <string_view>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// True unless the request is of the site's own origin (http::isOwnOrigin,
// with the site's address from the settings): Fetch Metadata other than
// same-origin or none, or without it an Origin (the text "null" included)
// other than the request's Host and the site's address. A request with
// neither header (the notifier program, a script) is no other site's.
bool isFromOtherSite(const PageContext& ctx);

// The answer of a sign-in page to another site's request.
inline constexpr std::string_view kOtherSiteSignIn = "对不起,请在本系统的登录页面登录!";
// The answer of a forgotten-password request page to another site's request.
inline constexpr std::string_view kOtherSiteReset = "对不起,请在本系统的找回密码页面提交!";

}  // namespace lumora::runtime::access
