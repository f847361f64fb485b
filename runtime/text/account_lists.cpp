// The account comparison and the readers of the stored account lists.
#include "runtime/text/account_lists.h"

#include <set>

namespace lumora::runtime::text {
namespace {

std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

char separatorOf(ListForm form) {
  switch (form) {
    case ListForm::Comma: return ',';
    case ListForm::Semicolon: return ';';
    case ListForm::Star:
    case ListForm::Status: break;
  }
  return '*';
}

// Calls take(item, account) for each item in order until it answers true.
template <class Take>
void eachItem(std::string_view list, ListForm form, Take take) {
  const char sep = separatorOf(form);
  for (std::size_t from = 0; from <= list.size();) {
    std::size_t end = list.find(sep, from);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view item = list.substr(from, end - from);
    from = end + 1;
    std::string_view account = item;
    if (form == ListForm::Status) account = account.substr(0, account.find('-'));
    account = trimmed(account);
    if (account.empty() || account.back() == '#') continue;
    if (take(trimmed(item), account)) return;
  }
}

}  // namespace

std::string accountKey(std::string_view account) {
  std::string key(account.substr(0, account.find_last_not_of(' ') + 1));
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

bool sameAccount(std::string_view a, std::string_view b) {
  const std::string key = accountKey(a);
  return !key.empty() && key == accountKey(b);
}

std::vector<std::string> listAccounts(std::string_view list, ListForm form) {
  std::vector<std::string> out;
  eachItem(list, form, [&](std::string_view, std::string_view account) {
    out.emplace_back(account);
    return false;
  });
  return out;
}

std::optional<std::string> listItem(std::string_view list, ListForm form, std::string_view account) {
  std::optional<std::string> found;
  if (accountKey(account).empty()) return found;
  eachItem(list, form, [&](std::string_view item, std::string_view listed) {
    if (sameAccount(listed, account)) found.emplace(item);
    return found.has_value();
  });
  return found;
}

bool listHolds(std::string_view list, ListForm form, std::string_view account) {
  return listItem(list, form, account).has_value();
}

std::string listWithout(std::string_view list, ListForm form, std::string_view account) {
  if (accountKey(account).empty()) return std::string(list);
  const char sep = separatorOf(form);
  std::string out;
  bool first = true;
  for (std::size_t from = 0; from <= list.size();) {
    std::size_t end = list.find(sep, from);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view item = list.substr(from, end - from);
    from = end + 1;
    const std::string_view listed = form == ListForm::Status ? item.substr(0, item.find('-')) : item;
    if (!trimmed(listed).empty() && sameAccount(trimmed(listed), account)) continue;
    if (!first) out += sep;
    out += item;
    first = false;
  }
  return out;
}

std::vector<std::string> distinctAccounts(const std::vector<std::string>& accounts) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& a : accounts) {
    std::string key = accountKey(a);
    if (!key.empty() && seen.insert(std::move(key)).second) out.push_back(a);
  }
  return out;
}

}  // namespace lumora::runtime::text
