// Sends the applicant's account on to its delete page.
#include "runtime/frame/deletes/PQdelpeopleregist2.h"

#include "runtime/frame/deletes/delete_box.h"

namespace lumora::runtime::frame {

void PQdelpeopleregist2::I_init(PageContext& ctx) { writeWaitPage(ctx, "PeopleRegisterDel.asp", "UserName", WaitLine::Picture); }

}  // namespace lumora::runtime::frame
