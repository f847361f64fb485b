// Asks before an account application is deleted.
#include "runtime/frame/deletes/PQdelpeopleregist.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {

void PQdelpeopleregist::I_init(PageContext& ctx) { writeConfirmPage(ctx, ConfirmBox{"DelPeopleRegisterWait.asp", "您确信要删除申请用户：", "UserName", "吗？", "", "UserName"}); }

}  // namespace lumora::runtime::frame
