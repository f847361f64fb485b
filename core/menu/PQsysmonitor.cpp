// The hidden monitor of the desktop: stamps presence, prunes the chat rows
// and writes the counters and the pending-work strip into the bottom bar
// as small scripts. It reloads itself; each run starts from the database.
#include "core/menu/pages.h"

#include <cassert>

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/flows/pending_work.h"
#include "runtime/people/presence.h"
#include "runtime/frame/startup.h"

namespace lumora::core::menu {
namespace {

constexpr std::string_view kChime = "parent.sound.location.href = \"sound.asp\";";

void script(runtime::PageContext& ctx, std::string_view statements) {
  ctx.response.write("<script language=\"Javascript\">\r\n<!--\r\n");
  ctx.response.write(std::string(statements) + "\r\n//-->\r\n</script>\r\n");
}

// Sets one bottom-bar element's content. The markup is the page's own, its
// values numbers or encoded for the attribute, and single-quoted throughout,
// so it stands in the double-quoted script string as it is.
void setBar(runtime::PageContext& ctx, std::string_view element, const std::string& markup) {
  assert(markup.find_first_of("\"\\\r\n") == std::string::npos && "bar markup must fit a script string");
  script(ctx, "parent.bottom." + std::string(element) + ".innerHTML = \"" + markup + "\";");
}

// Chat rows more than one minute boundary from now, either way; a row
// without a time stays. Looked for on the index first, so that a poll with
// nothing to prune writes nothing.
void pruneChat(runtime::PageContext& ctx, const Date& now) {
  Date minute = now;
  minute.second = 0;
  const std::vector<Value> window = {vb::dateAdd("n", -1, minute), vb::dateAdd("n", 2, minute)};
  const std::string outside = " FROM OA_ChatDetail WHERE LstDatetime < ? OR LstDatetime >= ?";
  if (ctx.db().query("SELECT OAID" + outside + " LIMIT 1", window).eof()) return;
  ctx.db().execute("DELETE" + outside, window);
}

// The installation's banner address, fit for a quoted attribute inside a
// script string.
std::string bannerAddress(runtime::PageContext& ctx) {
  std::string address = html::attr(ctx.env.settings.bannerURL);
  std::erase_if(address, [](char c) { return c == '\\' || c == '\r' || c == '\n'; });
  return address;
}

}  // namespace

void PQsysmonitor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  auto& out = ctx.response;
  const std::string account = ctx.session.get("UserName").toText();
  const Date now = ctx.now();
  const bool sound = ctx.myconfig.Sound.toText() == "1";
  const std::string sysConfig = ctx.myconfig.SysConfig.toText();
  const bool popUp = !sysConfig.empty() && sysConfig[0] == '1';

  out.write("<meta http-equiv=\"REFRESH\" content=\"" + html::attr(ctx.myconfig.RefreshTime.toText()) + "\">\r\n");
  if (ctx.session.get("DisPlayTime").isBlank()) {
    setBar(ctx, "WebSource",
           "<div style='Z-INDEX: 1'><iframe src='" + bannerAddress(ctx) +
               "' height=24 width='100%' align=top frameborder=0 marginwidth=0 marginheight=0"
               " scrolling=no noresize></iframe></div>");
    ctx.session.set("DisPlayTime", "yes");
  }
  runtime::presence::stamp(ctx.db(), account, now);
  pruneChat(ctx, now);
  script(ctx,
         "function OpenSmallWindows(strURL) {\r\n"
         "  window.open(strURL, \"_blank\", \"status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,"
         "width=404,height=205,left=200,top=150\");\r\n}");

  const auto messages = runtime::pending::unreadShortMessages(ctx.db(), account);
  if (messages.firstKey < 1) {
    setBar(ctx, "shortMsg", "<img src='images/Bottom_QQ0.gif' alt='没有新消息！' border=0 >");
  } else {
    const std::string key = std::to_string(messages.firstKey);
    setBar(ctx, "shortMsg",
           "<a style='cursor:hand' onclick=javascript:OpenSmallWindows('ShortMsgShow.asp?OAID=" + key +
               "')><img src='images/Bottom_QQ.gif' alt='你有" + std::to_string(messages.count) +
               "个新消息！' border=0 ></a>");
    if (sound) script(ctx, kChime);
    if (popUp) script(ctx, "OpenSmallWindows('ShortMsgShow.asp?OAID=" + key + "');");
  }

  if (ctx.sys.SystemModels.toText().find("CHKSSS01*") != std::string::npos) {
    const auto mail = runtime::pending::unreadMail(ctx.db(), account);
    if (mail.firstKey < 1) {
      setBar(ctx, "email",
             "<a href='MessageList.asp?TypeNumber=0' target='detail'><img src='images/mail_0.gif'"
             " alt='没有新邮件！' border=0 ></a>");
    } else {
      setBar(ctx, "email",
             "<a href='MessageInfoDis.asp?TypeNumber=0&ZQID=" + std::to_string(mail.firstKey) +
                 "' onclick='parent.monitorbottom.location.reload();' target='detail'><img src='images/mail_1.gif'"
                 " alt='你有" + std::to_string(mail.count) + "个邮件未读！' border=0 ></a>");
      if (sound) script(ctx, kChime);
    }
  }

  const auto events = runtime::pending::dueEvents(ctx, account, now);
  if (events.due > 0) {
    setBar(ctx, "calendar",
           "<a href='CalendarBottom.asp?TypeNumber=0' target='detail'><img src='images/clander.gif' alt='你有" +
               std::to_string(events.due) + "个日程事件到期！' border=0 ></a>");
    if (sound && events.ringing > 0) script(ctx, kChime);
  } else {
    setBar(ctx, "calendar",
           "<a href='CalendarBottom.asp?TypeNumber=0' target='detail'><img src='images/clandernone.gif'"
           " alt='没有日程事件！' border=0 ></a>");
  }

  const std::string strip = runtime::pending::strip(ctx, now);
  if (!strip.empty()) {
    script(ctx,
           "parent.bottom.Clock.style.display = \"none\";\r\n"
           "parent.bottom.information.style.display = \"\";\r\n"
           "parent.bottom.information.innerHTML = \"" + strip + "\";");
  } else {
    script(ctx,
           "parent.bottom.Clock.style.display = \"\";\r\n"
           "parent.bottom.information.style.display = \"none\";");
  }
}

}  // namespace lumora::core::menu
