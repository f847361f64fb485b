// The notifier's handshake: "OK" when the account and password belong to
// exactly one active account, "NO" otherwise; the body is that word alone.
// The notifier takes anything but "NO" as success and "NO" as a wrong
// password, so a check that must wait waits out a short pause, then
// answers as it finds; one that cannot is "NO".
#include "messaging/statusbar/notifier_account.h"
#include "messaging/statusbar/pages.h"

#include "runtime/frame/startup.h"

namespace lumora::messaging::statusbar {

void PQcilentconnectio::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx, "PQcilentconnectio.I_init");
  ctx.response.write(checkNotifierAccount(ctx, nullptr, true) ? "OK" : "NO");
}

}  // namespace lumora::messaging::statusbar
