// The process template form: a new template, or the stored head of one.
#include "documents/templates/pages.h"

#include "documents/templates/work_points.h"

namespace lumora::documents::templates {

void PQodfilemodel::I_init(runtime::PageContext& ctx) {
  runtime::runOrderedFormPage(ctx, {kTemplateForm,
                           "CHKODC04",
                           "新建流程模板",
                           "修改流程模板",
                           "SELECT ModelName, OrderNumber, Remark FROM OD_FileModel WHERE ODID = ?"});
}

}  // namespace lumora::documents::templates
