// The mail wizard's recipient step: the active staff on the left, filtered
// by department, the chosen recipients on the right in the order chosen;
// "下一步" posts them with the template to the wizard's last step.
#include "messaging/mailboxes/pages.h"

#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/output/user_picker.h"

namespace lumora::messaging::mailboxes {
namespace {

constexpr std::string_view kHead = R"~(<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
</head>
<body bgcolor="#ffffff" topmargin="5" leftmargin="35">
<div>
<form id="powersearch" name="powersearch" action="MessageInfoModel.asp" method="post">
<table width="90%"><tr><td>
)~";

constexpr std::string_view kFrame = R"~(<input type="hidden" id="EmailTo" name="EmailTo" value="">
<input type="hidden" id="EmailToDis" name="EmailToDis" value="">
<table width="100%" border="1" bordercolor="#C0C0C0" cellspacing="0">
<tr bgcolor="#336699" height="25"><td colspan="3"><img src="images/mail_0.GIF" align="absmiddle"><font color="#ffffff">邮件向导：选择收件人(2/3)</font></td></tr>
<tr height="30"><td colspan="3" nowrap>用户部门<select name="DepartMentID" id="DepartMentID" onchange="ChangeDepart()"><option value="ALL">----所有部门----</option>)~";

constexpr std::string_view kLists = R"~(</select></td></tr>
<tr height="30"><td align="center"><b>待选择用户</b></td><td></td><td align="center"><b>已选择用户</b></td></tr>
<tr align="center"><td width="40%"><select name="SourceUser" id="SourceUser" size="12" style="width: 95%" ondblclick="doSeleOne()"></select></td>
<td valign="middle">
<input type="button" id="bSAll" name="bSAll" value=" >> " title="选择所有用户" class="buttonsShort" onclick="doSeleAll()"><br>
<input type="button" id="bSone" name="bSone" value=" > " title="选择当前用户" class="buttonsShort" onclick="doSeleOne()"><br>
<input type="button" id="bDSone" name="bDSone" value=" < " title="取消当前选定用户" class="buttonsShort" onclick="doDeSeleOne()"><br>
<input type="button" id="bDSAll" name="bDSAll" value=" << " title="取消所有已选定用户" class="buttonsShort" onclick="doDeSeleAll()">
</td>
<td width="40%"><select name="TargetUser" id="TargetUser" size="12" style="width: 95%" ondblclick="doDeSeleOne()"></select></td></tr>
<tr height="40"><td colspan="3" align="left"><font color="red">提示：</font>双击当前项可以添加/删除该项。</td></tr>
<tr height="40"><td colspan="3" align="right"><input type="reset" id="last" name="last" value="上一步" class="buttons02" onclick="history.back()">&nbsp;&nbsp;<input type="button" id="btnSet" name="btnSet" value="下一步" class="buttons02" onclick="SaveSubmit()">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr>
</table>
</td></tr></table>
</form>
</div>
</BODY></HTML>
)~";

constexpr std::string_view kSubmit = R"~(function SaveSubmit() {
  var chosen = chosenUsers(), form = document.getElementById("powersearch");
  if (!chosen) return;
  form.EmailTo.value = chosen[0];
  form.EmailToDis.value = chosen[1];
  form.submit();
}
)~";

}  // namespace

void PQpepoleselect::I_init(runtime::PageContext& ctx) {
  // The session check answers a visitor without a login before any of the page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<title>选择用户</title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.setExpires(0);
  out.write(runtime::crlf(kHead));
  out.write("<input type=\"hidden\" id=\"model\" name=\"model\" value=\"" + html::attr(ctx.request["model"]) +
            "\">\r\n");
  out.write(runtime::crlf(kFrame));
  runtime::writeDepartmentOptions(ctx);
  out.write(runtime::crlf(kLists));
  out.write("<script language=\"javascript\">\r\n<!--\r\n" + runtime::userPickerData(ctx) +
            runtime::crlf(runtime::kUserPickerRoutines) + runtime::crlf(kSubmit) + "//-->\r\n</script>\r\n");
}

}  // namespace lumora::messaging::mailboxes
