// The page table of the bottom bar and the notifier (QuellinSystemOne).
#include "messaging/statusbar/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::messaging::statusbar {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQbottom>("QuellinSystemOne.PQbottom", "/bottom.asp");
  pages.add<PQclientlogin>("QuellinSystemOne.PQclientlogin", "/ClientLogin.asp", runtime::PageKind::SignIn,
                           runtime::Reach::Counts);
  pages.add<PQcilentconnectio>("QuellinSystemOne.PQcilentconnectio", "/CilentConnection.asp", runtime::PageKind::SignIn, runtime::Reach::Counts);
  pages.add<PQcilentmonitor>("QuellinSystemOne.PQcilentmonitor", "/CilentMonitor.asp", runtime::PageKind::SignIn, runtime::Reach::Counts);
}

}  // namespace lumora::messaging::statusbar
