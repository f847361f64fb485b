// The field reader of the status lists.
#include "runtime/text/status_list.h"

#include "platform/value/vb.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::text {

// Reads and edits star-separated status lists held as plain text. statusItem drops one star at
// each end, splits the rest and returns the parts of the first item whose account matches.
// RecipientList keeps such a text as its only state and finds items through statusItem. Its edits
// work on the text rather than on parsed items, so the items they leave alone keep their stored
// spelling.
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
    if (sameAccount(parts[0], account)) return parts;
  }
  return std::nullopt;
}

std::string statusPart(const std::vector<std::string>& item, long long n) {
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (n < 0 || n >= static_cast<long long>(item.size()))
    throw VbError(vberr::kSubscript, "Subscript out of range");
  return item[static_cast<std::size_t>(n)];
}

}  // namespace lumora::runtime::text

namespace lumora::runtime::text {

RecipientList::RecipientList(std::string text) : text_(std::move(text)) {
  if (text_.empty()) text_ = "*";
}

std::vector<std::string> RecipientList::accounts() const {
  std::string_view list = text_;
  if (!list.empty() && list.front() == '*') list.remove_prefix(1);
  if (!list.empty() && list.back() == '*') list.remove_suffix(1);
  std::vector<std::string> out;
  for (const std::string& item : vb::split(list, "*")) {
    // An item without "-" is taken whole as the account, since substr with npos runs to the end.
    std::string account = item.substr(0, item.find('-'));
    if (!account.empty()) out.push_back(std::move(account));
  }
  return out;
}

std::optional<std::vector<std::string>> RecipientList::item(std::string_view account) const {
  if (account.empty()) return std::nullopt;
  return statusItem(text_, account, EmptyItem::Skipped);
}

void RecipientList::add(std::string_view account) {
  // A list stored without its closing star gets one first, so the new item cannot run into the
  // last. Nothing here checks whether the account is already listed.
  if (text_.empty() || text_.back() != '*') text_ += '*';
  text_ += std::string(account) + "-0-0-0*";
}

bool RecipientList::mark(std::string_view account, StatusField field) {
  const auto parts = item(account);
  if (!parts || parts->size() < 4) return false;
  // Built from the stored spelling, not the caller's, because sameAccount decides the match but
  // the search below is exact. Marking Read turns clerk1-0-0-0 into clerk1-1-0-0.
  std::string oldItem = (*parts)[0];
  std::string newItem = (*parts)[0];
  for (int i = 1; i <= 3; ++i) {
    oldItem += "-" + (*parts)[i];
    newItem += "-" + (i == static_cast<int>(field) ? std::string("1") : (*parts)[i]);
  }
  if (oldItem == newItem) return false;
  const std::string from = "*" + oldItem + "*", to = "*" + newItem + "*";
  bool changed = false;
  for (std::size_t at = text_.find(from); at != std::string::npos;
       at = text_.find(from, at + to.size())) {
    text_.replace(at, from.size(), to);
    changed = true;
  }
  return changed;
}

bool RecipientList::remove(std::string_view account) {
  if (account.empty()) return false;
  std::string out;
  bool first = true, changed = false;
  for (const std::string& item : vb::split(text_, "*")) {
    // Only the part before the first "-" is compared, so items with missing fields are removed
    // too.
    if (!item.empty() && sameAccount(std::string_view(item).substr(0, item.find('-')), account)) {
      changed = true;
      continue;
    }
    if (!first) out += '*';
    out += item;
    first = false;
  }
  // The empty pieces at both ends survive the split, so removing the only item of "*clerk1-0-0-0*"
  // leaves "*".
  if (changed) text_ = out.empty() ? "*" : out;
  return changed;
}

bool RecipientList::keptBySomeone() const {
  for (const std::string& item : vb::split(text_, "*")) {
    const std::vector<std::string> parts = vb::split(item, "-");
    // Items with fewer than four parts do not count as kept.
    if (parts.size() >= 4 && parts[3] == "0") return true;
  }
  return false;
}

}  // namespace lumora::runtime::text
