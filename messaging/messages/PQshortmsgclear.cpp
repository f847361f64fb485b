// Clears the conversation with one account from the signed-in user's side:
// a row the other side has cleared already, or a message to oneself, is
// deleted; otherwise it is marked cleared for this side. Then the window
// opens again on the same account.
#include "messaging/messages/pages.h"

#include "runtime/access/accounts.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::messages {

void PQshortmsgclear::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string self = ctx.session["UserName"].toText();
  const std::string other = ctx.request["UserName"].toText();
  {
    auto tx = ctx.db().begin();
    for (const auto& row : ctx.db().query(
             "SELECT OAID, Sender, Receiver, ISDelete FROM OA_ShortMsg"
             " WHERE (Receiver = ? AND Sender = ?) OR (Sender = ? AND Receiver = ?) ORDER BY OAID",
             {self, other, self, other})) {
      const Value& key = row["OAID"];
      const bool asSender = runtime::sameAccount(row["Sender"].toText(), self);
      const std::string flag = row["ISDelete"].toText();
      if (runtime::sameAccount(row["Sender"].toText(), row["Receiver"].toText()) || flag == (asSender ? "2" : "1")) {
        ctx.db().execute("DELETE FROM OA_ShortMsg WHERE OAID = ?", {key});
      } else if (flag != (asSender ? "1" : "2")) {
        ctx.db().execute("UPDATE OA_ShortMsg SET ISDelete = ? WHERE OAID = ?", {asSender ? "1" : "2", key});
      }
    }
    tx.commit();
  }
  // The window comes back to the account just cleared, not to whichever
  // partner a later window left in the session.
  std::string name = ctx.session["MsgTrueName"].toText();
  if (!runtime::sameAccount(ctx.session["MsgReceive"].toText(), other)) name = runtime::showusername(ctx, other).toText();
  ctx.conn.reset();
  ctx.response.redirect("ShortMsg.asp?UserName=" + url::param(other) + "&TrueName=" + url::param(name) +
                        "&fromUrl=clear");
}

}  // namespace lumora::messaging::messages
