// The customer mass-mail form: the customers' addresses from the picker,
// one of the user's own mail accounts, a subject, the content in the editor
// (without its picture upload) and any number of attachments, posted to
// the send page.
#include "helpdesk/entry/pages.h"

#include "runtime/frame/startup.h"
#include "runtime/messages/account_mail.h"
#include "runtime/output/attach_rows.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::entry {
namespace {

// Writes the form for a mail to many customers, piece by piece and in a fixed order: the head, the
// scripts, the opening of the form, the rows that depend on the user, the editor and the closing
// part. The constants are fragments that only together make a whole page, so none can be moved or
// left out alone. Nothing is sent here; the form posts to QA_EmailSendDo.asp. This first piece
// ends inside an open script element, which the script texts written next continue.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../PQQUELLIN.js"></script>
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript">
function SelectPeople(url)
{
  var w = window.open(url, "QANewWin", "directories=no,scrollbars=yes,location=no,resizable=yes,left=200,top=100,menubar=no,width=500,height=400");
  w.creator = self;
  w.focus();
}
)HTML";

// Starts by closing the head, so the script element left open by kHead must have been closed by
// then. The recipients' field is read-only and is filled through the picker window, to which
// SelectPeople hands this window as creator. The form is multipart because attachments travel with
// it; without that, only their file names would be posted.
constexpr std::string_view kBody = R"HTML(</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<div id="wait1" style="position:absolute; left:5px; right:10px; top:0; width:136px; z-index:103; visibility:hidden">
<table width="546" height="363" border="0"><tr><td>
<p align="center"><font color="red">系统正在发送，请稍候... </font></p>
<p align="center"><font color="blue">Going ...</font></p>
</td></tr></table>
</div>
<div id="a1" align="center">
<form name="form1" id="form1" method="post" action="QA_EmailSendDo.asp" enctype="multipart/form-data" onsubmit="return check()">
<table width="90%" border="0" cellspacing="0" cellpadding="0">
<tr><td bgcolor="#F5F5F5">
<table width="100%" border="1" bordercolorlight="#808080" bordercolordark="#FFFFFF">
<tr><td bgcolor="#336699" height="19"><font color="#FFFFFF">&nbsp;&nbsp;邮件发送</font></td></tr>
<tr><td>
<table width="100%" border="0">
<tr><td width="115" nowrap>收件人</td><td width="495"><textarea name="EmailTo" id="EmailTo" rows="2" cols="48" readonly></textarea> <input type="button" name="sendto" value="清空" title="清空邮件地址" class="buttons02" onclick="document.form1.EmailTo.value = ''">&nbsp;<input type="button" name="sendto" value="增加" title="增加邮件地址" class="buttons02" onclick="SelectPeople('searchCustomerFrm.asp?multi=true')"></td></tr>
<tr><td width="115" nowrap>邮件标题<font color="red">*</font></td><td width="495"><input type="text" name="EmailSubject" size="36" maxlength="50" class="longtext"></td></tr>
)HTML";

// Closes the tables, the form and the block that kBody opened. Rows written between the two
// therefore lie inside form1 and are posted with it.
constexpr std::string_view kTail = R"HTML(<tr><td width="115"></td><td width="495" id="bottomFJ"></td></tr>
<tr><td></td><td></td></tr>
</table>
</td></tr>
</table>
</td></tr>
<tr><td align="right"><input type="button" name="Addatt" value="新增附件" class="buttons02" onclick="AddAttach()">&nbsp;&nbsp;&nbsp;<input type="submit" name="btnOK" id="Submit1" value="发送" class="buttons02"></td></tr>
</table>
</form>
</div>
</body>
</html>
)HTML";

}  // namespace

void PQHelqaemailsend::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.setExpires(-1);
  auto& out = ctx.response;
  out.write(kHead);
  // Both script texts must come between kHead and kBody, where the script element is still open.
  // The attachment rows are asked for without a title field.
  out.write(runtime::attachRowScripts({.titleField = false}));
  out.write(runtime::kAccountMailCheck);
  out.write(kBody);
  // This row is built in code because its choices come from the database. A user without a mail
  // account gets an empty list, and the browser then posts no SendID at all.
  out.write("<tr><td width=\"115\" nowrap>邮件帐号<font color=\"red\">*</font></td><td width=\"495\">"
            "<select name=\"SendID\" size=\"1\" class=\"smallSel\" style=\"width:375px\">");
  // The session's user name limits the choice to his own accounts. The key becomes the posted
  // value and the display name the visible text, each with the escaping its place needs.
  for (const db::Row& row :
       ctx.db().query("SELECT OAID, DisName FROM SA_Email WHERE Username = ? ORDER BY OAID", {ctx.session["UserName"]}))
    out.write("<option value=\"" + html::attr(row["OAID"]) + "\">" + html::text(row["DisName"]) + "</option>");
  out.write("</select></td></tr>\n");
  // The label has a row to itself so that the editor can take the full width in the next one,
  // across both columns.
  out.write("<tr><td width=\"115\" nowrap>邮件内容<font color=\"red\">*</font></td><td></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  // A mail's pictures would have to be sent along: the toolbar offers none.
  runtime::writeEditorBlock(ctx, {"", "EmailContent", 600, 180, runtime::PictureUpload::Hidden});
  // Ends the editor's row before kTail, which begins with a new row of the same table.
  out.write("</td></tr>\n");
  out.write(kTail);
}

}  // namespace lumora::helpdesk::entry
