// The owner rule and value checks of the user groups.
#include "desk/tools/group_values.h"

#include "runtime/access/accounts.h"
#include "platform/value/whole.h"

namespace lumora::desk::tools {
namespace {

std::optional<long long> digitsOnly(std::string_view text, std::size_t most) {
  return whole::read(text, {.mostDigits = most});
}

}  // namespace

std::optional<long long> ownGroup(runtime::PageContext& ctx, std::string_view keyText) {
  const auto key = digitsOnly(keyText, 15);
  if (!key) return std::nullopt;
  const Value found = ctx.db().scalar(
      "SELECT OAID FROM OA_QQGroup WHERE OAID = ? AND " + runtime::accountIsSql("UserName"),
      {*key, ctx.session.get("UserName")});
  if (found.isBlank()) return std::nullopt;
  return *key;
}

std::optional<long long> groupOrderNumber(std::string_view text) { return digitsOnly(text, 5); }

bool fitsGroupName(std::string_view name) {
  std::size_t characters = 0;
  for (const char c : name)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return characters <= 50;
}

}  // namespace lumora::desk::tools
