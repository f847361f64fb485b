// The public folder's connection include as a page: it opens the
// connection (filling the cached connection text) and writes nothing.
#include "information/reader/pages.h"
#include "runtime/frame/startup.h"

namespace lumora::information::reader {

void PQInfdbconn::I_init(runtime::PageContext& ctx) {
  ctx.server.setScriptTimeout(99999);
  ctx.response.setExpires(0);
  runtime::openPageConnection(ctx);
}

}  // namespace lumora::information::reader
