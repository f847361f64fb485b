// The wait notice that sends the browser on to the withdrawal.
#include "helpdesk/handling/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::handling {

void PQHelqaacceptdelw::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "QA_AcceptDel.asp", "QANumber", runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::handling
