// Sends the account on to the user delete page.
#include "runtime/deletes/PQdelpeoplewait.h"

#include "runtime/deletes/delete_box.h"

namespace lumora::runtime {

void PQdelpeoplewait::I_init(PageContext& ctx) { writeWaitPage(ctx, "PeopleDel.asp", "UserName", WaitLine::Going); }

}  // namespace lumora::runtime
