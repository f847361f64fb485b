// The received-message popup: one message to the signed-in user, marked
// read at once, with the monitor reloaded to move on, the conversation with
// its sender below, a reply and four quick replies.
#include "messaging/messages/pages.h"

#include "messaging/messages/conversation.h"
#include "runtime/access/accounts.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/messages/short_message.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::messages {
namespace {

constexpr std::string_view kHead = R"~(<html><head><title>查看信息</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="main1.css" type="text/css">
<link rel="stylesheet" href="main.css" type="text/css">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="JavaScript">
function showhis() {
  var button = document.getElementById("histext");
  if (button.value == "聊天记录(H)") {
    window.resizeTo(404, 375);
    button.value = "关闭记录(H)";
  } else {
    window.resizeTo(404, 245);
    button.value = "聊天记录(H)";
  }
}
function ReplyQuick(account, name) {
  var choice = document.say.qselect;
  location.href = "ShortMsg.asp?TrueName=" + encodeURIComponent(name) + "&UserName=" +
      encodeURIComponent(account) + "&msg=" + encodeURIComponent(choice.value);
}
</script>
<style>
.select { background: #f2f8ff; height: 20px; clip: rect(2px 40px 10px 2px) }
.onselect { background: #08246b; color: #ffffff; width: 100% }
font { font-size: 12px }
textarea { height: 105px; width: 390px; overflow: auto; font-family: "宋体" }
</style>
</head>
)~";

}  // namespace

void PQshortmsgshow::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string self = ctx.session["UserName"].toText();
  const Value key = ctx.request["OAID"];
  // A key that is not a whole number fails here, as a conversion would.
  const long long id = key.toInt64();

  auto& out = ctx.response;
  std::string sender, sendDate, shown;
  const db::Recordset rs = ctx.db().query(
      "SELECT OAID, Sender, Receiver, SendDate, MsgContent FROM OA_ShortMsg WHERE OAID = ? AND Receiver = ?",
      {id, self});
  // Only the receiver's own message opens; the receiver test counts letter case.
  if (!rs.eof() && runtime::sameAccount(rs["Receiver"].toText(), self)) {
    sender = rs["Sender"].toText();
    sendDate = rs["SendDate"].toText();
    shown = runtime::shortmsg::changeimg(rs["MsgContent"].toText(), mediaPolicy(ctx));
    ctx.db().execute("UPDATE OA_ShortMsg SET IsLooked = ? WHERE OAID = ?", {"1", id});
    out.write("<script>window.opener.parent.parent.monitorbottom.location.reload();</script>\r\n");
  } else {
    out.write("错误\r\n");
  }
  const std::string senderName = sender.empty() ? std::string() : runtime::showusername(ctx, sender).toText();
  const std::string replyArgs =
      "'" + html::attr(js::str(sender)) + "','" + html::attr(js::str(senderName)) + "'";

  out.write(runtime::crlf(kHead));
  out.write(
      "<body onkeydown=\"if (event.ctrlKey) { event.preventDefault(); return false; }\""
      " onfocus=\"document.getElementById('rebut').focus()\">\r\n");
  out.write("<script language=\"JavaScript\" src=\"type.js\"></script>\r\n");
  out.write("<form name=\"say\" id=\"say\" method=\"post\" action=\"\">\r\n");
  out.write(
      "<table width=\"402\" border=\"0\" cellpadding=\"0\" cellspacing=\"1\" bordercolor=\"#f2f8ff\">\r\n");
  out.write(
      "<tr><td width=\"396\" height=\"70\" bgcolor=\"#336699\"><fieldset><legend><font color=\"ff6000\">来自"
      "</font></legend><table><tr><td>用户：<font color=\"#ffffff\">" +
      html::text(senderName) + "</font></td><td>时间：<font color=\"#ffffff\">" + html::text(sendDate) +
      "</font></td></tr></table></fieldset></td></tr>\r\n");
  out.write(
      "<tr><td><div style=\"width: 390px; height: 100px; overflow: auto; background-color: #f2f8ff;"
      " border: 1px solid #336699\" onmouseup=\"if (navigator.clipboard) "
      "navigator.clipboard.writeText(String(window.getSelection()))\">" +
      shown + "</div></td></tr>\r\n");
  out.write("<tr><td height=\"30\" align=\"center\">\r\n");
  out.write(
      "<input type=\"button\" name=\"rebut\" id=\"rebut\" class=\"buttons02\" value=\"回复信息(R)\" accesskey=\"r\""
      " onclick=\"location.href='ShortMsg.asp?TrueName=' + encodeURIComponent(" +
      html::attr("'" + js::str(senderName) + "'") + ") + '&UserName=' + encodeURIComponent(" +
      html::attr("'" + js::str(sender) + "'") +
      ") + '&btnValue=' + encodeURIComponent(document.getElementById('histext').value)\">\r\n");
  out.write(
      "<input type=\"button\" name=\"histext\" id=\"histext\" class=\"buttons02\" value=\"聊天记录(H)\""
      " accesskey=\"h\" onclick=\"showhis()\">\r\n");
  out.write("<select name=\"qselect\" class=\"select\" onchange=\"ReplyQuick(" + replyArgs +
            ")\"><option selected>快捷回复</option><option value=\"谢谢！\">谢谢！</option>"
            "<option value=\"呵呵！\">呵呵！</option><option value=\"再见！\">再见！</option>"
            "<option value=\"是吗？\">是吗？</option></select>\r\n");
  out.write(
      "<input type=\"button\" class=\"buttons02\" value=\"关闭(C)\" accesskey=\"c\" onclick=\"window.close()\">\r\n");
  out.write("</td></tr>\r\n<tr><td height=\"30\"></td></tr>\r\n");
  out.write(
      "<tr><td><div class=\"textarea\" style=\"width: 390px; height: 110px; overflow: auto;"
      " background-color: #f2f8ff; border: 1px solid #336699\">\r\n");
  writeConversation(ctx, self, sender, Cleared::Listed, "I_init");
  out.write(" </div></td>\r\n </tr>\r\n </table>\r\n </form>\r\n</body>\r\n</html>");
}

}  // namespace lumora::messaging::messages
