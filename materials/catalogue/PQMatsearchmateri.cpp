// The material picker's frameset: the hidden frame keeps the number of the
// form line being filled for the picker's whole life, the other shows the
// class step and then the material list. It shows no data.
#include "materials/catalogue/pages.h"

#include "runtime/text/html.h"

namespace lumora::materials::catalogue {

void PQMatsearchmateri::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<title>Lumora移动办公系统</title>\n</head>\n");
  out.write("<frameset name=\"B\" frameSpacing=\"0\" border=\"0\" frameborder=\"0\" cols=\"0,*\">\n");
  out.write("<frame name=\"eStatic\" src=\"" + html::attr("Static.asp?staticName=" + url::param(ctx.request["i"])) +
            "\" scrolling=\"no\" noresize>\n");
  out.write("<frame name=\"eContent\" src=\"MaterialInOrOutS1.asp\">\n</frameset>\n</html>\n");
}

}  // namespace lumora::materials::catalogue
