// The postcode lookup: two tabs, the map of the provinces and the list.
// It holds only the two frames, each of which checks the session itself.
#include "desk/lists/pages.h"

#include "runtime/output/tab_frame.h"

namespace lumora::desk::lists {
namespace {

constexpr std::string_view kBody = R"HTML(</head>
<body bgcolor="#336699" topmargin="2" leftmargin="2" marginwidth="2" marginheight="2">
<table id="secTable" width="100%" height="23" border="0" cellspacing="0" cellpadding="0" align="center">
<tr align="center" height="20">
<td class="sec2" width="10%" onclick="secBoard(0)"><div align="center">地图查看</div></td>
<td class="sec1" width="10%" onclick="secBoard(1)"><div align="center">邮编列表</div></td>
</tr>
</table>
<table id="mainTable" class="main_tab" width="100%" height="94%" cellspacing="0" cellpadding="2" border="0" align="center">
<tbody style="display: block">
<tr><td valign="bottom" align="center"><iframe frameborder="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto" framespacing="0" border="0" src="OA_ZipGraph.asp"></iframe></td></tr>
</tbody>
<tbody style="display: none">
<tr><td valign="top" align="center"><iframe frameborder="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto" framespacing="0" border="0" src="OA_ZipList.asp"></iframe></td></tr>
</tbody>
</table>
</body>
</html>
)HTML";

}  // namespace

void PQoazip::I_init(runtime::PageContext& ctx) {
  ctx.response.write(runtime::kTabFrameHead);
  ctx.response.write(runtime::tabFrameLook());
  ctx.response.write(kBody);
}

}  // namespace lumora::desk::lists
