// Which addresses from data may become links: the web-link lists, the
// media list and every page that links a stored address.
#pragma once

#include <string_view>

#include "runtime/text/namespace.h"

namespace lumora::runtime::text {

// Whether a stored address can become a link: http: or https: with a
// host, or an address inside the site; never another scheme.
bool isLinkAddress(std::string_view address);

}  // namespace lumora::runtime::text
