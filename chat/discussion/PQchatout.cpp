// The discussion room's post page, in the hidden frame b: appends the
// posted text to the store and shows the poster what his session has not
// seen yet, the new message included.
#include "chat/discussion/pages.h"

#include <cstdio>

#include "chat/discussion/store.h"
#include "platform/value/vb.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::chat::discussion {
namespace {

constexpr long long kLongestText = 200;

std::string clockTime(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour, d.minute, d.second);
  return buf;
}

}  // namespace

void PQchatout::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  out.setExpires(0);
  const std::string user = ctx.session["UserName"].toText();
  if (user.empty()) {
    out.write("<script language=JavaScript>{top.location.href='ChatMain.asp';}</script>");
    runtime::endPage();
  }
  const std::string time = clockTime(ctx.now());
  const std::string to = vb::trim(ctx.request.form()["username"].toText());
  std::string text = vb::trim(ctx.request.form()["oldsays"].toText());
  if (text.empty()) {
    out.write(" ");
    runtime::endPage();
  }
  if (vb::len(text) > kLongestText) text = vb::mid(text, 1, kLongestText);
  runtime::PQSysdbconn2I_init(ctx);
  const Store store = appendMessage(runtime::sharedValues(ctx), {0, to, html::text(text), user, time});
  const Value held = ctx.session["chat_hh"];
  long long position = held.isNumber() ? held.toInt64() : 0;
  const long long before = position;
  out.write("<script Language=JavaScript>" + deliver(store, position) + "</script>");
  if (position > before) ctx.session.set("chat_hh", Value(position));
}

}  // namespace lumora::chat::discussion
