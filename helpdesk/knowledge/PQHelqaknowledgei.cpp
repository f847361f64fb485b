// One knowledge-base entry in a small window of its own, open to anyone:
// subject, the solution (stored rich text, shown through the sanitizer),
// who compiled it with his department, the day of the last update and the
// entry's files, with print and close.
#include "helpdesk/knowledge/pages.h"

#include <string>

#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/output/sanitizer.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::helpdesk::knowledge {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
</script>
<title>知识库信息</title>
<link rel="stylesheet" href="style.css" type="text/css">
<script language="javascript" src="type.js"></script>
</head>
<body marginwidth="0" marginheight="1" topmargin="1" leftmargin="1" rightmargin="1">
<div align="center">
<table class="ISSUETBL" width="100%" height="100%" border="1" bordercolor="#a9a9a9" cellspacing="0" cellpadding="0" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td bgcolor="#336699" height="20"><font color="#ffffff">知识库资料查看</font></td></tr>
)HTML";

// A key that is no whole number names no entry's files: the standard error
// report, as a statement with a bad key would give.
long long entryKey(const Value& text) {
  const std::optional<long long> key = whole::read(text, whole::kKey);
  if (!key) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  return *key;
}

}  // namespace

void PQHelqaknowledgei::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  std::string subject, solution, account, day;
  const db::Recordset entry = ctx.db().query(
      "SELECT QANumber, ODSubject, ODContent, UserName, ODDate FROM QA_Knowledge WHERE QANumber = ?",
      {ctx.request["QANumber"]});
  if (!entry.eof()) {
    subject = entry["ODSubject"].toText();
    // A request's solution comes from a handler's text: shown sanitized.
    solution = html::richText(ctx.request, entry["ODContent"].toText());
    account = entry["UserName"].toText();
    day = entry["ODDate"].toText();
  }
  out.write(kHead);
  out.write("<tr><td height=\"20\" bgcolor=\"#BFBFBF\">&nbsp;请求主题：" + html::text(subject) + "</td></tr>\n");
  out.write("<tr><td height=\"100%\" bgcolor=\"#F5F5F5\" valign=\"top\">\n"
            "<table width=\"100%\" height=\"100%\" cellspacing=\"1\">\n"
            "<tr><td><hr noshade width=\"100%\" size=\"1\"></td></tr>\n"
            "<tr><td><table align=\"center\" width=\"95%\"><tr><td>解决方案：</td></tr><tr><td>" +
            solution + "</td></tr></table></td></tr>\n<tr><td><hr noshade width=\"100%\" size=\"1\"></td></tr>\n");
  const Value who(account);
  out.write("<tr><td align=\"left\"><font color=\"#000000\" size=\"2\">整理人：" +
            html::text(runtime::showusername(ctx, who)) + "【" + html::text(account) + "】&nbsp;&nbsp;" +
            html::text(runtime::showuserdepartmentname(ctx, who)) + "<br><br>最后更新时间：" + html::text(day) +
            "</font></td></tr>\n");
  out.write("<tr><td height=\"7\"></td></tr>\n");
  long long n = 0;
  for (const db::Row& f : ctx.db().query(
           "SELECT FileName, FileTitle FROM QA_DocAttachments WHERE DOCID = ? ORDER BY SerialNumber",
           {entryKey(ctx.request["QAID"])}))
    out.write("<tr><td align=\"left\">附件" + std::to_string(++n) + "：<a style=\"cursor:pointer\" onclick=\"" +
              html::attr("openWin('../file/" + js::str(f["FileName"]) + "')") + "\">" + html::text(f["FileTitle"]) +
              "</a></td></tr>\n");
  out.write("<tr><td height=\"100%\" align=\"center\" valign=\"bottom\">【<a href=\"#\""
            " onclick=\"window.print();return false\">打印</a>】&nbsp;&nbsp;【<a href=\"#\""
            " onclick=\"window.close();return false\">关闭</a>】</td></tr>\n");
  out.write("</table>\n</td></tr>\n</table>\n</div>\n</body>\n</html>\n");
}

}  // namespace lumora::helpdesk::knowledge
