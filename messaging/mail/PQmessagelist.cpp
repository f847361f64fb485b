// The inbox: the mail addressed to the signed-in user that he has not
// deleted, newest first, one page at a time, searchable by subject and by
// sender.
#include "messaging/mail/pages.h"

#include "runtime/text/html.h"
#include "runtime/messages/mail_lists.h"
#include "runtime/frame/startup.h"
#include "runtime/text/status_list.h"

namespace lumora::messaging::mail {
namespace {

namespace ml = runtime::maillist;
namespace search = runtime::search;

constexpr search::Field kFields[] = {{"EmailSubject", "e.EmailSubject"}, {"EmailFrom", "e.EmailFrom"}};

constexpr std::string_view kHead = R"~(<div align="center">
<table border="1" width="100%" cellspacing="0" cellpadding="3" style="font-family: 宋体; font-size: 9pt; color: #000099" bordercolor="#f2f8ff" class="ISSUETBL">
<tr><td bgcolor="#336699" height="23" colspan="9"><font color="#ffffff">&nbsp;<img src="images/arrow1.gif">&nbsp;我的邮箱->>收件箱</font></td></tr>
<tr><td colspan="9"><table border="0" width="100%"><tr><td width="120"><font color="#ff6000"><b>收件箱邮件列表</b></font></td>
<td align="right" nowrap><input type="button" id="Clear" name="Clear" value="删除选中项" class="buttons02" onclick="javascript:clickdelete(); ">
<input type="button" id="Clear" name="Clear" value="接收邮件" class="buttons02" onclick="window.location.href='OutEmail/load.asp'">
<input type="button" id="BtnClear" name="BtnClear" value="新邮件(内)" class="buttons02" onclick="window.location.href='MessageInfor.asp'">
<input type="button" id="BtnClear" name="BtnClear" value="新邮件(外)" class="buttons02" onclick="window.location.href='SA_EmailSend.asp'"></td></tr></table></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" width="100%" cellspacing="0">
<tr height="21" bgcolor="#E1E1E1">
<td align="center" width="20" nowrap><input type="checkbox" name="clickall" onclick="selectall(this.checked)"></td>
<td align="center" width="50" nowrap><font color="#ff6000"><b>优先级</b></font></td>
<td align="left" nowrap><font color="#ff6000"><b>邮件来源</b></font></td>
<td align="left" nowrap><font color="#ff6000"><b>邮件主题</b></font></td>
<td align="left" nowrap><font color="#ff6000"><b>发件人</b></font></td>
<td align="center" nowrap><font color="#ff6000"><b>回复</b></font></td>
<td align="center" nowrap><font color="#ff6000"><b>状态</b></font></td>
<td align="center" nowrap><font color="#ff6000"><b>附件</b></font></td>
<td align="center" nowrap><font color="#ff6000"><b>发送日期</b></font></td>
</tr>
)~";

// The condition of the kept terms: the subject contains the keyword, or the
// sender is staff whose name contains it or a fetched mail's named sender.
search::Condition termsCondition(const search::Criteria& terms) {
  search::Condition c;
  for (const search::Criterion& t : terms) {
    const std::string like = "%" + search::escapeLike(t.keyword) + "%";
    if (t.kind == "EmailSubject")
      c.add("e.EmailSubject LIKE ? ESCAPE '\\'", {like});
    else if (t.kind == "EmailFrom")
      c.add("e.EmailFrom IN (SELECT UserName FROM ZQ_UserInfor WHERE TureName LIKE ? ESCAPE '\\')"
            " OR e.EmailFromName LIKE ? ESCAPE '\\'",
            {like, like});
  }
  return c;
}

std::string row(const db::Row& mail, const std::string& me) {
  const std::string id = mail["ZQID"].toText();
  const bool fetched = mail["EmailSource"].toText() == "2";
  std::string source = "系统帐号", sender;
  if (fetched) {
    source = mail["SourceName"].isNull() ? std::string("未知来源") : html::text(mail["SourceName"]);
    sender = "<a href=\"mailto:" + html::attr(mail["EmailFrom"]) + "\">" + html::text(mail["EmailFromName"]) +
             "&lt;" + html::text(mail["EmailFrom"]) + "&gt;</a>";
  } else {
    sender = html::text(mail["SenderName"]);
  }
  const auto item = runtime::RecipientList(mail["EmailTo"].toText()).item(me);
  const std::string replied = item && item->size() > 2 ? (*item)[2] : "";
  const std::string read = item && item->size() > 1 ? (*item)[1] : "";
  std::string repliedMark;
  if (replied == "0") repliedMark = "<img src=\"images/no.GIF\" alt=\"没有回复\">";
  if (replied == "1") repliedMark = "<img src=\"images/yes.GIF\" alt=\"已经回复\">";
  return "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
         " onmouseout=\"this.bgColor='#ffffff'\">\r\n"
         "<td align=\"center\" bgcolor=\"#E1E1E1\" nowrap><input type=\"checkbox\" value=\"on\" id=\"check" + id +
         "\" name=\"check" + id + "\" onclick=\"changechecked(this)\"></td>\r\n"
         "<td align=\"center\" nowrap>" + ml::priorityImage(mail["ImpDegree"], ml::Digits::Yes) + "</td>\r\n"
         "<td align=\"left\" nowrap>&nbsp;" + source + "</td>\r\n"
         "<td align=\"left\" nowrap>&nbsp;<a href=\"MessageInfoDis.asp?ZQID=" + id + "\">" +
         ml::subjectHtml(mail["EmailSubject"]) + "</a></td>\r\n"
         "<td align=\"left\" nowrap>&nbsp;" + sender + "</td>\r\n"
         "<td align=\"center\" nowrap>&nbsp;" + repliedMark + "</td>\r\n"
         "<td align=\"center\" nowrap>&nbsp;" + (read == "0" ? "<img src=\"images/new.GIF\" alt=\"新邮件\">" : "") +
         "</td>\r\n"
         "<td align=\"center\" nowrap>&nbsp;" + (mail["Attached"].toInt64() > 0 ? "<img src=\"images/attach.GIF\">" : "") +
         "</td>\r\n"
         "<td align=\"center\" nowrap>" + html::text(mail["EmailDate"]) + "</td>\r\n</tr>\r\n";
}

ml::BoxResult inbox(runtime::PageContext& ctx, const std::string& me) {
  ml::BoxResult r;
  r.terms = search::requestCriteria(ctx.request, kFields);
  const search::Condition terms = termsCondition(r.terms);
  search::ListQuery q;
  q.columns = "e.ZQID, e.ImpDegree, e.EmailSource, e.EmailSubject, e.EmailFrom, e.EmailFromName, e.EmailDate,"
              " e.EmailTo, u.TureName AS SenderName, s.DisName AS SourceName,"
              " (SELECT COUNT(*) FROM ZQ_EmailAttachments a WHERE a.EmailID = e.ZQID) AS Attached";
  // The viewer's recipient rows of listed mail, still with "0" in the third
  // field: counted and paged on their index alone unless a search needs
  // the mail's own columns.
  const std::string mailJoin = "JOIN ZQ_Email e ON e.ZQID = r.EmailID";
  q.from = terms.sql.empty() ? "ZQ_EmailRecipient r" : "ZQ_EmailRecipient r " + mailJoin;
  q.joins = (terms.sql.empty() ? mailJoin + " " : std::string()) +
            "LEFT JOIN ZQ_UserInfor u ON u.UserName = e.EmailFrom LEFT JOIN SA_Email s ON s.OAID = e.EOAID";
  q.key = "r.RecipientID";
  q.where = "r.Account = ? AND r.Listed = '1' AND r.IsDeleted = '0'";
  q.params = {Value(me)};
  q.orderBy = "r.EmailID DESC";
  r.result = search::run(ctx.db(), q, terms, ctx.request["start"], search::rowsPerPage(ctx));
  return r;
}

}  // namespace

void PQmessagelist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  const std::string me = ctx.session["UserName"].toText();
  ml::writeListPage(
      ctx, {"MessageList.asp", ml::Box::Inbox, "MessageList.asp?action=search", {}, 0, kHead, 9, true, {}},
      [&] { return inbox(ctx, me); },
      [&](const db::Recordset& rows) {
        for (const db::Row& mail : rows) ctx.response.write(row(mail, me));
      });
}

}  // namespace lumora::messaging::mail
