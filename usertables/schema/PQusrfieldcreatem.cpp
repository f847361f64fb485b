// The pop-up frameset around the field form; it opens no connection and
// tests no right (the framed form does).
#include "usertables/schema/pages.h"

#include "runtime/html.h"

namespace lumora::usertables {

void PQusrfieldcreatem::I_init(runtime::PageContext& ctx) {
  const std::string mode = ctx.request["AddOrEdit"].toText();
  const std::string source = "Usr_FieldCreate.asp?addoredit=" + url::param(ctx.request["addoredit"]) +
                             "&id=" + url::param(ctx.request["id"]) + "&CurrentUsrID=" +
                             url::param(ctx.request["CurrentUsrID"]) + "&TableType=" +
                             url::param(ctx.request["TableType"]);
  ctx.response.write(std::string("<HTML>\r\n<HEAD>\r\n<TITLE>") +
                     (mode == "add" ? "添加用户表字段" : mode == "edit" ? "修改用户表字段" : "") +
                     "</TITLE>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                     "</HEAD>\r\n<frameset rows=\"*,0\" frameborder=\"NO\" border=\"0\" framespacing=\"0\" "
                     "name=\"top\">\r\n<frame name=\"top\" scrolling=\"auto\" noresize src=\"" +
                     html::attr(source) + "\">\r\n<frame scrolling=\"no\" noresize src=\"about:blank\">\r\n"
                     "</frameset>\r\n<noframes><body>您的浏览器不支持Frame格式，请下载新版本。</body></noframes>\r\n"
                     "</HTML>\r\n");
}

}  // namespace lumora::usertables
