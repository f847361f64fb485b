// The mail wizard's third step: the compose form started from the chosen
// template, to the recipients of the step before; it always sends.
#include "messaging/mail/compose_form.h"
#include "messaging/mail/mail_store.h"
#include "messaging/mail/pages.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::messaging::mail {
namespace {

constexpr std::string_view kCheck =
    "<script language=\"javascript\">\r\n"
    "function check() {\r\n"
    "\tvar form = document.form1;\r\n"
    "\tform.EmailContent.value = frames.message.document.body.innerHTML;\r\n"
    "\tif (form.EmailTo.value == \"\") { alert(\"收件人不能为空！\"); return false; }\r\n"
    "\tif (form.EmailSubject.value == \"\") { alert(\"邮件主题不能为空！\"); "
    "form.EmailSubject.focus(); return false; }\r\n"
    "\tif (!checkAttachments(form)) return false;\r\n"
    "\tshowWait();\r\n"
    "\treturn true;\r\n"
    "}\r\n"
    "</script>\r\n";

}  // namespace

void PQmessageinfomode::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Request& in = ctx.request;
  const Value to = in["EmailTo"], names = in["EmailToDis"];
  std::string subject, body;
  // Only the user's own template; any other key reads as no template.
  if (const auto model = whole::read(in["model"], whole::kKey)) {
    const db::Recordset rs = ctx.db().query(
        "SELECT Subject, Content, UserName FROM ZQ_EmailModel WHERE ZQID = ? AND UserName = ?",
        {Value(*model), ctx.session["UserName"]});
    if (!rs.eof()) {
      subject = rs["Subject"].toText();
      body = rs["Content"].toText();
    }
  }
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n");
  out.write(kComposeHead);
  out.write(kAttachScripts);
  out.write(kCheck);
  out.write("</head>\r\n<body topmargin=\"20\" leftmargin=\"0\">\r\n");
  out.write(waitBlock("系统正在发送，请稍候..."));
  out.write("<div id=\"a1\" align=\"center\">\r\n");
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"MessageInforDo.asp\" "
            "enctype=\"multipart/form-data\" onsubmit=\"return check()\">\r\n");
  out.write("<input type=\"hidden\" name=\"ZQID\" value=\"0\">\r\n");
  out.write("<table width=\"90%\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#F5F5F5\">\r\n");
  out.write("<tr><td colspan=\"2\" height=\"25\" bgcolor=\"#336699\"><img src=\"images/mail_0.GIF\"> "
            "<font color=\"#FFFFFF\">邮件向导：邮件发送(3/3)</font></td></tr>\r\n");
  out.write("<tr><td width=\"115\">收件人<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"hidden\" name=\"EmailTo\" value=\"" + html::attr(to) + "\">"
            "<input type=\"hidden\" name=\"EmailStatus\" value=\"1\">"
            "<textarea name=\"EmailToDis\" rows=\"5\" cols=\"60\" class=\"longtext\">" +
            html::text(names) + "</textarea></td></tr>\r\n");
  out.write("<tr><td>优先级</td><td>" + priorityButtons("C") + "</td></tr>\r\n");
  out.write("<tr><td>邮件标题<font color=\"red\">*</font></td><td><input type=\"text\" "
            "name=\"EmailSubject\" size=\"60\" maxlength=\"50\" class=\"longtext\" value=\"" +
            html::attr(subject) + "\"></td></tr>\r\n");
  out.write("<tr><td>邮件内容<font color=\"red\">*</font></td><td></td></tr>\r\n"
            "<tr><td colspan=\"2\" width=\"610\">\r\n");
  runtime::writeEditorBlock(ctx, {body, "EmailContent", 600, 180});
  out.write("</td></tr>\r\n");
  out.write("<tr><td></td><td id=\"bottomFJ\"></td></tr>\r\n<tr><td colspan=\"2\"></td></tr>\r\n");
  out.write("<tr><td colspan=\"2\"><font color=\"red\">*号要求必须填写</font></td></tr>\r\n");
  out.write("<tr><td colspan=\"2\" align=\"right\">"
            "<input type=\"button\" name=\"Addatt\" class=\"buttons02\" value=\"新增附件\" onclick=\"AddAttach()\"> "
            "<input type=\"button\" name=\"btnret\" class=\"buttons02\" value=\"上一步\" onclick=\"history.back()\"> "
            "<input type=\"submit\" name=\"btnOK\" class=\"buttons02\" value=\"发送\"></td></tr>\r\n");
  out.write("</table>\r\n</form>\r\n</div>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::messaging::mail
