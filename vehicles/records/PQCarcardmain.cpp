// The vehicle dictionaries: two tabs over the shared dictionary editor, one
// for the vehicle types and one for the vehicle states. A fixed shell: each
// frame checks the session and the right itself.
#include "runtime/output/tab_frame.h"
#include "vehicles/car_scripts.h"
#include "vehicles/records/pages.h"

namespace lumora::vehicles::records {
namespace {

// A shown row group keeps the table's own layout (display ""), so each
// frame keeps the full width.
constexpr std::string_view kBody = R"HTML(</head>
<body bgcolor="#336699" topmargin="2" leftmargin="2" marginwidth="2" marginheight="2">
<table id="secTable" width="100%" height="23" border="0" cellspacing="0" cellpadding="0" align="center">
<tr align="center" height="20">
<td class="sec2" width="10%" onclick="secBoard(0)"><div align="center">车辆类型</div></td>
<td class="sec1" width="10%" onclick="secBoard(1)"><div align="center">车辆状态</div></td>
</tr>
</table>
<table id="mainTable" class="main_tab" width="100%" height="94%" cellspacing="0" cellpadding="2" border="0" align="center">
<tbody>
<tr><td align="center"><iframe frameborder="0" framespacing="0" border="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto" src="../OA_Dictionary.asp?CurrentType=1"></iframe></td></tr>
</tbody>
<tbody style="display: none">
<tr><td align="center"><iframe frameborder="0" framespacing="0" border="0" width="100%" height="100%" marginheight="2" marginwidth="0" scrolling="auto" src="../OA_Dictionary.asp?CurrentType=2"></iframe></td></tr>
</tbody>
</table>
</body>
</html>
)HTML";

}  // namespace

void PQCarcardmain::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.write(kCarHead);
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
  out.write(runtime::kTabFrameStyle);
  out.write(runtime::tabScript({.shown = ""}));
  out.write(kBody);
}

}  // namespace lumora::vehicles::records
