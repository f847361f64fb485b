// The logout: a confirmation box in the work area; its confirming post
// removes the presence row, signs the session out and sends the whole
// window to the login page.
#include "core/login/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"

namespace lumora::core::login {
namespace {

constexpr std::string_view kLeaveScript = R"(<script language="javascript">
top.window.location.href = "login.asp";
</script>
)";

constexpr std::string_view kConfirmHead = R"(<html>
<head>
<title>退出</title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
</head>
<body topmargin="2" leftmargin="0" rightmargin="0" bottommargin="0" style="margin:2px 0 0 0">
<form name="form1" id="form1" method="post" action="logout.asp">
<center>
<TABLE cellSpacing=0 cellPadding=0 width=230 border=1 borderColor=#336699>
<TR>
<TD align=middle>
)";

constexpr std::string_view kConfirmBody = R"(<TABLE cellSpacing=1 cellPadding=4 width=306 bgColor=#336699>
<TBODY>
<TR vAlign=top bgColor=#f5f5f5>
<TD class=main1 width="292" height="80">
<p align="center"><br>您确定要退出吗?</p>
</TD></TR>
<TR bgColor=#f5f5f5>
<TD class=main1 width="292" height="27">
<p align="center"><input type="submit" name="BSure" value="确定" class="buttons02">&nbsp;&nbsp;<input type="button" name="Submit2" value="返回" class="buttons02" onclick="window.history.go(-1);"></p>
</TD></TR>
</TBODY></TABLE>
)";

}  // namespace

void PQlogout::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);  // ends the page when no one is signed in
  runtime::PQuploadclassI_init(ctx);

  // Only the page's own post confirms; a link carrying BSure does not.
  const Value sure = ctx.request.form()["BSure"];
  if (sure.isText() && sure.text() == "确定") {
    ctx.db().execute("DELETE FROM ZQ_PersonOnLine WHERE UserName = ?",
                     {ctx.session.get("UserName")});
    ctx.session.set("UserName", "");
    ctx.session.set("DepartMentID", "");
    ctx.session.set("TureName", "");
    ctx.session.set("OADuty", "");
    ctx.session.set("islongin", "false");
    ctx.conn.reset();
    ctx.response.write(kLeaveScript);
  }
  ctx.response.write(kConfirmHead);
  runtime::writeConfirmTitleBar(ctx);
  ctx.response.write(kConfirmBody);
  runtime::writeConfirmBoxEnd(ctx);
}

}  // namespace lumora::core::login
