// The conversation listing shared by the window and the popup.
#include "messaging/messages/conversation.h"

#include <vector>

#include "runtime/access/accounts.h"

namespace lumora::messaging::messages {

runtime::shortmsg::MediaPolicy mediaPolicy(const runtime::PageContext& ctx) {
  return {ctx.request.header("Host")};
}

void writeConversation(runtime::PageContext& ctx, const std::string& self, const std::string& other,
                       Cleared cleared, std::string_view routine) {
  runtime::guard(ctx, routine, [&] {
    const auto media = mediaPolicy(ctx);
    std::vector<Value> unread;
    std::string out;
    for (const auto& row : ctx.db().query(
             "SELECT OAID, Sender, Receiver, MsgContent, IsLooked, ISDelete FROM OA_ShortMsg"
             " WHERE (Sender = ? AND Receiver = ?) OR (Sender = ? AND Receiver = ?)"
             " ORDER BY OAID DESC",
             {self, other, other, self})) {
      const bool sent = runtime::sameAccount(row["Sender"].toText(), self);
      const bool received = runtime::sameAccount(row["Receiver"].toText(), self);
      const std::string flag = row["ISDelete"].toText();
      if (cleared == Cleared::Hidden && !((sent && flag != "1") || (received && flag != "2"))) continue;
      const std::string text = runtime::shortmsg::changeimg(row["MsgContent"].toText(), media);
      if (received && row["IsLooked"].toText() == "0") {
        out += "<b>" + text + "</b><br>";
        unread.push_back(row["OAID"]);
      } else {
        out += text + "<br>";
      }
    }
    ctx.response.write(out);
    for (const Value& key : unread)
      ctx.db().execute("UPDATE OA_ShortMsg SET IsLooked = ? WHERE OAID = ?", {"1", key});
  });
}

}  // namespace lumora::messaging::messages
