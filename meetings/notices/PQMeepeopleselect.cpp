// The one-person picker of the meeting folder's search dialog.
#include "meetings/notices/pages.h"

#include "runtime/output/user_picker.h"

namespace lumora::meetings::notices {

void PQMeepeopleselect::I_init(runtime::PageContext& ctx) { runtime::writePersonPicker(ctx); }

}  // namespace lumora::meetings::notices
