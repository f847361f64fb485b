// The manuscript of one document as its author saved it: number, subject,
// priority, body, attachments and date; the print and close bar only when
// the page stands alone.
#include "documents/drafting/pages.h"

#include "documents/drafting/document_access.h"
#include "runtime/output/record_attachments.h"
#include "runtime/text/html.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>公文信息查看</title>
<script id="clientEventHandlersVBS" language="javascript">
function P1_onclick() { window.print(); }
function window_onbeforeprint() { document.getElementById("P1").style.display = "none"; document.getElementById("B1").style.display = "none"; }
function window_onafterprint() { document.getElementById("P1").style.display = ""; document.getElementById("B1").style.display = ""; }
window.onbeforeprint = window_onbeforeprint;
window.onafterprint = window_onafterprint;
</script>
<script language="javascript">
function tavikcopy()
{
}
</script>
<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
</script>
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)HTML";

std::string priorityLine(const std::string& degree) {
  const char* icon = degree == "A" ? "important.GIF" : degree == "B" ? "limportant.GIF" : degree == "C" ? "normal.GIF" : nullptr;
  if (icon == nullptr) return {};
  const char* alt = degree == "A" ? "首要" : degree == "B" ? "重要" : "普通";
  return std::string("<p align=\"left\">优先级：<img src=\"images/") + icon + "\" alt=\"" + alt + "\"></p>";
}

}  // namespace

void PQodmanagedis::I_init(runtime::PageContext& ctx) {
  ctx.response.setExpires(-1);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["ODNumber"];
  // A document the user neither wrote nor handles reads as not there.
  db::Recordset rs;
  if (maySeeDocument(ctx.db(), number, ctx.session.get("UserName").toText()))
    rs = ctx.db().query("SELECT ODID, ODNumber, ODSubject, ODContent, ImpDegree, ODDate FROM OD_Manage WHERE ODNumber = ?",
                        {number});
  const bool found = !rs.eof();
  const auto column = [&](const char* name) { return found ? rs[name] : Value(""); };
  const std::string body = html::richText(ctx.request, column("ODContent").toText());
  auto& out = ctx.response;
  out.write(kHead);
  out.write("<div align=\"center\">\n<table border=\"1\" width=\"100%\" height=\"80%\" cellspacing=\"0\" cellpadding=\"0\""
            " style=\"font-family:宋体; font-size:9pt; color:#000099\" bordercolorlight=\"#054B92\" class=\"ISSUETBL\">\n");
  out.write("<tr height=\"20\"><td bgcolor=\"#336699\" valign=\"bottom\"><font color=\"#FFFFFF\">&nbsp;公文编号：" +
            html::text(column("ODNumber")) + "</font></td></tr>\n");
  out.write("<tr height=\"20\"><td bgcolor=\"#BFBFBF\" valign=\"bottom\">&nbsp;主题：" + html::text(column("ODSubject")) +
            "</td></tr>\n");
  out.write("<tr><td bgcolor=\"#F5F5F5\" colspan=\"3\" valign=\"top\">\n<table border=\"0\" width=\"100%\" cellspacing=\"1\""
            " cellpadding=\"0\">\n");
  out.write("<tr><td width=\"40%\" colspan=\"2\" valign=\"top\">&nbsp;" + priorityLine(column("ImpDegree").toText()) +
            "</td></tr>\n");
  out.write("<tr><td colspan=\"2\"><hr size=\"1\" noshade></td></tr>\n");
  out.write("<tr><td colspan=\"2\"><table align=\"center\" width=\"95%\"><tr><td bgcolor=\"#F5F5F5\">正文："
            "<!-- <img src=\"images/copy.gif\" onclick=\"tavikcopy()\"> --></td></tr>\n");
  out.write("<tr><td bgcolor=\"#FFFFFF\">" + body +
            "<textarea id=\"docContent\" name=\"docContent\" rows=\"2\" cols=\"20\" style=\"display:none\">" +
            html::text(body) + "</textarea></td></tr></table></td></tr>\n");
  out.write("<tr><td colspan=\"2\"><hr size=\"1\" noshade></td></tr>\n");
  out.write("<tr><td width=\"30%\" colspan=\"2\" height=\"8\" align=\"left\" bgcolor=\"#F5F5F5\">");
  if (!found) {
    out.write("</td></tr>\n</table>\n</td></tr>\n</table>\n</div>\n</body>\n</html>\n");
    runtime::endPage();
  }
  int n = 0;
  for (const auto& file : runtime::recordFiles(ctx.db(), runtime::kDocumentFiles, rs["ODID"]))
    out.write("附件" + std::to_string(++n) + "：<a style=\"cursor:hand;\" onclick=\"" +
              html::attr("openWin('" + js::str("file/" + file["FileName"].toText()) + "')") + "\">" +
              html::text(file["FileTitle"]) + "</a> ");
  out.write("</td><td width=\"70%\" height=\"8\" align=\"right\" bgcolor=\"#F5F5F5\"><font size=\"2\">&nbsp;&nbsp; 时间：" +
            html::text(rs["ODDate"]) + "</font></td></tr>\n");
  out.write("<tr><td height=\"7\"></td></tr>\n</table>\n</td></tr>\n</table>\n</div>\n");
  if (ctx.request["none"].isBlank())
    out.write("<table align=\"center\" width=\"90%\"><tr><td><p align=\"center\"><input type=\"button\" name=\"P1\" id=\"P1\""
              " value=\"打 印\" class=\"buttons02\" onclick=\"P1_onclick()\"> <input type=\"button\" name=\"B1\" id=\"B1\""
              " value=\"关 闭\" class=\"buttons02\" onclick=\"window.close()\"></p></td></tr></table>\n");
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::documents
