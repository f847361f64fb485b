// The sent box: the mail the user sent and has not hidden, newest first,
// each with a folded panel of its recipients, unread and read apart.
#include "messaging/mailboxes/pages.h"

#include <map>
#include <set>

#include "messaging/mailboxes/own_box.h"
#include "platform/value/vb.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::mailboxes {
namespace {

namespace ml = runtime::maillist;

constexpr std::string_view kScripts = R"~(<script id="clientEventHandlersJS" language="javascript">
function ChangeDis(ZQID) {
  var row = document.getElementById("Status" + ZQID), img = document.getElementById("img" + ZQID);
  if (row.style.display == "none") {
    row.style.display = "";
    img.src = "images/tree_OFolder.gif";
  } else {
    row.style.display = "none";
    img.src = "images/tree_CFolder.gif";
  }
}
</script>
<script language="javascript">
function OpenSmallWindows(strURL) {
  window.open(strURL, "_blank", "width=404,height=205,left=200,top=150,status=no,toolbar=no,menubar=no,scrollbars=no,resizable=no");
}
</script>
)~";

constexpr std::string_view kHead = R"~(<div align="center">
<table border="1" width="100%" cellspacing="0" cellpadding="3" style="font-family: 宋体; font-size: 9pt; color: #000099" bordercolor="#a9a9a9" class="ISSUETBL">
<tr><td bgcolor="#336699" colspan="9"><font color="#ffffff">&nbsp;<img src="images/arrow1.gif">&nbsp;我的邮箱->>发件箱</font></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" width="100%" cellspacing="0">
<tr bgcolor="#E1E1E1">
<td align="center" width="60">&nbsp;<input type="checkbox" name="clickall" onclick="selectall(this.checked)"><font color="#ff6000"><b>全选</b></font></td>
<td align="center" width="50"><font color="#ff6000"><b>优先级</b></font></td>
<td align="left"><font color="#ff6000"><b>&nbsp;邮件主题</b></font></td>
<td align="center"><font color="#ff6000"><b>附件</b></font></td>
<td align="center"><font color="#ff6000"><b>发送日期</b></font></td>
</tr>
)~";

// Display names by account, as the database compares accounts.
using Names = std::map<std::string, std::string>;

std::string nameKey(std::string_view account) { return toUpperAscii(account); }

// One query for the names of every recipient on the page.
Names namesOf(runtime::PageContext& ctx, const db::Recordset& mails) {
  std::vector<Value> accounts;
  std::set<std::string> seen;
  std::string marks;
  for (const db::Row& mail : mails) {
    for (const std::string& item : vb::split(mail["EmailTo"].toText(), "*")) {
      const std::string account = item.substr(0, item.find('-'));
      if (account.empty() || !seen.insert(nameKey(account)).second) continue;
      accounts.emplace_back(account);
      marks += marks.empty() ? "?" : ", ?";
    }
  }
  Names names;
  if (accounts.empty()) return names;
  for (const db::Row& user :
       ctx.db().query("SELECT UserName, TureName FROM ZQ_UserInfor WHERE UserName IN (" + marks + ")", accounts))
    names[nameKey(user["UserName"].toText())] = user["TureName"].toText();
  return names;
}

std::string recipientCell(const std::string& account, const std::string& name) {
  const std::string shortMsg = "ShortMsg.asp?TrueName=" + url::param(name) + "&UserName=" + url::param(account);
  return "<td nowrap>&nbsp;" + html::text(name) + "：<a href=\"javascript:OpenSmallWindows('" +
         html::attr(js::str(shortMsg)) + "')\"><img src=\"forum/Images/profile.gif\" width=\"22\" height=\"11\""
         " border=\"0\" alt=\"给“" + html::attr(name) + "”发送消息\"></a>"
         "<a href=\"PeopleInforDis.asp?UserName=" + html::attr(url::param(account)) +
         "\"><img src=\"forum/Images/email.gif\" width=\"24\" height=\"11\" border=\"0\" alt=\"给 " +
         html::attr(name) + " 发送Email\"></a></td>";
}

// One half of the panel: the items whose read flag is `flag`, four list
// places to a row in both halves alike.
std::string half(const std::vector<std::string>& items, std::string_view flag, const Names& names) {
  std::string out = "<table border=\"0\">";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i % 4 == 0) out += "<tr>";
    const std::vector<std::string> fields = vb::split(items[i], "-");
    if (fields.size() > 1 && fields[1] == flag) {
      const auto found = names.find(nameKey(fields[0]));
      out += recipientCell(fields[0], found == names.end() ? std::string() : found->second);
    }
    if (i % 4 == 3 || i + 1 == items.size()) out += "</tr>";
  }
  return out + "</table>";
}

std::string row(const db::Row& mail, const Names& names) {
  const std::string id = mail["ZQID"].toText();
  std::vector<std::string> items;
  for (std::string& item : vb::split(mail["EmailTo"].toText(), "*"))
    if (!item.empty()) items.push_back(std::move(item));
  return "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
         " onmouseout=\"this.bgColor='#ffffff'\">\r\n"
         "<td align=\"center\" bgcolor=\"#E1E1E1\"><input type=\"checkbox\" value=\"on\" id=\"check" + id +
         "\" name=\"check" + id + "\" onclick=\"changechecked(this)\"><a href=\"javascript:ChangeDis('" + id +
         "')\"><img id=\"img" + id + "\" name=\"img" + id +
         "\" border=\"0\" src=\"images/tree_CFolder.gif\" alt=\"展开/隐藏信息\"></a></td>\r\n"
         "<td align=\"center\">" + ml::priorityImage(mail["ImpDegree"], ml::Digits::No) + "</td>\r\n"
         "<td align=\"left\">&nbsp;<a href=\"MessageInfoDis.asp?ZQID=" + id + "\">" +
         ml::subjectHtml(mail["EmailSubject"]) + "</a></td>\r\n"
         "<td align=\"center\">&nbsp;" + (mail["Attached"].toInt64() > 0 ? "<img src=\"images/attach.GIF\">" : "") +
         "</td>\r\n"
         "<td align=\"center\">" + html::text(mail["EmailDate"]) + "</td>\r\n</tr>\r\n"
         "<tr id=\"Status" + id + "\" name=\"Status" + id + "\" style=\"display:none\">"
         "<td bgcolor=\"#E1E1E1\">&nbsp;</td><td colspan=\"4\" bgcolor=\"#E1E1E1\">"
         "<table border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#054B92\" width=\"100%\" cellspacing=\"0\">"
         "<tr><td nowrap><font color=\"#ff6000\">未阅</font></td><td width=\"100%\">" + half(items, "0", names) +
         "</td></tr>"
         "<tr><td nowrap><font color=\"#ff6000\">已阅</font></td><td width=\"100%\">" + half(items, "1", names) +
         "</td></tr></table></td></tr>\r\n";
}

}  // namespace

void PQzqemailsendlist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  const std::string scripts = runtime::crlf(kScripts);
  ml::writeListPage(
      ctx,
      {"ZQ_EmailSendList.asp", ml::Box::Sent, "ZQ_EmailSendList.asp?action=search", scripts, -1, kHead, 5, false,
       kBoxButtons},
      [&] { return ownBox(ctx, "1", "ZQID, ImpDegree, EmailSubject, EmailDate, EmailTo"); },
      [&](const db::Recordset& rows) {
        const Names names = namesOf(ctx, rows);
        for (const db::Row& mail : rows) ctx.response.write(row(mail, names));
      });
}

}  // namespace lumora::messaging::mailboxes
