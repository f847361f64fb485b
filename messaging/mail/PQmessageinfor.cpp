// The internal-mail composer: a new mail, a reply (target, ZQID), a
// forward (isToOther, ZQID) or a draft opened again (AddOrEdit=edit,
// EZQID). It posts to MessageInforDo.asp.
#include "messaging/mail/compose_form.h"
#include "messaging/mail/mail_store.h"
#include "messaging/mail/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::mail {
namespace {

struct Compose {
  std::string heading = "新邮件(内)";
  std::string recipients, names, subject, body, priority;
  std::optional<Mail> source;  // the mail forwarded, for its attachments
  std::optional<Mail> draft;
  bool forward = false;
};

// The picker hands back accounts, "$#@&!" and names; a new choice replaces
// the old one. A draft needs its recipients too: the save page stores no
// mail without them, and the text would be lost.
constexpr std::string_view kScripts =
    "<script language=\"javascript\">\r\n"
    "function openWin(url) {\r\n"
    "\tpickerOpen(url, {width: 465, height: 380, args: \"\"}, function (value) {\r\n"
    "\t\tif (value === undefined || value === null || value === \"\") return;\r\n"
    "\t\tvar parts = String(value).split(\"$#@&!\");\r\n"
    "\t\tdocument.form1.EmailTo.value = parts[0];\r\n"
    "\t\tdocument.form1.EmailToDis.value = (parts[1] || \"\").split(\";\").join(\",\");\r\n"
    "\t});\r\n"
    "}\r\n"
    "function openWinAttach(url) {\r\n"
    "\twindow.open(url, \"\", \"left=140,top=140,width=370,height=330,resizable=yes,"
    "scrollbars=yes,menubar=no,location=no,directories=no\");\r\n"
    "}\r\n"
    "function emailqianming_onchange(select) {\r\n"
    "\tif (select.value == \"\") return;\r\n"
    "\tvar text = document.getElementById(\"QMContent\" + select.value);\r\n"
    "\tif (text) frames.message.document.body.innerHTML += text.value;\r\n"
    "}\r\n"
    "function check(EmailStatus) {\r\n"
    "\tvar form = document.form1;\r\n"
    "\tform.EmailContent.value = frames.message.document.body.innerHTML;\r\n"
    "\tform.EmailStatus.value = EmailStatus;\r\n"
    "\tif (form.EmailTo.value == \"\") { alert(\"收件人不能为空！\"); return; }\r\n"
    "\tif (EmailStatus == \"1\" && form.EmailSubject.value == \"\") { alert(\"邮件主题不能为空！\"); "
    "form.EmailSubject.focus(); return; }\r\n"
    "\tif (!checkAttachments(form)) return;\r\n"
    "\tshowWait();\r\n"
    "\tform.submit();\r\n"
    "}\r\n"
    "</script>\r\n";

std::string namesOf(runtime::PageContext& ctx, const std::vector<std::string>& accounts) {
  std::string out;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (i) out += ";";
    out += runtime::showusername(ctx, Value(accounts[i])).toText();
  }
  return out;
}

Compose prepare(runtime::PageContext& ctx) {
  const Request& in = ctx.request;
  Compose c;
  const std::string target = in["target"].toText();
  c.recipients = target;
  if (!target.empty()) {
    if (const auto source = visibleMail(ctx, in["ZQID"])) {
      c.body = quoteOf(ctx, *source);
      c.subject = "回复：" + source->subject.toText();
    }
    c.names = runtime::showusername(ctx, Value(target)).toText();
  }
  if (!in["isToOther"].toText().empty()) {
    if (auto source = visibleMail(ctx, in["ZQID"])) {
      c.body = quoteOf(ctx, *source);
      c.subject = "转发：" + source->subject.toText();
      c.source = std::move(source);
    }
    c.forward = target.empty();
  }
  if (!target.empty()) c.heading = "回复邮件";
  else if (!in["isToOther"].toText().empty()) c.heading = "邮件转发";
  if (in["AddOrEdit"].toText() == "edit") {
    c.heading = "邮件草稿";
    c.draft = ownDraft(ctx, in["EZQID"]);
    runtime::RecipientList list(target);
    if (c.draft) {
      c.subject = c.draft->subject.toText();
      c.body = c.draft->content.toText();
      c.priority = c.draft->impDegree.toText();
      list = c.draft->to;
    } else {
      list = runtime::RecipientList("*" + target + "*");
    }
    const std::vector<std::string> accounts = list.accounts();
    c.recipients.clear();
    for (std::size_t i = 0; i < accounts.size(); ++i) c.recipients += (i ? ";" : "") + accounts[i];
    c.names = namesOf(ctx, accounts);
  }
  return c;
}

db::Recordset attachmentsOf(runtime::PageContext& ctx, long long mail) {
  return ctx.db().query(
      "SELECT SerialNumber, FileName, FileTitle FROM ZQ_EmailAttachments"
      " WHERE EmailID = ? ORDER BY SerialNumber",
      {Value(mail)});
}

void writeAttachmentRows(runtime::PageContext& ctx, const Compose& c) {
  auto& out = ctx.response;
  if (c.draft) {
    int i = 0;
    for (const auto& row : attachmentsOf(ctx, c.draft->id)) {
      const std::string n = std::to_string(++i);
      out.write("<tr><td width=\"115\"><input type=\"checkbox\" name=\"DelAttach" + n +
                "\" value=\"1\">删除附件" + n + "<input type=\"hidden\" name=\"DelFile" + n +
                "\" value=\"" + html::attr(row["FileName"]) + "\"><input type=\"hidden\" "
                "name=\"AttachOAID" + n + "\" value=\"" + std::to_string(c.draft->id) +
                "\"><input type=\"hidden\" name=\"SerialNumber" + n + "\" value=\"" +
                html::attr(row["SerialNumber"]) + "\"></td><td><a href=\"#\" "
                "onclick=\"openWinAttach('MessageAttach.asp?ZQID=" + std::to_string(c.draft->id) +
                "&amp;SerialNumber=" + url::param(row["SerialNumber"]) + "');return false;\">" +
                html::text(row["FileTitle"]) + "</a></td></tr>\r\n");
    }
  }
  if (c.source) {
    int i = 0;
    for (const auto& row : attachmentsOf(ctx, c.source->id)) {
      const std::string n = std::to_string(++i);
      out.write("<tr><td width=\"115\"></td><td><input type=\"checkbox\" name=\"NowAttach" + n +
                "\" value=\"1\" checked>选择附件" + n + "<input type=\"hidden\" "
                "name=\"FileNowAttach" + n + "\" value=\"" + html::attr(row["FileName"]) +
                "\"><input type=\"hidden\" name=\"CFileDis" + n + "\" value=\"" +
                html::attr(row["FileTitle"]) + "\"> <a href=\"#\" "
                "onclick=\"openWinAttach('MessageAttach.asp?ZQID=" + std::to_string(c.source->id) +
                "&amp;SerialNumber=" + url::param(row["SerialNumber"]) + "');return false;\">" +
                html::text(row["FileTitle"]) + "</a></td></tr>\r\n");
    }
  }
}

}  // namespace

void PQmessageinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  const Compose c = prepare(ctx);
  const Request& in = ctx.request;
  const bool picker = in["target"].toText().empty();
  auto& out = ctx.response;

  out.write("<html>\r\n<head>\r\n");
  out.write(kComposeHead);
  out.write(runtime::pickerScriptTag());
  out.write(kScripts);
  out.write(kAttachScripts);
  out.write("</head>\r\n<body leftmargin=\"3\" topmargin=\"3\" marginwidth=\"0\" marginheight=\"0\">\r\n");
  const db::Recordset signatures = ctx.db().query(
      "SELECT OAID, QMTitle, QMContent FROM OA_EmailQianMing WHERE UserName = ? ORDER BY OAID",
      {ctx.session["UserName"]});
  for (const auto& s : signatures)
    out.write("<textarea id=\"QMContent" + html::attr(s["OAID"]) + "\" name=\"QMContent" +
              html::attr(s["OAID"]) + "\" style=\"display:none\">" +
              html::text(html::richText(in, s["QMContent"].toText())) + "</textarea>\r\n");
  out.write(waitBlock("系统正在执行操作，请稍候..."));
  out.write("<div id=\"a1\" align=\"center\">\r\n");
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"MessageInforDo.asp\" "
            "enctype=\"multipart/form-data\">\r\n");
  out.write("<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(in["ZQID"]) + "\">\r\n");
  out.write("<input type=\"hidden\" name=\"EZQID\" value=\"" + html::attr(in["EZQID"]) + "\">\r\n");
  out.write("<input type=\"hidden\" name=\"EmailStatus\" value=\"\">\r\n");
  // A forward names its source mail like a reply, and is told apart so that
  // the source is not marked as replied.
  if (c.forward) out.write("<input type=\"hidden\" name=\"isToOther\" value=\"1\">\r\n");
  out.write("<table width=\"610\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#F5F5F5\">\r\n");
  out.write("<tr><td colspan=\"2\" bgcolor=\"#336699\"><font color=\"#FFFFFF\">邮件管理</font></td></tr>\r\n");
  out.write("<tr><td><b><font color=\"#ff6000\">" + c.heading + "</font></b></td><td align=\"right\">"
            "<input type=\"button\" class=\"buttons02\" value=\" 发送 \" onclick=\"check('1')\"> "
            "<input type=\"button\" class=\"buttons02\" value=\"保存草稿\" onclick=\"check('0')\"> "
            "<input type=\"button\" class=\"buttons02\" value=\" 返回 \" onclick=\"history.back()\">"
            "</td></tr>\r\n");
  out.write(std::string("<tr><td width=\"115\">") +
            (picker ? "<input type=\"button\" class=\"buttons02\" value=\"选择收件人\" "
                      "onclick=\"openWin('PowerSelect.asp')\"><font color=\"red\">*</font>"
                    : "收件人") +
            "</td><td width=\"495\"><input type=\"text\" name=\"EmailToDis\" readonly size=\"60\" "
            "class=\"longtext\" value=\"" + html::attr(c.names) + "\"><input type=\"hidden\" "
            "name=\"EmailTo\" value=\"" + html::attr(c.recipients) + "\"></td></tr>\r\n");
  out.write("<tr><td>优先级</td><td>" + priorityButtons(c.priority) + "</td></tr>\r\n");
  out.write("<tr><td>邮件标题<font color=\"red\">*</font></td><td><input type=\"text\" "
            "name=\"EmailSubject\" size=\"60\" maxlength=\"50\" class=\"longtext\" value=\"" +
            html::attr(c.subject) + "\"></td></tr>\r\n");
  std::string options = "<option value=\"\">-- 选择邮件签名 --</option>";
  for (const auto& s : signatures)
    options += "<option value=\"" + html::attr(s["OAID"]) + "\">" + html::text(s["QMTitle"]) +
               "</option>";
  out.write("<tr><td>邮件签名</td><td><select name=\"emailqianming\" style=\"width:370px\" "
            "onchange=\"emailqianming_onchange(this)\">" + options + "</select></td></tr>\r\n");
  out.write("<tr><td>邮件内容</td><td></td></tr>\r\n<tr><td colspan=\"2\" width=\"610\">\r\n");
  runtime::writeEditorBlock(ctx, {c.body, "EmailContent", 700, 300});
  out.write("</td></tr>\r\n");
  writeAttachmentRows(ctx, c);
  out.write("<tr><td></td><td id=\"bottomFJ\" width=\"495\"></td></tr>\r\n<tr><td colspan=\"2\"></td></tr>\r\n");
  out.write("<tr><td colspan=\"2\" height=\"10\"></td></tr>\r\n");
  out.write("<tr><td colspan=\"2\" align=\"right\"><input type=\"button\" class=\"buttons02\" "
            "value=\"新增附件\" onclick=\"AddAttach()\"></td></tr>\r\n");
  out.write("</table>\r\n</form>\r\n</div>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::messaging::mail
