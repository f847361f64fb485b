// Whether a request was sent by a page of another site, for the pages that
// sign in or send reset mails without a session: a page elsewhere can make
// a visitor's browser post to them (a form, a no-cors fetch), and every such
// post would count against the visitor's address and accounts.
#pragma once

#include <string_view>

#include "platform/http/server_objects.h"
#include "runtime/access/namespace.h"

namespace lumora::runtime::access {

// True when Fetch Metadata says cross-site, or, where the browser sends
// none, when an Origin header (the text "null" included) names another
// host than the request's own Host header. A site reached by address and by
// name keeps both, since the browser's Host is whichever it used. A request
// with neither header (the notifier program, a script) is no other site's.
bool isFromOtherSite(const Request& request);

// The answer of a sign-in page to another site's request.
inline constexpr std::string_view kOtherSiteSignIn = "对不起,请在本系统的登录页面登录!";
// The answer of a forgotten-password request page to another site's request.
inline constexpr std::string_view kOtherSiteReset = "对不起,请在本系统的找回密码页面提交!";

}  // namespace lumora::runtime::access
