// The drafts: the mails the user saved and has not sent, newest first, each
// reopened in the composer from its edit link.
#include "messaging/mailboxes/pages.h"

#include "messaging/mailboxes/own_box.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::mailboxes {
namespace {

namespace ml = runtime::maillist;

constexpr std::string_view kHead = R"~(<div align="center">
<table border="1" width="100%" cellspacing="0" cellpadding="3" style="font-family: 宋体; font-size: 9pt; color: #000099" bordercolor="#a9a9a9" class="ISSUETBL">
<tr><td bgcolor="#336699" colspan="5"><font color="#ffffff">&nbsp;<img src="images/arrow1.gif">&nbsp;我的邮箱->>草稿箱</font></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" width="100%" cellspacing="0">
<tr bgcolor="#E1E1E1">
<td align="center" width="20"><input type="checkbox" name="clickall" onclick="selectall(this.checked)"></td>
<td align="center" width="30"><font color="#ff6000"><b>编辑</b></font></td>
<td align="center" width="40"><font color="#ff6000"><b>优先级</b></font></td>
<td align="left"><font color="#ff6000"><b>邮件主题</b></font></td>
<td align="center"><font color="#ff6000"><b>附件</b></font></td>
</tr>
)~";

std::string row(const db::Row& draft) {
  const std::string id = draft["ZQID"].toText();
  return "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
         " onmouseout=\"this.bgColor='#ffffff'\">\r\n"
         "<td align=\"center\" bgcolor=\"#E1E1E1\" width=\"20\"><input type=\"checkbox\" value=\"on\" id=\"check" + id +
         "\" name=\"check" + id + "\" onclick=\"changechecked(this)\"></td>\r\n"
         "<td align=\"center\" width=\"30\"><a href=\"MessageInfor.asp?AddOrEdit=edit&amp;EZQID=" + id +
         "\" title=\"修改邮件\"><img src=\"images/L_edit.gif\" border=\"0\"></a></td>\r\n"
         "<td align=\"center\" width=\"40\">" + ml::priorityImage(draft["ImpDegree"], ml::Digits::No) + "</td>\r\n"
         "<td align=\"left\">&nbsp;" + ml::subjectHtml(draft["EmailSubject"]) + "</td>\r\n"
         "<td align=\"center\">&nbsp;" + (draft["Attached"].toInt64() > 0 ? "<img src=\"images/attach.GIF\">" : "") +
         "</td>\r\n</tr>\r\n";
}

}  // namespace

void PQzqemailcaogao::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  ml::writeListPage(
      ctx, {"ZQ_EmailCaoGao.asp", ml::Box::Drafts, "ZQ_EmailCaoGao.asp?action=search", {}, -1, kHead, 5, false, kBoxButtons},
      [&] { return ownBox(ctx, "0", "ZQID, EmailSubject, ImpDegree"); },
      [&](const db::Recordset& rows) {
        for (const db::Row& draft : rows) ctx.response.write(row(draft));
      });
}

}  // namespace lumora::messaging::mailboxes
