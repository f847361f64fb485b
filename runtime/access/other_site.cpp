// The other-origin test of the sign-in pages: the host's own judgement, with
// the site's address from the settings.
#include "runtime/access/other_site.h"

#include "platform/http/origin.h"

namespace lumora::runtime::access {

bool isFromOtherSite(const PageContext& ctx) { return !http::isOwnOrigin(ctx.request, ctx.env.settings.siteURL); }

}  // namespace lumora::runtime::access
