// The wait page of the plan tree: shows its text while the tree is built.
// It carries no start-up; the tree page tests the session.
#include "workplan/plans/pages.h"

namespace lumora::workplan::plans {

void PQWorcatloglistwa::I_init(runtime::PageContext& ctx) {
  ctx.response.write(R"HTML(<html>
<head>
<title>Loading ...</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<meta http-equiv="refresh" content="0;url=CatlogList.asp">
<style>
FONT { font-size: 9pt }
</style>
</head>
<body style="font-family:宋体;font-size:9pt">
<table id="tishi" width="100%" height="100%" bgcolor="#f2f8ff">
<tr><td class="main1" bgcolor="#F5F5F5" align="center" valign="middle"><font color="blue">系统正在组织计划列表结构<br><br>请稍后....</font></td></tr>
</table>
</body>
</html>
)HTML");
}

}  // namespace lumora::workplan::plans
