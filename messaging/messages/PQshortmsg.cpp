// The one-to-one message window: the other side's name, the composer, the
// text area and its buttons, and the conversation below them. The form
// carries the other side's account itself, so a message goes to the
// partner of the window it was written in even when a later window of the
// same session has changed the session's partner.
#include "messaging/messages/pages.h"

#include "messaging/messages/composer.h"
#include "messaging/messages/conversation.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::messages {
namespace {

constexpr std::string_view kWindowScript = R"~(function checkform() {
  if (document.form1.MsgContent.value == "") {
    alert("不能发送空信息");
    return false;
  }
  document.form1.submit();
  return true;
}
function showhis() {
  var button = document.getElementById("histext");
  if (button.value == "聊天记录(H)") {
    window.resizeTo(404, 375);
    button.value = "关闭记录(H)";
  } else {
    window.resizeTo(404, 245);
    button.value = "聊天记录(H)";
  }
  document.form1.MsgContent.focus();
}
)~";

constexpr std::string_view kStyle = R"~(<style>
textarea { height: 105px; width: 390px; overflow: auto; font-family: "宋体" }
.select { width: 70px; overflow: hidden }
</style>
)~";

}  // namespace

void PQshortmsg::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  auto& out = ctx.response;
  out.write(runtime::crlf(
      "<html><head><title>信息发送</title>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
      "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
      "<script language=\"JavaScript\" src=\"type.js\"></script>\n"
      "<link rel=\"stylesheet\" href=\"main.css\" type=\"text/css\">\n"
      "<script language=\"JavaScript\">\n"));
  out.write(runtime::crlf(kComposerScript));
  out.write(runtime::crlf(kWindowScript));
  out.write(runtime::crlf(kTextAreaScript));
  out.write("</script>\r\n");
  out.write(runtime::crlf(kStyle));
  out.write("</head>\r\n");

  const std::string account = ctx.request["UserName"].toText();
  const std::string name = ctx.request["TrueName"].toText();
  ctx.session.set("MsgReceive", account);
  ctx.session.set("MsgTrueName", name);
  const std::string own = ctx.session["TureName"].toText();
  std::string label = ctx.request["btnValue"].toText();
  if (label.empty()) label = "聊天记录(H)";

  out.write(
      "<body onkeydown=\"if (event.ctrlKey) { event.preventDefault(); return false; }\""
      " onfocus=\"document.form1.MsgContent.focus()\">\r\n");
  out.write("<form name=\"form1\" method=\"post\" action=\"ShortMsgSave.asp\">\r\n");
  out.write(
      "<table width=\"390\" border=\"0\" cellpadding=\"0\" cellspacing=\"1\" bordercolor=\"#336699\">\r\n");
  out.write("<tr><td height=\"70\" bgcolor=\"#336699\">用户：<font color=\"#ffffff\">" + html::text(name) +
            "</font>\r\n");
  out.write("<input type=\"hidden\" name=\"recvnmb\" class=\"msgtext\" size=\"10\" readonly value=\"" +
            html::attr(name) + "\">\r\n");
  out.write("<input type=\"hidden\" name=\"recvuser\" value=\"" + html::attr(account) + "\">\r\n");
  out.write(emoticonLayer(60));
  out.write(composerToolbar(name, own));
  out.write("</td></tr>\r\n");
  out.write(
      "<tr><td><textarea name=\"MsgContent\" id=\"MsgContent\" wrap=\"VIRTUAL\""
      " onkeydown=\"center(event)\" onmousemove=\"center(event)\" onmouseover=\"this.focus()\">" +
      html::text(ctx.request["msg"]) + "</textarea></td></tr>\r\n");
  out.write("<tr><td height=\"30\" align=\"right\">" + std::string(kToggleFields) + "\r\n");
  out.write(
      "<input type=\"button\" name=\"Button\" class=\"buttons02\" value=\"发送(S)\" accesskey=\"s\""
      " onclick=\"checkform()\">\r\n"
      "<input type=\"button\" name=\"button\" class=\"buttons02\" value=\"取消(C)\" accesskey=\"c\""
      " onclick=\"window.close()\">\r\n");
  out.write("<input type=\"button\" name=\"histext\" id=\"histext\" class=\"buttons02\" value=\"" +
            html::attr(label) + "\" accesskey=\"h\" onclick=\"showhis()\">\r\n");
  out.write(
      "<input type=\"button\" name=\"hisdel\" id=\"hisdel\" class=\"buttons02\" value=\"删除记录(D)\""
      " accesskey=\"d\" onclick=\"location.href='ShortmsgClear.asp?UserName=" +
      html::attr(js::str(url::param(account))) + "'\">\r\n");
  out.write("</td></tr>\r\n<tr><td height=\"10\"></td></tr>\r\n");
  out.write("<tr><td bgcolor=\"f2f8ff\"><div class=\"textarea\">\r\n");

  writeConversation(ctx, ctx.session["UserName"].toText(), account, Cleared::Hidden,
                    "I_init");
  out.write(" </div></td>\r\n </tr>\r\n </table>\r\n</form>\r\n</body>\r\n</html>\r\n");

  if (!ctx.request["msg"].toText().empty())
    out.write("<script language=\"javascript\">document.form1.submit();</script>\r\n");
  out.write("<script language=\"javascript\">\r\n");
  if (ctx.request["fromUrl"].toText() == "clear")
    out.write(
        "window.resizeTo(404, 245);\r\n"
        "document.getElementById(\"histext\").value = \"聊天记录(H)\";\r\n"
        "document.form1.MsgContent.focus();\r\n");
  out.write("</script>\r\n");
}

}  // namespace lumora::messaging::messages
