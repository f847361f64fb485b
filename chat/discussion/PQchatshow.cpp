// The discussion room's poller, in the hidden frame t: marks the user as
// present, shows what his session has not seen yet and reloads itself
// every 5 seconds.
#include "chat/discussion/pages.h"

#include "chat/discussion/store.h"
#include "runtime/frame/startup.h"
#include "runtime/people/presence.h"

namespace lumora::chat::discussion {

void PQchatshow::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.setExpires(0);
  // Only an existing presence row is stamped; the poller makes none.
  runtime::presence::stampMeeting(ctx.db(), ctx.session["UserName"].toText(), ctx.now());
  // A store not made yet reads as empty, and the poll goes on.
  const auto value = runtime::sharedValues(ctx).get(kStoreName);
  const Store store = unpackStore(value);
  const Value held = ctx.session["chat_hh"];
  long long position = held.isNumber() ? held.toInt64() : 0;
  const long long before = position;
  ctx.response.write("<script Language=JavaScript>" + deliver(store, position) +
                     "setTimeout('this.location.reload()',5000);</script>");
  if (position > before) ctx.session.set("chat_hh", Value(position));
}

}  // namespace lumora::chat::discussion
