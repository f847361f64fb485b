// The portal's message boxes.
#include "helpdesk/portal/portal_boxes.h"

#include <string>

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {

// Fills the runtime's shared message box with the portal's head links; message and click script
// are taken by value and moved on.
void writePortalBox(runtime::PageContext& ctx, std::string message, std::string_view caption,
                    std::string onclick) {
  runtime::writeMessageBox(ctx, {std::move(message), true, caption, std::move(onclick), kBoxHeadLinks});
}

}  // namespace lumora::helpdesk::portal
