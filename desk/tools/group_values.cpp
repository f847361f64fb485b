// The owner rule and value checks of the user groups.
#include "desk/tools/group_values.h"

#include "runtime/access/accounts.h"
#include "platform/value/whole.h"

namespace lumora::desk::tools {
std::optional<long long> ownGroup(runtime::PageContext& ctx, std::string_view keyText) {
  const auto key = whole::read(keyText, whole::kKey);
  if (!key) return std::nullopt;
  const Value found = ctx.db().scalar(
      "SELECT OAID FROM OA_QQGroup WHERE OAID = ? AND " + runtime::accountIsSql("UserName"),
      {*key, ctx.session.get("UserName")});
  if (found.isBlank()) return std::nullopt;
  return *key;
}

// The form's order field takes five characters.
std::optional<long long> groupOrderNumber(std::string_view text) {
  if (text.size() > 5) return std::nullopt;
  return whole::read(text, whole::kKey);
}

bool fitsGroupName(std::string_view name) {
  std::size_t characters = 0;
  for (const char c : name)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return characters <= 50;
}

}  // namespace lumora::desk::tools
