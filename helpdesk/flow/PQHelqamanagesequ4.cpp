// Sends the request's number and the point's key on to the delete at once.
#include "helpdesk/flow/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::helpdesk::flow {

void PQHelqamanagesequ4::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "QA_ManageSequenceDel.asp", {"QANumber", "QAID"}, runtime::WaitLine::Going, "../");
}

}  // namespace lumora::helpdesk::flow
