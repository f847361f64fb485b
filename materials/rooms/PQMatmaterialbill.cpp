// The finance staff's transfer list.
#include "materials/rooms/pages.h"

#include "materials/rooms/work_list.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::rooms {

// Runs the start-ups, then lets writeWorkList build the finance page; the address passed is this
// page's own, for its pager.
void PQMatmaterialbill::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  writeWorkList(ctx, WorkRole::Finance, "Materialbillchoosecw.asp");
}

}  // namespace lumora::materials::rooms
