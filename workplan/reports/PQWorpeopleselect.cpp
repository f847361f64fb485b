// The publisher picker of the report search: the folder's one-person
// picker, the same page as the meeting folder's.
#include "workplan/reports/pages.h"

#include "runtime/output/user_picker.h"

namespace lumora::workplan::reports {

void PQWorpeopleselect::I_init(runtime::PageContext& ctx) { runtime::writePersonPicker(ctx); }

}  // namespace lumora::workplan::reports
