// Handler lists of template work points and the way back to the chart.
#include "documents/templates/work_points.h"

#include <algorithm>

#include "runtime/text/html.h"

namespace lumora::documents {

std::vector<std::string> splitHandlers(std::string_view userList) {
  std::vector<std::string> out;
  if (userList.empty()) return out;
  std::size_t from = 0;
  while (true) {
    const std::size_t star = userList.find('*', from);
    out.emplace_back(userList.substr(from, star == std::string_view::npos ? std::string_view::npos : star - from));
    if (star == std::string_view::npos) break;
    from = star + 1;
  }
  return out;
}

std::string handlerListOf(db::Connection& db, std::string_view picked) {
  std::string list;
  auto append = [&list](std::string_view account) {
    if (!list.empty()) list += '*';
    list += account;
  };
  std::size_t from = 0;
  while (from <= picked.size()) {
    const std::size_t semi = std::min(picked.find(';', from), picked.size());
    const std::string_view item = picked.substr(from, semi - from);
    from = semi + 1;
    if (item.empty()) continue;
    if (item.back() != '#') {
      append(item);
      continue;
    }
    // A department id that is no number names no department.
    const std::string id(item.substr(0, item.size() - 1));
    const Value department(id);
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
    for (const db::Row& row : db.query(
             "SELECT UserName FROM ZQ_UserInfor WHERE DepartMentID = ? AND AccountState = ?"
             " ORDER BY UserName",
             {department.toInt64(), "1"}))
      append(row["UserName"].toText());
  }
  return list;
}

std::map<std::string, std::string, ILess> handlerNames(db::Connection& db,
                                                       const std::vector<std::string>& accounts) {
  std::map<std::string, std::string, ILess> names;
  std::vector<Value> params;
  std::string marks;
  for (const std::string& a : accounts) {
    if (a.empty()) continue;
    marks += marks.empty() ? "?" : ", ?";
    params.emplace_back(a);
  }
  if (params.empty()) return names;
  for (const db::Row& row : db.query(
           "SELECT UserName, TureName FROM ZQ_UserInfor WHERE UserName IN (" + marks + ")", params))
    names.emplace(row["UserName"].toText(), row["TureName"].toText());
  return names;
}

std::string chartAddress(std::string_view templateKey, std::string_view templateName) {
  return "OD_ModelDis.asp?ODID=" + url::param(templateKey) + "&ModelName=" + url::param(templateName);
}

}  // namespace lumora::documents
