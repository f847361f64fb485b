// Where the chat window is sent when its time ran out or it was removed
// from the room: it closes the window.
#include "chat/rooms/pages.h"

namespace lumora::chat::rooms {

void PQChalogin::I_init(runtime::PageContext& ctx) {
  ctx.response.write(R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>在线会议室</title>
</head>
<body>
<script language="javascript">window.close();</script>
</body>
</html>
)~");
}

}  // namespace lumora::chat::rooms
