// The customer picker's pop-up: a frameset whose one visible frame holds
// the customer list in its single-choice mode, or in its multiple-choice
// mode when `multi` is given. The list writes the choice into the opener.
#include "helpdesk/entry/pages.h"

namespace lumora::helpdesk::entry {

void PQHelsearchcustom::I_init(runtime::PageContext& ctx) {
  const bool multi = !ctx.request["multi"].isBlank();
  const std::string list = multi ? "../Usr_searchcust.asp?CurrentUsrID=ZQ_Customer&amp;TableType=C&amp;multi=true"
                                 : "../Usr_searchcust.asp?CurrentUsrID=ZQ_Customer&amp;TableType=C&amp;Source=searchCustomerFrm";
  ctx.response.write("<html>\n<head>\n<title>查找客户</title>\n"
                     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n"
                     "<frameset rows=\"*,0\" frameborder=\"NO\" border=\"0\" framespacing=\"0\" name=\"frmTool\">\n"
                     "<frame name=\"sound\" scrolling=\"auto\" noresize src=\"" + list + "\">\n"
                     "<frame name=\"sound\" scrolling=\"NO\" noresize src=\"about:blank\">\n"
                     "<noframes><body>您的浏览器不支持Frame格式，请下载新版本。</body></noframes>\n"
                     "</frameset>\n</html>\n");
}

}  // namespace lumora::helpdesk::entry
