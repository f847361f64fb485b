// The two endings of the materials pop-ups.
#include "materials/popup_result.h"

#include <string>

#include "runtime/text/html.h"

namespace lumora::materials {

// Writes one script block for either ending; the alert holds the script until it is dismissed, so
// closing and reloading, or going back, happen after the text was shown.
void writePopupSaved(runtime::PageContext& ctx, std::string_view message) {
  ctx.response.write("<script>window.moveTo(-8000,-100);alert(\"" + js::str(message) +
                     "\");window.close();if (window.opener) window.opener.location.reload();</script>");
}

void writePopupRefused(runtime::PageContext& ctx, std::string_view message) {
  ctx.response.write("<script language=javascript>alert('" + js::str(message) +
                     "');history.go(-1);</script>");
}

}  // namespace lumora::materials
