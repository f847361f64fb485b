// The work stage form: a new stage, or the stored values of one stage.
#include "documents/admin/pages.h"

#include "runtime/output/ordered_form.h"

namespace lumora::documents::admin {

void PQodworkstag::I_init(runtime::PageContext& ctx) {
  runtime::runOrderedFormPage(ctx, {{"工作点", "StagName", "OD_WorkStagDo.asp"},
                           "CHKODC03",
                           "新建工作点",
                           "修改工作点",
                           "SELECT StagName, OrderNumber, Remark FROM OD_WorkStag WHERE ODID = ?"});
}

}  // namespace lumora::documents::admin
