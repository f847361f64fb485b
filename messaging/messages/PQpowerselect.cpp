// The multi-user picker: the department tree as a filter, every user who
// may be picked (system and non-system accounts) on the left, the picked
// ones on the right in the order of picking. Save hands back the accounts
// and the names through the picker helper, "$#@&!" between the two lists.
#include "messaging/messages/pages.h"

#include "runtime/boxes.h"
#include "runtime/crlf.h"
#include "runtime/html.h"
#include "runtime/startup.h"
#include "runtime/user_picker.h"

namespace lumora::messaging::messages {
namespace {

constexpr std::string_view kBodyStart = R"~(<body topmargin="10" leftmargin="10" bgcolor="#6699cc">
<table width="100%" border="0"><tr><td align="center">
<table width="350" align="center" bgcolor="#f3f3f3" border="1" bordercolor="#000000" bordercolordark="#ffffff" cellpadding="0" cellspacing="0">
<tr><td height="20" colspan="3" bgcolor="#336699" align="center"><font color="#ffffff">选择用户</font></td></tr>
<tr><td colspan="3" nowrap>用户部门<select name="DepartMentID" id="DepartMentID" onchange="ChangeDepart()"><option value="ALL">----所有部门----</option>)~";

constexpr std::string_view kBodyEnd = R"~(</select></td></tr>
<tr><td height="30" align="center"><b>待选择用户</b></td><td></td><td align="center"><b>已选择用户</b></td></tr>
<tr><td align="center"><select name="SourceUser" id="SourceUser" size="12" style="width: 200px" ondblclick="doSeleOne()"></select></td>
<td valign="middle" align="center">
<input type="button" id="bSAll" name="bSAll" value=" >> " title="选择所有用户" class="buttonsShort" onclick="doSeleAll()"><br>
<input type="button" id="bSone" name="bSone" value=" > " title="选择当前用户" class="buttonsShort" onclick="doSeleOne()"><br>
<input type="button" id="bDSone" name="bDSone" value=" < " title="取消当前选定用户" class="buttonsShort" onclick="doDeSeleOne()"><br>
<input type="button" id="bDSAll" name="bDSAll" value=" << " title="取消所有已选定用户" class="buttonsShort" onclick="doDeSeleAll()">
</td>
<td align="center"><select name="TargetUser" id="TargetUser" size="12" style="width: 200px" ondblclick="doDeSeleOne()"></select></td></tr>
<tr><td height="40" colspan="3" align="left"><font color="red">提示：</font>双击当前项可以添加/删除该项。</td></tr>
<tr><td colspan="3" align="center"><input type="button" id="btnSave" name="btnSave" value="保存" class="buttons02" onclick="SaveAndExit()">
<input type="button" id="btnCancle" name="btnCancle" value="取消" class="buttons02" onclick="pickerClose()"></td></tr>
</table>
</td></tr></table>
</body>
</html>
)~";

constexpr std::string_view kSave = R"~(function SaveAndExit() {
  var chosen = chosenUsers();
  if (!chosen) return;
  window.returnValue = chosen[0] + "$#@&!" + chosen[1];
  pickerClose(window.returnValue);
}
)~";

}  // namespace

void PQpowerselect::I_init(runtime::PageContext& ctx) {
  // The session check answers a visitor without a login before any of the page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write("<html><head><title>选择用户</title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.setExpires(0);
  out.write("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\r\n" +
            runtime::pickerScriptTag() + "\r\n</head>\r\n");
  out.write(runtime::crlf(kBodyStart));
  runtime::writeDepartmentOptions(ctx);
  out.write(runtime::crlf(kBodyEnd));

  const db::Recordset users = ctx.db().query(
      "SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE AccountState IN (?, ?)", {"1", "2"});
  std::string script = "<script language=\"javascript\">\r\n";
  script += "var TotalCount = " + std::to_string(users.recordCount()) + ";\r\n";
  script += "var UserArray = [[], [\"\"], [\"\"]];\r\n";
  long long k = 0;
  for (const auto& u : users) {
    ++k;
    const std::string item = js::str(u["UserName"].toText() + "#" + u["DepartMentID"].toText());
    const std::string name = js::str(u["TureName"]);
    script += "UserArray[1][" + std::to_string(k) + "] = \"" + item + "\"; UserArray[2][" + std::to_string(k) +
              "] = \"" + name + "\"; addOption(document.getElementById(\"SourceUser\"), \"" + item + "\", \"" +
              name + "\");\r\n";
  }
  script += runtime::crlf(runtime::kUserPickerRoutines);
  script += runtime::crlf(kSave);
  script += "</script>\r\n";
  out.write(script);
}

}  // namespace lumora::messaging::messages
