// An empty document of the materials folder.
#include "materials/rooms/pages.h"

namespace lumora::materials::rooms {

void PQMatmaterialprep::I_init(runtime::PageContext& ctx) {
  ctx.response.write("<html>\r\n<head>\r\n<title>Untitled Document</title>\r\n"
                     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n</head>\r\n\r\n"
                     "<body bgcolor=\"#FFFFFF\">\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::materials::rooms
