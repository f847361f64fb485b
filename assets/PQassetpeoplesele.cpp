// The asset owner picker: the departments and users of the asset scope,
// a department filter that works in the browser, and the no-user entry;
// the choice goes back to the opener as account "#" name.
#include "assets/pages.h"

#include "runtime/access/asset_scope.h"
#include "runtime/access/rights.h"
#include "runtime/access/scope.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/user_picker.h"

namespace lumora::assets {
namespace {

// Ends inside the open department select, so that I_init can write the options straight after it.
// The "~" in the raw string's delimiter is needed because the markup holds a bracket followed by a
// quote, as in ChangeDepart()", which would end a plain raw string.
constexpr std::string_view kBody = R"~(<body style="margin:10px" leftmargin="10" topmargin="10" bgcolor="#6699cc">
<table width="100%" border="0" cellpadding="0" cellspacing="0"><tr><td align="center">
<table bgcolor="#f3f3f3" border="1" bordercolor="#000000" bordercolordark="#ffffff" cellpadding="0" cellspacing="0">
<tr><td height="20" colspan="3" bgcolor="#336699" align="center"><font color="#ffffff">选择用户</font></td></tr>
<tr><td colspan="3" nowrap>用户部门<select name="DepartMentID" id="DepartMentID" onchange="ChangeDepart()"><option value="ALL">----所有部门----</option>)~";

// Closes the department select and leaves SourceUser empty; the script written after this text
// fills it.
constexpr std::string_view kBodyEnd = R"~(</select></td></tr>
<tr><td colspan="3" align="center"><select name="SourceUser" id="SourceUser" size="8" style="width: 200px" ondblclick="SaveAndExit()"></select></td></tr>
<tr><td colspan="3" height="40" align="left"><font color="red">提示：</font>双击可以设定选中用户。</td></tr>
<tr><td colspan="3">&nbsp;</td></tr>
<tr><td colspan="3" align="center"><input type="button" id="btnSave" name="btnSave" value="确定" class="buttons02" onclick="SaveAndExit()">&nbsp;<input type="button" id="btnCancle" name="btnCancle" value="取消" class="buttons02" onclick="pickerClose()"></td></tr>
</table>
</td></tr></table>
</body>
</html>
)~";

}  // namespace

// Writes the page in one pass: head, body up to the open select, department options, rest of the
// body, script. The script comes last so that both selects exist when it runs.
void PQassetpeoplesele::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  out.setExpires(0);
  out.write("<html>\n<head>\n<title>选择用户</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n" +
            runtime::pickerScriptTag() + "\n</head>\n");
  out.write(kBody);
  // One flag decides both the department options and the user data, which keeps the filter and the
  // users it works on in step.
  const bool all = runtime::haspower(ctx, "CHKASS01");
  std::vector<long long> departments;
  if (all) {
    runtime::writeDepartmentOptions(ctx);
  } else {
    // These departments bound the user data further down. The options are written from the user's
    // own department; without one, the select keeps just its "ALL" entry.
    departments = runtime::assetDepartments(ctx);
    if (const std::optional<long long> own = runtime::ownDepartment(ctx))
      runtime::writeDepartmentOptions(ctx, *own);
  }
  out.write(kBodyEnd);
  // The routines lead the block because the AddEntry call and the user data follow in the same
  // script. The entry "0#0" has the account "#" name form of a real choice, so it goes back to the
  // opener the same way.
  out.write("<script language=\"javascript\">\n" + std::string(runtime::kOneUserPickerRoutines) +
            "AddEntry(\"0#0\", \"不选择用户\");\n" +
            (all ? runtime::userPickerData(ctx) : runtime::userPickerData(ctx, departments)) + "</script>\n");
}

}  // namespace lumora::assets
