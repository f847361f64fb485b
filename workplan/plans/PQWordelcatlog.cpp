// Asks before a plan is deleted, naming what goes with it. It carries no
// start-up: the delete page tests the session, the gate and the right.
#include "workplan/plans/pages.h"

#include <string>

#include "runtime/frame/deletes/delete_box.h"
#include "runtime/text/html.h"

namespace lumora::workplan::plans {

void PQWordelcatlog::I_init(runtime::PageContext& ctx) {
  const std::string name = html::text(ctx.request["Name"]);
  const std::string reminder = "<p><font color=red><b>提醒</b></font> 删除该计划，同时删除以下级联信息：</p>\n<ul>\n"
                               "<li>所有计划“" + name + "”的子计划。</li>\n"
                               "<li>所有计划“" + name + "”的报告。</li>\n"
                               "<li>所有计划“" + name + "”的附件文件。</li>\n</ul>";
  runtime::ConfirmBox box{"DelCatlogWait.asp", "您确信要删除计划“", "Name", "”吗？", reminder, "ZQID"};
  box.assets = "../";
  runtime::writeConfirmPage(ctx, box, {"ZQID", "Name"});
}

}  // namespace lumora::workplan::plans
