// The field reader of the status lists.
#include "runtime/status_list.h"

#include "platform/value/vb.h"

namespace lumora::runtime {

std::optional<std::vector<std::string>> statusItem(std::string_view list, std::string_view account,
                                                   EmptyItem empty) {
  if (!list.empty() && list.front() == '*') list.remove_prefix(1);
  if (!list.empty() && list.back() == '*') list.remove_suffix(1);
  for (const std::string& item : vb::split(list, "*")) {
    std::vector<std::string> parts = vb::split(item, "-");
    if (parts.empty()) {
      if (empty == EmptyItem::Fails) throw VbError(vberr::kSubscript, "Subscript out of range");
      continue;
    }
    if (parts[0] == account) return parts;
  }
  return std::nullopt;
}

std::string statusPart(const std::vector<std::string>& item, long long n) {
  if (n < 0 || n >= static_cast<long long>(item.size()))
    throw VbError(vberr::kSubscript, "Subscript out of range");
  return item[static_cast<std::size_t>(n)];
}

}  // namespace lumora::runtime
