// The pop-up frameset around the record form: no connection, no right
// (the framed form tests them).
#include "usertables/entry/pages.h"

#include "runtime/html.h"

namespace lumora::usertables {

void PQusrnewrowmain::I_init(runtime::PageContext& ctx) {
  const std::string mode = ctx.request["addoreditinfo"].toText();
  const std::string source = "Usr_NewRow.asp?addoreditinfo=" + url::param(ctx.request["addoreditinfo"]) +
                             "&UsrID=" + url::param(ctx.request["UsrID"]) + "&CurrentUsrID=" +
                             url::param(ctx.request["CurrentUsrID"]) + "&TableType=" +
                             url::param(ctx.request["TableType"]);
  ctx.response.write(std::string("<html>\r\n<head>\r\n<title>") +
                     (mode == "add" ? "添加新记录" : mode == "edit" ? " 修 改 记 录 " : "") +
                     "</title>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                     "</head>\r\n<frameset rows=\"*,0\" frameborder=\"NO\" border=\"0\" framespacing=\"0\">\r\n"
                     "<frame name=\"top\" scrolling=\"auto\" noresize src=\"" + html::attr(source) +
                     "\">\r\n<frame scrolling=\"no\" noresize src=\"about:blank\">\r\n</frameset>\r\n"
                     "<noframes><body>您的浏览器不支持Frame格式，请下载新版本。</body></noframes>\r\n</html>\r\n");
}

}  // namespace lumora::usertables
