// The frameset of the main window. The bottom bar rewrites the rows of
// frmTool and the columns of frmMenu, so their order is fixed; the ids let
// it find them through the standard window properties.
#include "core/frame/pages.h"

#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::frame {

void PQmain::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);

  auto& out = ctx.response;
  // op() is the do-nothing target of tree entries that open no page.
  out.write("<script language=javascript>\r\n");
  out.write("function op()\r\n{\r\n}\r\n");
  out.write("</script>\r\n");
  out.write("<HTML>\r\n<HEAD>\r\n");
  out.write("<title>" + html::text(ctx.sys.SysName) + "</title>\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("</head>\r\n");
  out.write(R"~(<frameset rows="46,*,25,0,0" frameborder="NO" border="0" framespacing="0" name="frmTool" id="frmTool">)~" "\r\n");
  out.write(R"~(  <frame name="top" id="top" scrolling="NO" noresize src="top.asp">)~" "\r\n");
  out.write(R"~(  <frameset cols="155,*" frameborder="yes" border="0" framespacing="5" bordercolor="336699" name="frmMenu" id="frmMenu">)~" "\r\n");
  out.write(R"~(    <frame name="dir" id="dir" scrolling="No" src="left.asp" border="0" bordercolor="336699" framespacing="0">)~" "\r\n");
  out.write(R"~(    <frame name="detail" id="detail" src="OA_Mytoday.asp" border="0" bordercolor="336699" framespacing="0">)~" "\r\n");
  out.write("  </frameset>\r\n");
  out.write(R"~(  <frame name="bottom" id="bottom" scrolling="NO" noresize src="bottom.asp">)~" "\r\n");
  out.write(R"~(  <frame name="monitorbottom" id="monitorbottom" scrolling="NO" noresize src="about:blank">)~" "\r\n");
  out.write(R"~(  <frame name="sound" id="sound" scrolling="NO" noresize src="about:blank">)~" "\r\n");
  out.write("  <noframes><body>\r\n");
  out.write("  <p>您的浏览器不支持Frame格式，请下载新版本。</p>\r\n");
  out.write("  </body></noframes>\r\n");
  out.write("</frameset>\r\n");
  out.write("</HTML>\r\n");
}

}  // namespace lumora::core::frame
