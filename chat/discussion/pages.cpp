// The page table of the discussion room (QuellinSystemOne).
#include "chat/discussion/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::chat::discussion {

// The paths are repeated as text in the frameset, the form's action, write() and the post page's
// redirect, so a path changed here has to change there too.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQchatmain>("QuellinSystemOne.PQchatmain", "/ChatMain.asp", runtime::Reach::Counts);
  pages.add<PQchatinput>("QuellinSystemOne.PQchatinput", "/ChatInput.asp", runtime::Reach::Outsiders);
  pages.add<PQchatout>("QuellinSystemOne.PQchatout", "/ChatOut.asp", runtime::Reach::Outsiders);
  pages.add<PQchatshow>("QuellinSystemOne.PQchatshow", "/ChatShow.asp");
}

}  // namespace lumora::chat::discussion
