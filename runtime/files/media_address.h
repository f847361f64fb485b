// Which addresses may reach a media element: the short messages' [mu]
// players and the media player pages both ask here, so a stored address
// never makes a reader's browser call a page of this site.
#pragma once

#include <string_view>

#include "runtime/files/namespace.h"

namespace lumora::runtime::files {

// Whether `address` may be played: a relative address into the upload
// folder (file/..., every part a real name) or an http:/https: address of
// another host, or of this site's host (`siteHost`, "host:port" as the
// browser names it; any port) only into its upload folder. Nothing that
// could leave a quoted attribute passes.
bool isMediaAddress(std::string_view address, std::string_view siteHost);

}  // namespace lumora::runtime::files
