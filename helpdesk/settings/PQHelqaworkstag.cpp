// The work-point form: a new work point, or the stored values of one.
#include "helpdesk/settings/pages.h"

#include "helpdesk/settings/work_points.h"

namespace lumora::helpdesk::settings {

void PQHelqaworkstag::I_init(runtime::PageContext& ctx) {
  runtime::runOrderedFormPage(ctx, {kWorkPointForm,
                                    "CHKQAA09",
                                    "新建请求处理工作点",
                                    "修改请求处理工作点",
                                    "SELECT StagName, OrderNumber, Remark FROM QA_WorkStag WHERE QAID = ?",
                                    runtime::BadKey::Empty});
}

}  // namespace lumora::helpdesk::settings
