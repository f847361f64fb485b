// Whether a request comes from a page of the site itself: the one judgement
// that the host (which refuses posts and holds back the session of requests
// from elsewhere) and the sign-in pages (which answer them with their own
// boxes) both make. The session cookie is SameSite=Strict, but a page on
// another port of the host or on a sibling host name is of the same site,
// and its requests carry the cookie.
#pragma once

#include <string_view>

#include "platform/http/server_objects.h"

namespace lumora::http {

// Own origin: Sec-Fetch-Site "same-origin" or "none" (an address typed or
// a bookmark); where the browser sends no Fetch Metadata, an Origin of the
// Host the request was sent to, or of the site's own address (siteURL, as
// LUMORA_SITE_URL gives it; empty for none), or no Origin at all (the
// notifier program, scripts). Anything else, "null" included, is another
// origin's. The default port of the Origin's scheme may be left out of
// either side.
bool isOwnOrigin(std::string_view fetchSite, std::string_view origin, std::string_view host,
                 std::string_view siteURL);

// The same for a request the host has handed to the pages: its Host header,
// or the host's own name when it came without one.
bool isOwnOrigin(const Request& request, std::string_view siteURL);

}  // namespace lumora::http
