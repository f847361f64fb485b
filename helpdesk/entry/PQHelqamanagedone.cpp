// The box after a request is saved: its button opens the request's flow.
// It carries no start-up and reads only the number it hands on.
#include "helpdesk/entry/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::entry {

// Builds the link to the flow page from the posted number, then writes the page in order: the
// opening markup with an outer table cell, the title bar, the inner table with the message and
// button, and the box end. The outer table, the center and the body stay open in the markup
// written here, so writeConfirmBoxEnd has to come last.
void PQHelqamanagedone::I_init(runtime::PageContext& ctx) {
  const std::string target = "QA_ManageSequenceDis.asp?QANumber=" + url::param(ctx.request["QANumber"]);
  auto& out = ctx.response;
  out.write(R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>系统提示</title>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
</head>
<body topmargin="2" leftmargin="0" rightmargin="0" bottommargin="0" style="margin:2px 0 0 0">
<p></p><br><br>
<center>
<TABLE cellSpacing=0 cellPadding=0 width=230>
<TR>
<TD align=middle>
)HTML");
  runtime::writeConfirmTitleBar(ctx);
  out.write(R"HTML(<div align="center">
<TABLE cellSpacing=1 cellPadding=4 width=306 bgColor=#336699 height="100">
<TBODY>
<TR vAlign=top bgColor=#F5F5F5>
<TD class=main1 width="292" height="53"><p align="center"><br>请求撰写成功</p></TD></TR>
<TR bgColor=#F5F5F5>
<TD class=main1 width="292" height="27">
)HTML");
  // The number passes through three escapes, innermost first: url::param for the query, js::str
  // for the quoted script string, html::attr for the onclick attribute.
  out.write("<p align=\"center\"><input type=\"submit\" name=\"Submit2\" id=\"Submit1\" value=\"定制请求流程\""
            " class=\"buttons02\" onclick=\"" +
            html::attr("window.location.href='" + js::str(target) + "'") + "\"></p>\n");
  out.write("</TD></TR>\n</TBODY></TABLE>\n</div>\n");
  runtime::writeConfirmBoxEnd(ctx);
}

}  // namespace lumora::helpdesk::entry
