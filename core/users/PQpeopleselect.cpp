// The one-user picker: every active user (system and non-system accounts)
// with a department filter that works in the browser; the choice goes back
// to the opening page through the picker helper as account "#" name.
#include "core/users/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"
#include "runtime/output/user_picker.h"

namespace lumora::core::users {
namespace {

constexpr std::string_view kBody = R"~(<body bgcolor="#6699cc" topmargin="10" leftmargin="10">
<center>
<table border="1" cellspacing="0" cellpadding="2" bordercolor="#000000" bordercolorlight="#000000" bordercolordark="#FFFFFF" bgcolor="#f3f3f3">
<tr><td height="20" bgcolor="#336699" align="center"><font color="#FFFFFF">选择用户</font></td></tr>
<tr><td align="center">用户部门<select name="DepartMentID" id="DepartMentID" onchange="ChangeDepart()"><option value="ALL" selected>----所有部门----</option>)~";

constexpr std::string_view kBodyEnd = R"~(</select></td></tr>
<tr><td align="center"><select name="SourceUser" id="SourceUser" size="8" style="width: 200px" ondblclick="SaveAndExit()"></select></td></tr>
<tr><td align="left" height="40"><font color="red">提示：</font>双击可以设定选中用户。</td></tr>
<tr><td>&nbsp;</td></tr>
<tr><td align="center"><input type="button" class="buttons02" value="确定" onclick="SaveAndExit()">&nbsp;<input type="button" class="buttons02" value="取消" onclick="pickerClose()"></td></tr>
</table>
</center>
</body>
</HTML>
)~";

}  // namespace

void PQpeopleselect::I_init(runtime::PageContext& ctx) {
  // The session check answers a visitor without a login before any of the page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write("<HTML><HEAD><TITLE>选择用户</TITLE>\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.setExpires(0);
  out.write("<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n" +
            runtime::pickerScriptTag() + "\n</HEAD>\n");
  out.write(kBody);
  const runtime::DepartmentRows departments(ctx);  // one read for every root's options
  for (const auto& root : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = ?"
           " ORDER BY OrderNumber, DepartMentID",
           {0})) {
    out.write("<option value=\"" + root["DepartMentID"].toText() + "\">" + html::text(root["DepartName"]) +
              "</option>");
    runtime::tabshowdepartmentchild(ctx, departments, root["DepartMentID"], 0, Value());
  }
  out.write(kBodyEnd);

  const db::Recordset users = ctx.db().query(
      "SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE AccountState IN (?, ?)"
      " ORDER BY UserName",
      {"1", "2"});
  std::string script = "<script language=\"javascript\">\n";
  script += "var TotalCount = " + std::to_string(users.recordCount()) + ";\n";
  script += "var UserArray = [[], [\"\"], [\"\"]];\n";
  script += runtime::kOneUserPickerRoutines;
  script += "AddEntry(\"0#0\", \"不选择用户\");\n";
  long long i = 0;
  for (const auto& u : users) {
    ++i;
    const std::string item = js::str(u["UserName"].toText() + "#" + u["DepartMentID"].toText());
    const std::string name = js::str(u["TureName"]);
    script += "UserArray[1][" + std::to_string(i) + "] = \"" + item + "\"; UserArray[2][" +
              std::to_string(i) + "] = \"" + name + "\"; AddEntry(\"" + item + "\", \"" + name + "\");\n";
  }
  script += "</script>\n";
  out.write(script);
}

}  // namespace lumora::core::users
