// The handler picker of the work-point form: the active staff who hold a
// position with the official-document handler right, each once, in the
// order of the first position that finds them.
#include "documents/routing/pages.h"

#include "runtime/frame/startup.h"
#include "runtime/output/user_picker.h"

namespace lumora::documents::routing {

void PQodselect::I_init(runtime::PageContext& ctx) {
  // The session check answers a visitor without a login before any of the page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::writeMultiUserPicker(ctx, runtime::rightHolderCandidates(ctx.db(), "CHKODC01"),
                                runtime::PickerLayout::Handlers);
}

}  // namespace lumora::documents::routing
