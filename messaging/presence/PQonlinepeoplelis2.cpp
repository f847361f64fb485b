// The online panel's hidden refresh page: reloads itself every refresh
// time, reloads the panel when the number of departments or contact groups
// changed, and otherwise sends only the bars whose people changed since it
// last sent them (kept in the session).
#include "messaging/presence/pages.h"

#include "messaging/presence/bars.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::presence {

void PQonlinepeoplelis2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  auto& out = ctx.response;
  // The refresh stands before any check, so a pass that ends early keeps the cycle.
  out.write("<html><head><title></title>\r\n"
            "<script>\r\nfunction killErrors() {\r\nreturn true;\r\n}\r\nwindow.onerror = killErrors;\r\n</script>\r\n"
            "<META HTTP-EQUIV=\"refresh\" CONTENT=\"" +
            std::to_string(ctx.myconfig.RefreshTime.toInt32()) + ";url=OnlinePeopleListRefresh.asp\">\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<link rel=\"stylesheet\" href=\"main1.css\" type=\"text/css\">\r\n</head>\r\n");

  const std::string account = ctx.session["UserName"].toText();
  const Panel panel = buildPanel(ctx, account, groupingOf(ctx, account));
  const std::string count = std::to_string(panel.count);
  const std::string old = ctx.session["GroupContOld"].toText();
  if (old.empty()) {
    ctx.session.set("GroupContOld", count);
  } else if (old != count) {
    ctx.session.set("GroupContOld", count);
    out.write("<SCRIPT LANGUAGE=javascript>parent.list.location.reload();</script>");
    return;
  }
  for (std::size_t i = 0; i < panel.bars.size(); ++i) {
    const std::string html = peopleTable(panel.bars[i]);
    const std::string key = "OldGroup" + std::to_string(i + 1);
    if (ctx.session[key].toText() == html) continue;
    ctx.session.set(key, html);
    const std::string layer = "parent.list.iconlayer" + std::to_string(i) + "Div";
    out.write("<SCRIPT LANGUAGE=javascript> if(" + layer + "!=null){" + layer + ".innerHTML=\"" + js::str(html) +
              "\";}</script>");
  }
}

}  // namespace lumora::messaging::presence
