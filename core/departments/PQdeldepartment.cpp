// The first step of the department delete: the question, what goes with
// the department, and the form that carries its key and name on.
#include "core/departments/pages.h"
#include "runtime/frame/deletes/delete_box.h"

namespace lumora::core::departments {
namespace {

constexpr std::string_view kCascade =
    "<font color=\"red\"><b>提醒</b></font> 删除部门，同时会删除以下级联信息：<br>该部门的所有下级部门。"
    "<br>该部门的所有部门的权限定义。<br>该部门的所有用户注册信息。<br>该部门所有用户邮件信息。"
    "<br>该部门所有用户的邮件草稿信息。<br>该部门所有用户的日程安排。";

}  // namespace

void PQdeldepartment::I_init(runtime::PageContext& ctx) {
  runtime::writeConfirmPage(ctx, {"DelDepartWait.asp", "您确信要删除部门：", "DepartName", "吗？",
                                  kCascade, "DepartmentID", "Lumora移动办公系统提示"},
                             {"DepartmentID", "DepartName"});
}

}  // namespace lumora::core::departments
