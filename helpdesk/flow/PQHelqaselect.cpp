// The handler picker of the work-point form: the active staff who hold a
// position with the right to resolve customer requests, each once, in the
// order of the first position that finds them.
#include "helpdesk/flow/pages.h"

#include "helpdesk/request_flow.h"
#include "runtime/frame/startup.h"
#include "runtime/output/user_picker.h"

namespace lumora::helpdesk::flow {

void PQHelqaselect::I_init(runtime::PageContext& ctx) {
  // The session check answers a visitor without a login before any of the page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::writeMultiUserPicker(ctx, runtime::rightHolderCandidates(ctx.db(), kHandlerRight),
                                runtime::PickerLayout::Handlers, 1);
}

}  // namespace lumora::helpdesk::flow
