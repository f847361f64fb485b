// The room picker's window: the title and the frame of the list; it needs
// no login, the list does.
#include "meetings/rooms/pages.h"

namespace lumora::meetings::rooms {

void PQMeemeetingrooml3::I_init(runtime::PageContext& ctx) {
  ctx.response.write(R"HTML(<html>
<head>
<title>选择会议室</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
</head>
<frameset rows="*,0" frameborder="NO" border="0" framespacing="0">
<frame name="top" scrolling="auto" noresize src="MeetingRoom_ListShort.asp">
<frame scrolling="NO" noresize src="about:blank">
</frameset>
<noframes><body>您的浏览器不支持Frame格式，请下载新版本。</body></noframes>
</html>
)HTML");
}

}  // namespace lumora::meetings::rooms
