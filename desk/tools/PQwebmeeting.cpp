// The video-call window: one list of the staff by department, each user
// with the address the call control dials ("NONE" for departments and
// users without one), and the call and hang-up buttons. The tree and its
// users come in two queries, whatever the tree's size.
#include "desk/tools/pages.h"

#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"

namespace lumora::desk::tools {
namespace {

// No current browser creates the call control: its methods are called
// only when they are there.
constexpr std::string_view kHead = R"~(<html>
<head>
<title>网络视频会议</title>
<script language="javascript">window.resizeTo(255,470);</script>
<script id=clientEventHandlersJS language=javascript>
<!--
function CallToBtn_onclick() {
	var address = document.getElementById("CallToAddress").value;
	if (address == "NONE") {
		alert("对不起，您所呼叫的用户没有设置 IP地址或机器名");
		return false;
	}
	var control = document.getElementById("NetMeeting");
	if (control && typeof control.CallTo == "function") control.CallTo(address);
	return true;
}
function callControl(name) {
	var control = document.getElementById("NetMeeting");
	if (control && typeof control[name] == "function") control[name]();
}
//-->
</script>
</head>
<link rel="stylesheet" href="table.css" type="text/css">
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="JavaScript" src="type.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<body topmargin=5 leftmargin=0 bgcolor=Gainsboro>
<center>
<TABLE BORDER=0 CELLSPACING=0 CELLPADDING=0 borderColor=black borderColorDark=gray bgcolor=Gainsboro borderColorLight=midnightblue>
<TR><TD>&nbsp;<select name="CallToAddress" id="CallToAddress" class="pt9" scrollleft="0" width="10">)~";

constexpr std::string_view kTail = R"~(</select>
<input type="button" value="呼叫" id="CallToBtn" name="CallToBtn" class="buttons02" onclick="return CallToBtn_onclick()">
<input type="button" value="挂断" id="HangUpBtn" name="HangUpBtn" class="buttons02" onclick="callControl('LeaveConference')">
<!--唤醒本地界面<input type="button" value="Undock" id="UndockBtn" name="UndockBtn" onclick="callControl('UnDock')">-->
</TD></TR>
<TR><TD><OBJECT id="NetMeeting" classid="CLSID:3E9BAF2D-7A79-11d2-9334-0000F875AE17" VIEWASTEXT></OBJECT></TD></TR>
</TABLE>
</center>
</body>
</html>
)~";

}  // namespace

void PQwebmeeting::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQtreeviewjsI_init(ctx, "PQtreeviewjs2I_init");
  auto& out = ctx.response;
  out.write(runtime::crlf(kHead));
  const runtime::UserOptionTree tree = runtime::readUserOptionTree(ctx);
  for (const auto& top : runtime::topDepartments(tree)) {
    out.write("<option value='NONE'>" + html::text(top.name) + "</OPTION> ");
    runtime::listuser(ctx, tree, top.key, 0);
  }
  ctx.conn.reset();
  out.write(runtime::crlf(kTail));
}

}  // namespace lumora::desk::tools
