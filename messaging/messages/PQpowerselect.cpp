// The multi-user picker: the department tree as a filter, every user who
// may be picked (system and non-system accounts) on the left, the picked
// ones on the right in the order of picking. Save hands back the accounts
// and the names through the picker helper, "$#@&!" between the two lists.
#include "messaging/messages/pages.h"

#include "runtime/access/accounts.h"
#include "runtime/frame/startup.h"
#include "runtime/output/user_picker.h"

namespace lumora::messaging::messages {

void PQpowerselect::I_init(runtime::PageContext& ctx) {
  // The session check answers a visitor without a login before any of the page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  std::vector<runtime::PickerUser> users;
  for (const auto& u : ctx.db().query(
           "SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE " +
           runtime::standingSql(runtime::Standing::Staff) + " ORDER BY UserName"))
    users.push_back({u["UserName"].toText(), u["DepartMentID"].toText(), u["TureName"].toText()});
  runtime::writeMultiUserPicker(ctx, users);
}

}  // namespace lumora::messaging::messages
