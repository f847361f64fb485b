// Stores a posted short message, one row per recipient, and closes the
// window that posted it. A one-to-one message goes to the account the
// window's own form names; every recipient must be an active account, and
// a message that reaches nobody is reported instead of closing the window.
#include "messaging/messages/pages.h"

#include <vector>

#include "runtime/access/accounts.h"
#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/messages/short_message.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::messages {
namespace {

namespace sm = runtime::shortmsg;

struct Recipient {
  std::string account, name;
};

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> items;
  std::size_t at = 0;
  for (;;) {
    const std::size_t semi = list.find(';', at);
    items.push_back(list.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
    if (semi == std::string::npos) return items;
    at = semi + 1;
  }
}

}  // namespace

void PQshortmsgsave::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);

  const auto& form = ctx.request.form();
  sm::Font font;
  font.face = vb::trim(form["font"].toText());
  font.color = vb::trim(form["fontcolor"].toText());
  font.size = vb::trim(form["fontsize"].toText());
  font.bold = !form["fontb"].toText().empty();
  font.italic = !form["fonti"].toText().empty();
  font.underline = !form["fontu"].toText().empty();
  const std::string body = sm::body(font, ctx.request["MsgContent"].toText());

  const std::string sender = ctx.session["UserName"].toText();
  const std::string senderName = ctx.session["TureName"].toText();
  const Date now = ctx.now();
  const std::string stamp = sm::stamp(now);
  const std::string list = ctx.request["MsgTo"].toText();

  // Items that name no active account (an empty one between two ";"
  // included) receive nothing.
  std::vector<Recipient> recipients;
  sm::Header kind = sm::Header::Broadcast;
  if (!list.empty()) {
    for (const std::string& item : splitList(list))
      if (const auto account = runtime::accountWith(ctx.db(), runtime::Standing::Acts, item))
        recipients.push_back({*account, runtime::showusername(ctx, *account).toText()});
  } else {
    kind = sm::Header::OneToOne;
    // The window's own field; a form without it falls back to the session.
    std::string account = form["recvuser"].toText();
    if (!form.has("recvuser")) account = ctx.session["MsgReceive"].toText();
    if (const auto stored = runtime::accountWith(ctx.db(), runtime::Standing::Acts, account))
      recipients.push_back({*stored, runtime::showusername(ctx, *stored).toText()});
  }
  if (recipients.empty()) {
    ctx.response.write("<script>\r\nalert(\"没有有效的接收用户，信息未发送！\");\r\n</script>\r\n");
    return;
  }

  auto tx = ctx.db().begin();
  for (const Recipient& r : recipients)
    sm::store(ctx.db(), {sender, r.account,
                         sm::content(sm::header(kind, now, senderName, r.name), body), stamp});
  tx.commit();
  ctx.response.write("<script>\r\nwindow.close()\r\n</script>\r\n");
}

}  // namespace lumora::messaging::messages
