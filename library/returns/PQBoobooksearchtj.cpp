// The borrower dialog of the employee borrowing query: the active staff
// filtered by department in the browser, moved between two lists, and the
// state; 查询 hands back the chosen accounts and names, each in single
// quotes, and the state, joined by "$#@&!". No form is posted.
#include "library/returns/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/user_picker.h"

namespace lumora::library::returns {
namespace {

// Ends inside the department select, just after its ALL option, so the department options must be
// written straight after it; it also begins inside the head that I_init has opened.
constexpr std::string_view kTop = R"HTML(<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
</head>
<body topmargin="10" leftmargin="10" marginwidth="10" marginheight="10" bgcolor="#6699cc">
<table width="80%" align="center" bgcolor="#F0F0F0" border="0" cellspacing="0" cellpadding="2">
<tr height="22" bgcolor="#336699"><td colspan="3"><font color="#FFFFFF">一、选择用户</font></td></tr>
<tr><td colspan="3" nowrap>用户部门<select name="DepartMentID" id="DepartMentID" onchange="ChangeDepart()"><option value="ALL">----所有部门----</option>)HTML";

// Closes the select that kTop leaves open. Both user lists start empty, and their ids, like that
// of Stag, are the ones SaveAndExit and the picker routines look up. The state values are compared
// as text by the borrowing query: "4" and "5" pick one state, and the empty value sets no state
// condition.
constexpr std::string_view kBottom = R"HTML(</select></td></tr>
<tr height="30"><td align="center"><b>待选择用户</b></td><td></td><td align="center"><b>已选择用户</b></td></tr>
<tr align="center"><td><select name="SourceUser" id="SourceUser" size="12" style="width: 190px; height: 200px" ondblclick="doSeleOne()"></select></td>
<td valign="middle">
<input type="button" id="bSAll" name="bSAll" value=" >> " title="选择所有用户" class="buttonsShort" onclick="doSeleAll()"><br>
<input type="button" id="bSone" name="bSone" value=" > " title="选择当前用户" class="buttonsShort" onclick="doSeleOne()"><br>
<input type="button" id="bDSone" name="bDSone" value=" < " title="取消当前选定用户" class="buttonsShort" onclick="doDeSeleOne()"><br>
<input type="button" id="bDSAll" name="bDSAll" value=" << " title="取消所有已选定用户" class="buttonsShort" onclick="doDeSeleAll()">
</td>
<td><select name="TargetUser" id="TargetUser" size="12" style="width: 190px; height: 200px" ondblclick="doDeSeleOne()"></select></td></tr>
<tr height="22" bgcolor="#336699"><td colspan="3"><font color="#FFFFFF">二、状态</font></td></tr>
<tr><td colspan="3"><select name="Stag" id="Stag" size="1">
<option value="">全部</option>
<option value="4">未归还</option>
<option value="5">已归还</option>
</select></td></tr>
<tr><td colspan="3" align="center"><input type="button" id="btnSave" name="btnSave" value="查询" class="buttons02" onclick="SaveAndExit()">&nbsp;<input type="button" id="btnCancle" name="btnCancle" value="取消" class="buttons02" onclick="pickerClose()"></td></tr>
</table>
</body>
</html>
)HTML";

// With u01 and u02 moved to the right and 未归还 chosen, the value is 'u01','u02' then $#@&! then the
// two quoted names, then $#@&! and 4. The query page splits it at that mark and reads part 0 as
// the accounts and part 2 as the state, so the order of the three parts must stay. An empty
// right-hand list stops here with a message, so the dialog never hands back an empty account list,
// which the query would take as every employee.
constexpr std::string_view kSaveAndExit = R"JS(function SaveAndExit() {
  var target = document.getElementById("TargetUser");
  if (target.options.length == 0) { alert("请选择用户！"); return; }
  var accounts = [], names = [];
  for (var i = 0; i < target.options.length; i++) {
    accounts.push("'" + accountOf(target.options[i].value) + "'");
    names.push("'" + target.options[i].text + "'");
  }
  window.returnValue = accounts.join(",") + "$#@&!" + names.join(",") + "$#@&!" + document.getElementById("Stag").value;
  pickerClose(window.returnValue);
}
)JS";

}  // namespace

// The page goes out in one fixed sequence: head, kTop, department options, kBottom, script. The
// constants are fragments that only form a whole document in this order.
void PQBoobooksearchtj::I_init(runtime::PageContext& ctx) {
  // The session check answers a visitor without a login before any of the page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  // The staff and departments are read anew for each request, so the page is marked as expired at
  // once rather than kept by the browser.
  out.setExpires(0);
  out.write("<html>\n<head>\n<title>选择用户</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=utf-8\">\n" + runtime::pickerScriptTag(1));
  out.write(kTop);
  // These options land in the select that kTop opened and kBottom closes.
  runtime::writeDepartmentOptions(ctx);
  out.write(kBottom);
  // The script follows the markup, so the selects it works on already exist when it runs. The
  // staff data, the shared routines and SaveAndExit share one script block.
  out.write("<script language=\"javascript\">\n" + runtime::userPickerData(ctx) + std::string(runtime::kUserPickerRoutines) +
            std::string(kSaveAndExit) + "</script>\n");
}

}  // namespace lumora::library::returns
