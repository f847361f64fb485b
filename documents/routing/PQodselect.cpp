// The handler picker of the work-point form: the active staff who hold a
// position with the official-document handler right, each once, in the
// order of the first position that finds them.
#include "documents/routing/pages.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/access/funlist.h"
#include "runtime/frame/startup.h"
#include "runtime/output/user_picker.h"

namespace lumora::documents {
namespace {

// The position keys a Duty list names: the text of each item (blanks at
// its ends ignored) before its first "*", so "15*3*" never names 5.
std::set<std::string> positionsNamed(const std::string& duty) {
  std::set<std::string> keys;
  std::size_t from = 0;
  while (from <= duty.size()) {
    const std::size_t comma = std::min(duty.find(',', from), duty.size());
    std::string_view item(duty.data() + from, comma - from);
    from = comma + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const std::size_t star = item.find('*');
    if (star != std::string_view::npos) keys.emplace(item.substr(0, star));
  }
  return keys;
}

}  // namespace

void PQodselect::I_init(runtime::PageContext& ctx) {
  // The session check answers a visitor without a login before any of the page.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  std::vector<std::string> handlerPositions;
  for (const auto& p : ctx.db().query("SELECT ZQID, FunList FROM ZQ_DutyPower WHERE FunList LIKE ? ORDER BY ZQID",
                                      {"%CHKODC01*%"}))
    if (runtime::funlist::contains(p["FunList"].toText(), "CHKODC01")) handlerPositions.push_back(p["ZQID"].toText());
  // Only active accounts: the work-point save keeps no other.
  struct Staff {
    runtime::PickerUser user;
    std::set<std::string> positions;
  };
  std::vector<Staff> staff;
  if (!handlerPositions.empty())
    for (const auto& u : ctx.db().query(
             "SELECT UserName, TureName, DepartMentID, Duty FROM ZQ_UserInfor WHERE " +
             runtime::standingSql(runtime::Standing::Acts) + " ORDER BY UserName"))
      staff.push_back({{u["UserName"].toText(), u["DepartMentID"].toText(), u["TureName"].toText()},
                       positionsNamed(u["Duty"].toText())});
  std::vector<runtime::PickerUser> users;
  std::set<std::string> listed;
  for (const std::string& position : handlerPositions)
    for (const Staff& s : staff)
      if (s.positions.count(position) && listed.insert(s.user.account + "#" + s.user.department).second)
        users.push_back(s.user);
  runtime::writeMultiUserPicker(ctx, users, runtime::PickerLayout::Handlers);
}

}  // namespace lumora::documents
