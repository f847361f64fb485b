// The portal's upload include requested by itself: nothing is read or kept.
#include "helpdesk/portal/pages.h"

namespace lumora::helpdesk::portal {

void PQSysuploadclass::I_init(runtime::PageContext&) {}

}  // namespace lumora::helpdesk::portal
