// Asks before a forgotten-password request is closed; posts straight
// to the delete page.
#include "runtime/frame/deletes/PQdelpassword.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {

void PQdelpassword::I_init(PageContext& ctx) { writeConfirmPage(ctx, ConfirmBox{"PassWordDel.asp", "您确信已经通知该用户的登录信息了吗？", "", "", "", "ZQID"}); }

}  // namespace lumora::runtime::frame
