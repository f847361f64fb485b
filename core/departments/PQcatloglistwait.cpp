// The way into the folder administration: a notice that loads it at once.
#include "core/departments/pages.h"

namespace lumora::core::departments {

void PQcatloglistwait::I_init(runtime::PageContext& ctx) {
  ctx.response.write(R"~(<html>
<head>
<meta http-equiv="refresh" content="0;url=CatlogList.asp">
<title>Loading ...</title>
<style>
FONT { font-size: 9pt }
</style>
</head>
<body style="font-family:宋体;font-size:9pt">
<table id="tishi" name="tishi" width="100%" height="100%" bgcolor="#f2f8ff" border="0">
<tr valign="top" bgcolor="#F5F5F5"><td class="main1" width="100%" height="100%" align="center" valign="middle"><p align="center"><font color="blue">系统正在组织文档目录结构<br><br>请稍后....</font></p></td></tr>
</table>
</body>
</html>
)~");
}

}  // namespace lumora::core::departments
