// One article laid out for printing: title, content, who recorded it with
// the department, the date and the attachments, with print and close
// links. It needs no login, like the public reader that shows the same
// articles; the content goes through the sanitizer and every stored text
// is encoded.
#include <string>

#include "information/articles/pages.h"
#include "information/values.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/output/sanitizer.h"
#include "runtime/text/html.h"

namespace lumora::information::articles {
namespace {

constexpr std::string_view kTop = R"HTML(<html>
<head>
<title>资讯信息</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript">
function openWin(url) {
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
</script>
</head>
<body marginwidth="0" topmargin="1" leftmargin="1" rightmargin="1">
<table width="100%" height="100%" align="center" border="1" bordercolor="#a9a9a9" cellspacing="0" cellpadding="0" style="font-family: 宋体; font-size: 9pt; color: #000099" class="ISSUETBL">
<tr><td bgcolor="#336699"><font color="#FFFFFF">&nbsp;资讯资料查看</font></td></tr>
)HTML";

constexpr std::string_view kRule = "<tr><td><hr noshade width=\"100%\" align=\"center\" size=\"1\"></td></tr>\n";

}  // namespace

void PrintPage::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.setBuffer(true);
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  if (functions_) runtime::PQhtfunctionI_init(ctx);
  out.write(kTop);

  // The article of ArticleID, whose attachments the page lists; ClassID is
  // accepted and not needed.
  const long long id = requireWhole(ctx.request["ArticleID"]);
  Value title, content, account, updated;
  {
    const db::Recordset a =
        ctx.db().query("SELECT title, content, UserName, UpdateTime FROM OA_Infor_Article WHERE ArticleID = ?", {id});
    if (!a.eof()) {
      title = a["title"];
      content = a["content"];
      account = a["UserName"];
      updated = a["UpdateTime"];
    }
  }
  std::string o = "<tr><td height=\"20\" bgcolor=\"#BFBFBF\">&nbsp;请求主题：" + html::text(title) + "</td></tr>\n"
                  "<tr><td bgcolor=\"#F5F5F5\" valign=\"top\" height=\"100%\">\n"
                  "<table width=\"100%\" height=\"100%\" border=\"0\" cellspacing=\"1\">\n";
  o += kRule;
  o += "<tr><td><table width=\"95%\" align=\"center\" border=\"0\"><tr><td>资讯内容：</td></tr>\n<tr><td>" +
       html::richText(ctx.request, content.toText()) + "</td></tr></table></td></tr>\n";
  o += kRule;
  o += "<tr><td><font size=\"2\" color=\"#000000\">整理人：" + html::text(runtime::showusername(ctx, account)) + "【" +
       html::text(account) + "】&nbsp;&nbsp;" + html::text(runtime::showuserdepartmentname(ctx, account)) +
       "<br><br>最后更新时间：" + html::text(updated) + "</font></td></tr>\n";
  o += "<tr><td height=\"7\"></td></tr>\n";
  out.write(o);
  o.clear();
  long long n = 0;
  for (const auto& f : ctx.db().query(
           "SELECT FileName, FileTitle FROM OA_Infor_Attachments WHERE InforID = ? ORDER BY SerialNumber", {id}))
    o += "<tr><td align=\"left\">附件" + std::to_string(++n) + "：<a style=\"cursor:pointer\" onclick=\"" +
         html::attr("openWin('../file/" + js::str(f["FileName"]) + "')") + "\">" + html::text(f["FileTitle"]) +
         "</a></td></tr>\n";
  o += "<tr><td height=\"100%\" align=\"center\" valign=\"bottom\">【<a href=\"#\" name=\"Print\" style=\"cursor:pointer\" "
       "onclick=\"window.print(); return false;\">打印</a>】&nbsp;&nbsp;【<a href=\"#\" name=\"close\" "
       "onclick=\"window.close(); return false;\"><font size=\"2\">关闭</font></a>】</td></tr>\n"
       "</table>\n</td></tr>\n</table>\n</body>\n</html>\n";
  out.write(o);
}

}  // namespace lumora::information::articles
