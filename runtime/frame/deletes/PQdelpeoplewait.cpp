// Sends the account on to the user delete page.
#include "runtime/frame/deletes/PQdelpeoplewait.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {

void PQdelpeoplewait::I_init(PageContext& ctx) { writeWaitPage(ctx, "PeopleDel.asp", "UserName", WaitLine::Going); }

}  // namespace lumora::runtime::frame
