// The video call's wait page: a notice while the browser moves on to the
// call page. It needs no login and opens no connection.
#include "messaging/presence/pages.h"

#include "runtime/text/crlf.h"

namespace lumora::messaging::presence {

void PQnetmeeting::I_init(runtime::PageContext& ctx) {
  ctx.response.write(runtime::crlf(R"~(<meta http-equiv="refresh" content="0;url=WebMeeting.asp">
<title>Loading ...</title>
<body topmargin="5" leftmargin="0" bgcolor="Gainsboro" style="font-family: 宋体; font-size: 9pt">
<table border="0" width="255" height="470" align="center">
<tr><td align="center" valign="middle">
<br><br><br><br><br><br>
<p align="center"><font color="blue">系统正在启动 Netmeeting<br><br>请稍候... </font></p>
</td></tr>
</table>
</body>
)~"));
}

}  // namespace lumora::messaging::presence
