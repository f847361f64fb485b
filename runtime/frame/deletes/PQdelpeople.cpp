// Asks before a user is deleted with the user's data.
#include "runtime/frame/deletes/PQdelpeople.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {
namespace {

constexpr std::string_view kCascade =
    "<font color=\"red\"><b>提醒</b></font>，删除用户，同时会删除以下级联信息：<br>该用户所有邮件信息。"
    "<br>该用户所有邮件草稿信息。<br>该用户所有日程安排。<br>该用户所有公文安排。<br>该用户所有文档访问记录 。";

}  // namespace


void PQdelpeople::I_init(PageContext& ctx) { writeConfirmPage(ctx, ConfirmBox{"DelPeopleWait.asp", "您确信要删除用户：", "UserName", "吗？", kCascade, "UserName"}); }

}  // namespace lumora::runtime::frame
