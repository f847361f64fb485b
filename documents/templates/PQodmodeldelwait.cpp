// Sends the point's keys on to the delete page at once.
#include "documents/templates/pages.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::templates {

void PQodmodeldelwait::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "OD_ModelDel.asp", {"ModelID", "ODID", "ModelName"},
                         runtime::WaitLine::Going);
}

}  // namespace lumora::documents::templates
