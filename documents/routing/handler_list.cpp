// The handler list of a work point from the form's selection.
#include "documents/routing/handler_list.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <vector>

#include "runtime/flows/work_point_form.h"
#include "runtime/access/funlist.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kHandlerRight = "CHKODC01";

std::string folded(std::string_view account) {
  std::string out(account);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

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
           "SELECT UserName, Duty FROM ZQ_UserInfor WHERE DepartMentID = ? AND AccountState = ? ORDER BY UserName",
           {department, "1"})) {
    const std::string duty = u["Duty"].toText();
    for (std::string_view item : split(duty, ','))
      if (items.count(std::string(trimmed(item)))) {
        users.push_back(u["UserName"].toText());
        break;
      }
  }
  return users;
}

// The stored spelling of each active account among `accounts`, by its folded form.
std::map<std::string, std::string> activeAccounts(db::Connection& db, const std::vector<std::string>& accounts) {
  std::map<std::string, std::string> active;
  std::set<std::string> asked;
  std::vector<Value> params{Value("1")};
  std::string marks;
  for (const std::string& a : accounts)
    if (asked.insert(folded(a)).second) {
      marks += marks.empty() ? "?" : ", ?";
      params.emplace_back(a);
    }
  if (marks.empty()) return active;
  for (const db::Row& row : db.query(
           "SELECT UserName FROM ZQ_UserInfor WHERE AccountState = ? AND UserName IN (" + marks + ")", params))
    active.emplace(folded(row["UserName"].toText()), row["UserName"].toText());
  return active;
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
  const std::map<std::string, std::string> active = activeAccounts(db, accounts);
  std::string list;
  std::set<std::string> taken;
  for (const std::string& account : accounts) {
    const auto found = active.find(folded(account));
    if (found == active.end() || !taken.insert(found->first).second) continue;
    if (!list.empty()) list += '*';
    list += found->second;
  }
  return list;
}

}  // namespace lumora::documents
