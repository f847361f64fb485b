// The chime: plays the alert over and over until the refresh, three seconds
// after loading, replaces the page with an empty one. No start-up: it holds
// no user data.
#include "core/menu/pages.h"

namespace lumora::core::menu {

void PQsound::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\r\n");
  out.write("<meta http-equiv=\"refresh\" content=\"3;url=about:blank\">\r\n");
  out.write("<title>Loading ...</title>\r\n</head>\r\n");
  out.write("<body style=\"font-family: 宋体; font-size: 9pt\">\r\n");
  out.write("<audio src=\"sound/chimes.wav\" autoplay loop></audio>\r\n");
  out.write("</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::menu
