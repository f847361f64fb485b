// The page table of the desktop tools pane (QuellinSystemThree).
#include "desk/tools/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::desk::tools {

// Ties each page class to its registered name and the address it answers. Entries without a third
// argument take the defaults of add; PQrefresh sets its own reach and PQwebmeeting its own page
// kind.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQtoolsmain>("QuellinSystemThree.PQtoolsmain", "/Toolsmain.asp");
  pages.add<PQrefresh>("QuellinSystemThree.PQrefresh", "/refresh.asp", runtime::Reach::Outsiders);
  pages.add<PQqqgroup>("QuellinSystemThree.PQqqgroup", "/QQGroup.asp");
  pages.add<PQqqgroupinfor>("QuellinSystemThree.PQqqgroupinfor", "/QQGroupInfor.asp");
  pages.add<PQweblink>("QuellinSystemThree.PQweblink", "/WebLink.asp");
  pages.add<PQwebmeeting>("QuellinSystemThree.PQwebmeeting", "/WebMeeting.asp", runtime::PageKind::View);
}

}  // namespace lumora::desk::tools
