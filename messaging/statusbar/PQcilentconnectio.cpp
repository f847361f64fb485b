// The notifier's handshake: "OK" when the account and password belong to
// exactly one active account, "NO" otherwise; the body is that word alone.
#include "messaging/statusbar/notifier_account.h"
#include "messaging/statusbar/pages.h"

#include "runtime/frame/startup.h"

namespace lumora::messaging::statusbar {

void PQcilentconnectio::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx, "PQcilentconnectio.I_init");
  ctx.response.write(checkNotifierAccount(ctx) ? "OK" : "NO");
}

}  // namespace lumora::messaging::statusbar
