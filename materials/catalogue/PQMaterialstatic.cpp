// The picker's hidden frame: one input holding the line number.
#include "materials/catalogue/pages.h"

#include "runtime/text/html.h"

namespace lumora::materials::catalogue {

void PQMaterialstatic::I_init(runtime::PageContext& ctx) {
  ctx.response.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                     "</head>\n<body><input type=\"text\" id=\"staticName\" name=\"staticName\" value=\"" +
                     html::attr(ctx.request["staticName"]) + "\"></body>\n</html>\n");
}

}  // namespace lumora::materials::catalogue
