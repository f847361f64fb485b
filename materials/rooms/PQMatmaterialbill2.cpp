// The managers' transfer and application list.
#include "materials/rooms/pages.h"

#include "materials/rooms/work_list.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::rooms {

void PQMatmaterialbill2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  writeWorkList(ctx, WorkRole::Manager, "materialbillchoosejl.asp");
}

}  // namespace lumora::materials::rooms
