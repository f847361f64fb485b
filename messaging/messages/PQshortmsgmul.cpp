// The multi-recipient window: recipients from the multi-user picker, the
// composer and the text, posted to the save page as a ";" list of accounts.
#include "messaging/messages/pages.h"

#include "messaging/messages/composer.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::messages {
namespace {

constexpr std::string_view kScripts = R"~(<script language="JavaScript">
function openWin(url) {
  pickerOpen(url, {width: 465, height: 380}, function (value) {
    if (value == null || value === "") return;
    var parts = String(value).split("$#@&!");
    document.form1.MsgTo.value = parts[0];
    document.getElementById("MsgToDis").innerText = (parts.length > 1 ? parts[1] : "").split(";").join(",");
  });
}
function checkform() {
  if (document.form1.MsgTo.value == "") {
    alert("至少应该有一个接收用户！");
    return false;
  }
  if (document.form1.MsgContent.value == "") {
    alert("不能发送空信息");
    return false;
  }
  document.form1.submit();
  return true;
}
)~";

constexpr std::string_view kStyle = R"~(<style>
textarea { width: 390px; height: 180px; overflow: auto; font-family: "宋体" }
.select { width: 70px; overflow: hidden }
</style>
)~";

}  // namespace

void PQshortmsgmul::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  auto& out = ctx.response;
  out.write(runtime::crlf(
      "<html><head><title>多点信息发送</title>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
      "<link rel=\"stylesheet\" href=\"main.css\" type=\"text/css\">\n"
      "<script language=\"JavaScript\" src=\"type.js\"></script>\n"));
  out.write(runtime::pickerScriptTag() + "\r\n");
  out.write(runtime::crlf(kScripts));
  out.write(runtime::crlf(kTextAreaScript));
  out.write(runtime::crlf(kComposerScript));
  out.write("</script>\r\n");
  out.write(runtime::crlf(kStyle));
  out.write("</head>\r\n");
  out.write("<body onkeydown=\"if (event.ctrlKey) { event.preventDefault(); return false; }\">\r\n");
  out.write("<form name=\"form1\" method=\"post\" action=\"ShortMsgSave.asp\">\r\n");
  out.write("<table width=\"390\" cellspacing=\"1\">\r\n");
  out.write("<tr><td height=\"70\"><table><tr><td height=\"30\">\r\n");
  out.write(
      "<input type=\"button\" name=\"sendto\" class=\"buttons02\" value=\"选择用户\" title=\"选择接收者\""
      " onclick=\"openWin('PowerSelect.asp')\">\r\n");
  out.write(
      "<div id=\"MsgToDis\" style=\"width: 390px; height: 50px; overflow: auto; background-color: #f2f8ff;"
      " border: 1px solid #336699\"></div>\r\n");
  out.write("<input type=\"hidden\" name=\"MsgTo\" value=\"\">\r\n");
  out.write(emoticonLayer(120));
  out.write("</td></tr></table><br>\r\n");
  out.write(composerToolbar(ctx.session["MsgTrueName"].toText(), ctx.session["TureName"].toText()));
  out.write("</td></tr>\r\n");
  out.write(
      "<tr><td><textarea name=\"MsgContent\" id=\"MsgContent\" wrap=\"VIRTUAL\" onkeydown=\"center(event)\""
      " onmousemove=\"center(event)\">" +
      html::text(ctx.request["msg"]) + "</textarea></td></tr>\r\n");
  out.write("<tr><td height=\"30\" align=\"right\">" + std::string(kToggleFields) + "\r\n");
  out.write(
      "<input type=\"button\" name=\"Button\" class=\"buttons02\" value=\"发送信息(S)\" accesskey=\"s\""
      " onclick=\"return checkform()\">&nbsp;&nbsp;&nbsp;&nbsp;\r\n"
      "<input type=\"button\" name=\"button\" class=\"buttons02\" value=\"取消发送(C)\" accesskey=\"c\""
      " onclick=\"window.close()\">\r\n");
  out.write("</td></tr>\r\n</table>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::messaging::messages
