// The handler list of a work point from the form's selection.
#include "documents/routing/handler_list.h"

#include <algorithm>
#include <set>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/flows/work_point_form.h"
#include "runtime/access/funlist.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kHandlerRight = "CHKODC01";

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t at = std::min(text.find(by, from), text.size());
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  return parts;
}

// The users of the department (not of its sub-departments) whose Duty holds,
// as a whole item, "ZQID*department*" of one of its handler positions.
std::vector<std::string> departmentHandlers(db::Connection& db, const Value& department) {
  std::set<std::string> items;
  for (const db::Row& p : db.query("SELECT ZQID, Department, FunList FROM ZQ_DutyPower WHERE Department = ?",
                                   {department}))
    if (runtime::funlist::contains(p["FunList"].toText(), kHandlerRight))
      items.insert(p["ZQID"].toText() + "*" + p["Department"].toText() + "*");
  std::vector<std::string> users;
  if (items.empty()) return users;
  for (const db::Row& u : db.query(
           "SELECT UserName, Duty FROM ZQ_UserInfor WHERE DepartMentID = ? AND " +
               runtime::standingSql(runtime::Standing::Acts) + " ORDER BY UserName",
           {department})) {
    const std::string duty = u["Duty"].toText();
    for (std::string_view item : split(duty, ','))
      if (items.count(std::string(trimmed(item)))) {
        users.push_back(u["UserName"].toText());
        break;
      }
  }
  return users;
}

}  // namespace

std::string handlerListOfSelection(db::Connection& db, std::string_view selection) {
  std::vector<std::string> accounts;
  for (std::string_view item : split(selection, ';')) {
    if (item.empty()) continue;
    if (item.back() != '#') {
      for (const std::string& account : runtime::work_point::splitHandlers(item))
        if (!account.empty()) accounts.push_back(account);
      continue;
    }
    const Value department(std::string(item.substr(0, item.size() - 1)));
    for (std::string& account : departmentHandlers(db, Value(department.toInt64()))) accounts.push_back(std::move(account));
  }
  // Each active account once, in the order picked, spelled as stored.
  std::string list;
  for (const std::string& account : runtime::accountsWith(db, runtime::Standing::Acts, accounts)) {
    if (!list.empty()) list += '*';
    list += account;
  }
  return list;
}

}  // namespace lumora::documents
