// The first step of the folder delete: the question, the warning that the
// sub-folders go too, and the form that carries the key and name on.
#include "core/departments/pages.h"
#include "runtime/frame/deletes/delete_box.h"
#include "runtime/text/html.h"

namespace lumora::core::departments {

void PQdelcatlog::I_init(runtime::PageContext& ctx) {
  const std::string reminder =
      "<font color=\"red\"><b>提醒</b></font> 删除文档资源目录，同时删除以下级联信息：<br>所有" +
      html::text(ctx.request["CatName"]) + "目录下的子目录。";
  runtime::writeConfirmPage(ctx, {"DelCatlogWait.asp", "您确信要删除文档资源目录：", "CatName", "吗？",
                                  reminder, "ZQID"},
                             {"ZQID", "CatName"});
}

}  // namespace lumora::core::departments
