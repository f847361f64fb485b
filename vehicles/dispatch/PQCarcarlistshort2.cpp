// The picker's window: a frameset around the picker page, so that the
// picker reaches the dispatch desk as top.creator and closes the window
// with parent.close(). The picker page checks the session itself.
#include "vehicles/dispatch/pages.h"

namespace lumora::vehicles::dispatch {

void PQCarcarlistshort2::I_init(runtime::PageContext& ctx) {
  ctx.response.write(R"HTML(<HTML>
<HEAD>
<title>车辆记录</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
</head>
<frameset rows="*,0" frameborder="NO" border="0" framespacing="0">
<frame name="top" scrolling="auto" noresize src="Car_ListShort.asp">
<frame name="" scrolling="no" noresize src="about:blank">
<noframes>
<body>
<p>您的浏览器不支持Frame格式，请下载新版本。</p>
</body>
</noframes>
</frameset>
</HTML>
)HTML");
}

}  // namespace lumora::vehicles::dispatch
