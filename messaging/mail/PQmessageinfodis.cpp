// Shows one mail to its sender or a recipient, with its attachments, the
// reply and forward buttons, and marks it read for the viewer.
#include "messaging/mail/mail_store.h"
#include "messaging/mail/pages.h"
#include "runtime/access/accounts.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/messages/mail_store.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::mail {
namespace {

// Shows a mail around a single lookup: visibleMail yields the mail or nothing, and in the second
// case an empty Mail fills the same layout. Small helpers return pieces of HTML that I_init writes
// in page order. Fetched and internal mails part ways for the reply address, the sender and the
// recipient lines. Two steps reach beyond the page: buttons reads and may clear the session's
// CurrentURL, and markRead changes the stored recipient list once the mail's parts are written.
std::string priorityOf(const std::string& degree) {
  const auto shown = [](std::string_view picture, std::string_view alt) {
    return "<b>优先级：</b><img src=\"images/" + std::string(picture) + "\" alt=\"" +
           std::string(alt) + "\">";
  };
  // Two scales lead to the same three pictures, letters rising from C to A and digits from 3 to 5,
  // so "B" and "4" look alike. Any other degree shows no priority at all.
  if (degree == "C" || degree == "3") return shown("normal.GIF", "普通");
  if (degree == "B" || degree == "4") return shown("limportant.GIF", "重要");
  if (degree == "A" || degree == "5") return shown("important.GIF", "首要");
  return {};
}

std::string buttons(runtime::PageContext& ctx, const Mail& m, const std::string& key) {
  // A mail opened from the list of sent mails gets no reply or forward buttons. This return comes
  // before CurrentURL is cleared, so loading the page again gives the same result.
  if (ctx.session["CurrentURL"].toText() == "ZQ_EmailSendList.asp") return {};
  const std::string k = url::param(key);
  // A fetched mail is answered in the external composer, which gets the mail's key. An internal
  // one is answered in the internal composer, with the sender's account as target.
  std::string reply =
      m.fetched() ? "SA_EmailSend.asp?From=" + url::param("回复") + "&ZQID=" + k
                  : "MessageInfor.asp?target=" + url::param(m.from) + "&ZQID=" + k;
  ctx.session.set("CurrentURL", Value(""));
  const auto button = [](std::string_view label, const std::string& address) {
    // The address stands in a script string inside an HTML attribute. The browser decodes the
    // attribute first and then runs the script, so js::str must be applied before html::attr.
    return "<input type=\"button\" name=\"B2\" class=\"buttons02\" value=\"" + std::string(label) +
           "\" onclick=\"location.href='" + html::attr(js::str(address)) + "'\">&nbsp;&nbsp;";
  };
  return button(" 回复 ", reply) + button("内部转发", "MessageInfor.asp?isToOther=1&ZQID=" + k) +
         button("外部转发", "SA_EmailSend.asp?From=" + url::param("转发") + "&ZQID=" + k);
}

// Names the recipients other than the viewer, joined by ";". The separator depends on a flag and
// not on the position, because the skipped viewer may come first: with the viewer, b and c in the
// list, the result is the names of b and c with one ";" between them.
std::string copyText(runtime::PageContext& ctx, const Mail& m) {
  const std::string me = ctx.session["UserName"].toText();
  std::string out;
  bool first = true;
  for (const std::string& account : m.to.accounts()) {
    if (runtime::sameAccount(account, me)) continue;
    if (!first) out += ";";
    out += runtime::showusername(ctx, Value(account)).toText();
    first = false;
  }
  return out;
}

std::string attachmentList(runtime::PageContext& ctx, const std::optional<Mail>& m) {
  std::string out = "<br>&nbsp;&nbsp;附件：";
  if (!m) return out + "：无";
  int n = 0;
  for (const auto& row : ctx.db().query(
           "SELECT SerialNumber, FileTitle FROM ZQ_EmailAttachments"
           " WHERE EmailID = ? ORDER BY SerialNumber",
           {Value(m->id)})) {
    // The link carries the stored SerialNumber, while the number shown is a running count: serials
    // 1 and 3 appear as 1 and 2. PQmessageattach reads the same two keys and checks again that the
    // user may see the mail.
    const std::string address = "MessageAttach.asp?ZQID=" + std::to_string(m->id) +
                                "&SerialNumber=" + url::param(row["SerialNumber"]);
    out += "<br><br>&nbsp;&nbsp;&nbsp;" + std::to_string(++n) +
           "：<a style=\"cursor:pointer\" onclick=\"openWin('" + html::attr(js::str(address)) +
           "')\">" + html::text(row["FileTitle"]) + "</a>";
  }
  return n == 0 ? out + "：无" : out;
}

void markRead(runtime::PageContext& ctx, const Mail& m) {
  // The mark is set on a copy because setRecipients needs both the changed list and the text as it
  // was read. If mark returns false, nothing is written.
  runtime::RecipientList list = m.to;
  if (!list.mark(ctx.session["UserName"].toText(), runtime::StatusField::Read)) return;
  // Written only over the list that was read, so a change made meanwhile
  // (another reader's mark, a delete) is not overwritten.
  runtime::setRecipients(ctx.db(), m.id, list, m.to.text());
}

}  // namespace

void PQmessageinfodis::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Request& in = ctx.request;
  const std::string key = in["ZQID"].toText();
  const std::optional<Mail> found = visibleMail(ctx, in["ZQID"]);
  // The layout below reads m, which is an empty Mail when nothing was found. Steps that must know
  // whether there is a mail use found instead.
  const Mail m = found.value_or(Mail{});
  auto& out = ctx.response;

  out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=utf-8\">\r\n<title>信息显示</title>\r\n");
  out.write("<script language=\"javascript\">\r\nfunction openWin(url) {\r\n\twindow.open(url, "
            "\"\", \"directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,"
            "menubar=yes,width=370,height=330\");\r\n}\r\n</script>\r\n");
  out.write("<link href=\"style.css\" rel=\"stylesheet\" type=\"text/css\">\r\n<link "
            "href=\"table.css\" rel=\"stylesheet\" type=\"text/css\">\r\n<script src=\"type.js\" "
            "type=\"text/javascript\"></script>\r\n</head>\r\n");
  out.write("<body leftmargin=\"3\" topmargin=\"3\" marginwidth=\"0\" marginheight=\"0\">\r\n");
  out.write("<table width=\"100%\" align=\"center\" class=\"ISSUETBL\" style=\"font-family: 宋体; "
            "font-size: 9pt; color: #000099\" bordercolor=\"#a9a9a9\">\r\n");
  out.write("<tr><td height=\"23\" bgcolor=\"#336699\"><img src=\"images/arrow1.gif\"> <font "
            "color=\"#FFFFFF\">信息显示</font></td></tr>\r\n");
  out.write("<tr><td><table width=\"100%\" bgcolor=\"#F5F5F5\"><tr><td width=\"120\"><b><font "
            "color=\"#ff6000\">邮件信息</font></b></td><td align=\"right\">" +
            buttons(ctx, m, key) +
            "<input type=\"button\" name=\"B1\" class=\"buttons02\" value=\" 返回 \" "
            "onclick=\"history.back()\"></td></tr></table></td></tr>\r\n");

  std::string sender, recipients, copies;
  // For a fetched mail the sender is an outside address, and the recipient and copy lines are
  // stored texts. For an internal mail the sender is an account whose display name is looked up.
  if (m.fetched()) {
    sender = "<a href=\"mailto:" + html::attr(m.from) + "\">" + html::text(m.fromName) + "[" +
             html::text(m.from) + "]</a>";
    recipients = html::text(m.toDis);
    copies = html::text(m.cc);
  } else {
    sender = "<a href=\"PeopleInforDis.asp?UserName=" + html::attr(url::param(m.from)) + "\">" +
             html::text(runtime::showusername(ctx, m.from)) + "</a>";
    // An internal mail shows the viewer's own name here, and copyText leaves the viewer out of the
    // copies for that reason.
    recipients = html::text(ctx.session["TureName"]);
    copies = html::text(copyText(ctx, m));
  }
  out.write("<tr><td><table width=\"100%\" border=\"1\" bordercolorlight=\"#C0C0C0\" "
            "bordercolordark=\"#ffffff\" bgcolor=\"#FFFFFF\">\r\n");
  out.write("<tr><td bgcolor=\"#f2f8ff\">&nbsp;<b>主题：</b>" +
            html::richText(in, m.subject.toText()) + "&nbsp;&nbsp;" +
            priorityOf(m.impDegree.toText()) + " <b>发送时间：</b>" + html::text(m.date) +
            "</td></tr>\r\n");
  out.write("<tr><td><div style=\"width:100%; height:50px; background-color:#f2f8ff; "
            "line-height:14px; padding:3px; word-break:break-all; overflow:auto\"><b>发件人：</b>" +
            sender + "<br><b>收件人：</b>" + recipients + "<br><b>抄送：</b>" + copies +
            "</div></td></tr>\r\n");
  out.write("<tr><td><hr><table width=\"95%\" align=\"center\"><tr><td>正文：</td></tr><tr><td "
            "bgcolor=\"#FFFFFF\">" +
            html::richText(in, m.content.toText()) + "</td></tr></table>\r\n");
  out.write(attachmentList(ctx, found) + "</td></tr>\r\n");
  // Works on found, so a key that gave no mail changes no recipient list.
  if (found) markRead(ctx, *found);
  out.write("</table></td></tr>\r\n</table>\r\n<!--信息浏览结束-->\r\n</form>\r\n</body>\r\n"
            "</html>\r\n<script language=\"javascript\">\r\nfunction GoBack() { history.back(); "
            "}\r\n</script>\r\n");
}

}  // namespace lumora::messaging::mail
