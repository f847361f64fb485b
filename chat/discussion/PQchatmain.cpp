// The discussion room's page: makes the store on first use, places the
// session twelve messages before the newest and writes the four frames.
// Signed-in staff only; others are sent to the entry page.
#include "chat/discussion/pages.h"

#include <cstdio>

#include "chat/discussion/store.h"
#include "runtime/frame/startup.h"

namespace lumora::chat::discussion {
namespace {

std::string entryTime(const Date& d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return buf;
}

}  // namespace

void PQchatmain::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.setBuffer(true);
  out.setExpires(0);
  // The connection decides where the shared values live.
  runtime::PQSysdbconn2I_init(ctx);
  ctx.session.set("chat_lst", Value(entryTime(ctx.now())));
  const Store store = openStore(runtime::sharedValues(ctx));
  ctx.session.set("chat_hh", Value(store.counter - 12));
  if (ctx.session["UserName"].toText().empty()) {
    out.write("<script language=javascript>\r\nif (parent) parent.location.href = \"default.htm\"; else "
              "location.href = \"default.htm\";\r\n</script>\r\n");
    runtime::endPage();
  }
  out.write(R"~(<html>
<head>
<title>Quellin 讨论区</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
</head>
<frameset rows="0,*,30,0" border="0" framespacing="0" frameborder="NO">
<frame name="t" src="about:blank" scrolling="no" noresize>
<frame name="f1" src="about:blank" marginheight="3" marginwidth="5">
<frame name="f2" src="ChatInput.asp" scrolling="no" noresize>
<frame name="b" src="about:blank" scrolling="no" noresize>
</frameset>
<noframes><body bgcolor="#FFFFFF"></body></noframes>
</html>
)~");
}

}  // namespace lumora::chat::discussion
