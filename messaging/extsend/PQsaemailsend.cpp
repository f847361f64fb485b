// The external-mail composer: a new mail, a reply to a fetched mail
// (From=回复, ZQID) or a forward with its attachments (From=转发, ZQID).
// It writes nothing; the form posts to SA_EmailSendDo.asp.
#include "messaging/extsend/pages.h"
#include "messaging/extsend/source_mail.h"
#include "runtime/output/attach_rows.h"
#include "runtime/frame/boxes.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"
#include "runtime/messages/account_mail.h"

namespace lumora::messaging::extsend {
namespace {

struct Compose {
  std::string recipients, recipientNames, subject, body;
  std::optional<std::string> preselect;  // "0": the default accounts; else an OAID
  std::optional<SourceMail> forwarded;   // for its attachment rows
};

constexpr std::string_view kHead =
    "<html>\r\n<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
    "<title></title>\r\n"
    "<script src=\"PQQUELLIN.js\" type=\"text/javascript\"></script>\r\n"
    "<script src=\"type.js\" type=\"text/javascript\"></script>\r\n"
    "<link href=\"style.css\" rel=\"stylesheet\" type=\"text/css\" title=\"style\">\r\n"
    "<link href=\"table.css\" rel=\"stylesheet\" type=\"text/css\">\r\n";

// The picker hands back "*"-framed addresses, "$#@&!" and the names; the
// address it was opened with says which pair of fields takes them.
constexpr std::string_view kScripts =
    "<script language=\"javascript\">\r\n"
    "function openWin(url) {\r\n"
    "\tpickerOpen(url, {width: 465, height: 380, args: \"\"}, function (value) {\r\n"
    "\t\tif (value === undefined || value === null || value === \"\") return;\r\n"
    "\t\tvar parts = String(value).split(\"$#@&!\");\r\n"
    "\t\tvar form = document.form1;\r\n"
    "\t\tvar pair = {\"SA_SelectPeople.asp\": [\"EmailTo\", \"EmailToDis\"],\r\n"
    "\t\t\t\"SA_SelectPeople.asp?source=cc\": [\"emailcc\", \"emailccDis\"],\r\n"
    "\t\t\t\"SA_SelectPeople.asp?source=bc\": [\"emailbcc\", \"emailbccDis\"]}[url];\r\n"
    "\t\tif (!pair) return;\r\n"
    "\t\tform.elements[pair[0]].value = parts[0];\r\n"
    "\t\tform.elements[pair[1]].value = parts.length > 1 ? parts[1] : \"\";\r\n"
    "\t});\r\n"
    "}\r\n"
    "function emailqianming_onchange() {\r\n"
    "\tvar key = document.form1.emailqianming.value;\r\n"
    "\tif (key == \"\") return;\r\n"
    "\tvar text = document.getElementById(\"QMContent\" + key);\r\n"
    "\tif (text) frames.message.document.body.innerHTML += text.value;\r\n"
    "}\r\n";

constexpr std::string_view kWaitLayer =
    "<div id=\"wait1\" name=\"wait1\" style=\"position:absolute; left:5px; right:10px; top:0; "
    "width:136px; z-index:103; visibility:hidden\">\r\n"
    "<div style=\"position:absolute; top:160px; left:180px; width:322px; height:14px; "
    "border:1px solid #707888; background-color:#f2f8ff; overflow:hidden\">"
    "<div id=\"pimg\" style=\"position:absolute; top:-1px; left:0px\"></div></div>\r\n"
    "<div id=\"abc\" style=\"position:absolute; top:180px; left:240px; font-size:9pt; "
    "color:#f4f4f4; white-space:nowrap\">正在发送邮件邮件，请稍候.............</div>\r\n"
    "</div>\r\n";

// The running strip of the wait layer: eight blocks dark to light moving
// right, then light to dark moving left; the line under it blinks.
constexpr std::string_view kWaitAnimation =
    "<script language=\"javascript\">\r\n"
    "var colours = [\"#050626\", \"#0a0b44\", \"#0f1165\", \"#1a1d95\", \"#1c1fa7\", \"#1c20c8\", "
    "\"#060cff\", \"#2963f8\"];\r\n"
    "var pimg = document.getElementById(\"pimg\");\r\n"
    "var abc = document.getElementById(\"abc\");\r\n"
    "var rightwards = true, drawn = false;\r\n"
    "function block(c) { return '<input style=\"width:15px;height:10px;border:0;margin:1px;"
    "background-color:' + c + '\">'; }\r\n"
    "function ls() { var s = \"\"; for (var i = 0; i < colours.length; i++) s += block(colours[i]); "
    "pimg.innerHTML = s; }\r\n"
    "function rs() { var s = \"\"; for (var i = colours.length - 1; i >= 0; i--) s += block(colours[i]); "
    "pimg.innerHTML = s; }\r\n"
    "function str() {\r\n"
    "\tvar left = parseInt(pimg.style.left, 10) || 0;\r\n"
    "\tif (rightwards) {\r\n"
    "\t\tif (!drawn) { ls(); drawn = true; }\r\n"
    "\t\tif (left < 350) pimg.style.left = (left + 2) + \"px\"; else { rightwards = false; drawn = false; }\r\n"
    "\t} else {\r\n"
    "\t\tif (!drawn) { rs(); drawn = true; }\r\n"
    "\t\tif (left > -200) pimg.style.left = (left - 2) + \"px\"; else { rightwards = true; drawn = false; }\r\n"
    "\t}\r\n"
    "\twindow.setTimeout(str, 1);\r\n"
    "}\r\n"
    "function flashs() {\r\n"
    "\tabc.style.color = abc.style.color == \"red\" ? \"blue\" : \"red\";\r\n"
    "\twindow.setTimeout(flashs, 500);\r\n"
    "}\r\n"
    "ls(); drawn = true;\r\n"
    "flashs();\r\n"
    "str();\r\n"
    "</script>\r\n";

// "-----原件-----" and the lines of the mail quoted under it; the values go
// in as stored (the editing frame shows them through the sanitizer).
std::string quoteOf(const std::string& sender, const std::string& date, const std::string& recipients,
                    const std::string& subject, const std::string& content) {
  return "<br><br><BLOCKQUOTE dir=ltr 0px><P>-----原件-----<BR><B>发件人：</B>" + sender +
         "<BR><B>发送时间：</B>" + date + "<BR><B>收件人：</B>" + recipients +
         "<BR><B>邮件主题：</B>" + subject + "</P><P>" + content + "</P></BLOCKQUOTE>";
}

Compose prepare(runtime::PageContext& ctx) {
  const std::string from = ctx.request["From"].toText();
  Compose c;
  if (from != "回复" && from != "转发") return c;
  std::optional<SourceMail> m = ownSourceMail(ctx, ctx.request["ZQID"]);
  if (!m) return c;
  const std::string outside = m->fromName.toText() + "[" + m->from.toText() + "]";
  if (from == "回复") {
    c.recipients = m->from.toText();
    c.recipientNames = outside;
    c.subject = "回复：" + m->subject.toText();
    c.body = quoteOf(outside, m->date.toText(), m->toDis.toText(), m->subject.toText(), m->content.toText());
    c.preselect = m->accountKey.toText();
    return c;
  }
  c.subject = "转发：" + m->subject.toText();
  if (m->fetched()) {
    c.body = quoteOf(outside, m->date.toText(), m->toDis.toText(), m->subject.toText(), m->content.toText());
    c.preselect = m->accountKey.toText();
  } else {
    c.body = quoteOf(runtime::showusername(ctx, m->from).toText(), m->date.toText(),
                     runtime::showusername(ctx, ctx.session["UserName"]).toText(), m->subject.toText(),
                     m->content.toText());
    c.preselect = "0";
  }
  c.forwarded = std::move(m);
  return c;
}

// A path segment of a file address: unreserved characters as they are,
// every other byte percent-encoded.
std::string segment(std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char ch : raw) {
    if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}

std::string accountOptions(runtime::PageContext& ctx, const std::optional<std::string>& preselect) {
  std::string options;
  for (const auto& row : ctx.db().query("SELECT OAID, DisName, IsDefault FROM SA_Email WHERE Username = ? ORDER BY OAID",
                                        {ctx.session["UserName"]})) {
    const std::string key = row["OAID"].toText();
    const bool selected = preselect && (*preselect == "0" ? row["IsDefault"].toText() == "1" : *preselect == key);
    options += "<option value=\"" + html::attr(key) + "\"" + (selected ? " selected" : "") + ">" +
               html::text(row["DisName"]) + "</option>";
  }
  return options.empty() ? "Not record." : options;
}

void writeStoredAttachments(runtime::PageContext& ctx, const SourceMail& m) {
  auto& out = ctx.response;
  const std::string folder = m.fetched() ? "file/" + segment(ctx.session["UserName"].toText()) + "/" +
                                               segment(ctx.request["ZQID"].toText()) + "/"
                                         : "file/";
  bool any = false;
  int i = 0;
  for (const auto& row : ctx.db().query(
           "SELECT FileName, FileTitle FROM ZQ_EmailAttachments WHERE EmailID = ? ORDER BY SerialNumber",
           {Value(m.id)})) {
    if (!any) {
      out.write("<script language=\"javascript\">\r\nfunction openWinAttach(url) {\r\n\twindow.open(url, \"\", "
                "\"directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,"
                "width=370,height=330\");\r\n}\r\n</script>\r\n");
      any = true;
    }
    const std::string n = std::to_string(++i);
    const std::string address = folder + segment(row["FileName"].toText());
    // The send page takes the field right after a ticked NowAttach as the
    // stored name, so the three fields stand together.
    out.write("<tr><td width=\"115\"></td><td align=\"left\"><input type=\"checkbox\" name=\"NowAttach" + n +
              "\" value=\"1\" checked>选择附件" + n + "<input type=\"hidden\" name=\"FileNowAttach" + n +
              "\" value=\"" + html::attr(row["FileName"]) + "\"><input type=\"hidden\" name=\"CFileDis" + n +
              "\" value=\"" + html::attr(row["FileTitle"]) + "\"> <a style=\"cursor:pointer\" "
              "onclick=\"openWinAttach('" + html::attr(js::str(address)) + "')\">" +
              html::text(row["FileTitle"]) + "</a></td></tr>\r\n");
  }
}

std::string pickerButton(std::string_view address) {
  return "<input type=\"button\" class=\"buttons02\" value=\"名片\" title=\"选择联系人\" onclick=\"openWin('" +
         std::string(address) + "')\">";
}

std::string shownField(std::string_view name, const std::string& value) {
  return "<input type=\"text\" name=\"" + std::string(name) + "\" readonly size=\"36\" class=\"longtext\" "
         "style=\"height:22px; background-color:#ededed\" value=\"" + html::attr(value) + "\">";
}

}  // namespace

void PQsaemailsend::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  ctx.session.set("CurrentURL", Value("SA_EmailSend.asp"));
  ctx.session.set(runtime::kOutEmailKey, Value("1"));
  const Request& in = ctx.request;
  const Compose c = prepare(ctx);
  auto& out = ctx.response;

  out.write(kHead);
  out.write(runtime::pickerScriptTag());
  out.write(kScripts);
  // The external composer's rows hold the file field alone.
  out.write(runtime::addAttachScript({.titleField = false, .beforeButton = " "}));
  out.write(runtime::kRemoveAttachRowScripts);
  out.write(runtime::kAccountMailCheck);
  out.write("</head>\r\n<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\r\n");
  out.write(kWaitLayer);
  const db::Recordset signatures = ctx.db().query(
      "SELECT OAID, QMTitle, QMContent FROM OA_EmailQianMing WHERE UserName = ?", {ctx.session["UserName"]});
  for (const auto& s : signatures)
    out.write("<textarea id=\"QMContent" + html::attr(s["OAID"]) + "\" name=\"QMContent" + html::attr(s["OAID"]) +
              "\" rows=\"2\" cols=\"20\" style=\"display:none\">" +
              html::text(html::richText(in, s["QMContent"].toText())) + "</textarea>\r\n");
  out.write("<div id=\"a1\" align=\"center\">\r\n");
  out.write("<form id=\"form1\" name=\"form1\" method=\"post\" action=\"SA_EmailSendDo.asp\" "
            "enctype=\"multipart/form-data\" onsubmit=\"return check()\">\r\n");
  out.write("<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(in["ZQID"]) + "\">\r\n");
  out.write("<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"#F5F5F5\">\r\n");
  out.write("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" bordercolorlight=\"#808080\" "
            "bordercolordark=\"#FFFFFF\">\r\n");
  out.write("<tr><td colspan=\"2\" height=\"19\" bgcolor=\"#336699\"><font color=\"#FFFFFF\">&nbsp;&nbsp;外部邮件"
            "</font></td></tr>\r\n");
  out.write("<tr><td width=\"90\">收件人</td><td width=\"520\">" + shownField("EmailToDis", c.recipientNames) +
            "<input type=\"hidden\" name=\"EmailTo\" value=\"" + html::attr(c.recipients) + "\">" +
            pickerButton("SA_SelectPeople.asp") +
            " <input type=\"button\" class=\"buttons02\" value=\"添加新名片\" title=\"新建联系人\" "
            "onclick=\"window.location.href='AddressListInfor.asp?AddOrEdit=add&amp;source=email'\"></td></tr>\r\n");
  out.write("<tr><td width=\"90\">邮件抄送</td><td width=\"520\"><input type=\"hidden\" name=\"emailcc\" value=\"\">" +
            shownField("emailccDis", "") + pickerButton("SA_SelectPeople.asp?source=cc") + "</td></tr>\r\n");
  out.write("<tr><td width=\"90\">邮件暗送</td><td width=\"520\"><input type=\"hidden\" name=\"emailbcc\" value=\"\">" +
            shownField("emailbccDis", "") + pickerButton("SA_SelectPeople.asp?source=bc") + "</td></tr>\r\n");
  out.write("<tr><td width=\"90\">邮件标题<font color=\"red\">*</font></td><td width=\"520\"><input type=\"text\" "
            "name=\"EmailSubject\" size=\"36\" maxlength=\"50\" class=\"longtext\" value=\"" + html::attr(c.subject) +
            "\"></td></tr>\r\n");
  out.write("<tr><td width=\"90\">邮件帐号<font color=\"red\">*</font></td><td width=\"520\"><select name=\"SendID\" "
            "class=\"smallSel\" style=\"width:375px\">" + accountOptions(ctx, c.preselect) + "</select></td></tr>\r\n");
  std::string options = "<option value=\"\">-- 选择邮件签名 --</option>";
  for (const auto& s : signatures)
    options += "<option value=\"" + html::attr(s["OAID"]) + "\">" + html::text(s["QMTitle"]) + "</option>";
  out.write("<tr><td width=\"100\">邮件签名</td><td width=\"495\"><select name=\"emailqianming\" "
            "style=\"width:370px\" onchange=\"emailqianming_onchange()\">" + options + "</select></td></tr>\r\n");
  out.write("<tr><td width=\"90\">邮件内容<font color=\"red\">*</font></td><td width=\"520\"></td></tr>\r\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\r\n");
  runtime::writeEditorBlock(ctx, {c.body, "EmailContent", 700, 300, runtime::PictureUpload::Hidden});
  out.write("</td></tr>\r\n");
  out.write("<tr><td width=\"115\"></td><td id=\"bottomFJ\" width=\"495\"></td></tr>\r\n");
  if (c.forwarded) writeStoredAttachments(ctx, *c.forwarded);
  out.write("<tr><td colspan=\"2\"></td></tr>\r\n</table>\r\n</td></tr>\r\n");
  out.write("<tr><td align=\"right\" height=\"40\"><input type=\"button\" class=\"buttons02\" value=\"新增附件\" "
            "onclick=\"AddAttach()\"> <input type=\"submit\" name=\"btnOK\" class=\"buttons02\" value=\" 发送 \">");
  if (!in["From"].toText().empty())
    out.write(" <input type=\"button\" class=\"buttons02\" value=\" 返回 \" onclick=\"" +
              runtime::navigateScript("window", "MessageInfoDis.asp?ZQID=" + url::param(in["ZQID"])) + "\">");
  out.write("</td></tr>\r\n</table>\r\n</form>\r\n</div>\r\n");
  out.write(kWaitAnimation);
  out.write("</body>\r\n</html>\r\n");
}

}  // namespace lumora::messaging::extsend
