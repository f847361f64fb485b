// The multi-delete of the account and signature lists.
#include "messaging/extmail/own_rows.h"

#include <string>
#include "platform/value/whole.h"

namespace lumora::messaging::extmail {
namespace {

// Plain decimal keys only, short enough for a whole number.
bool isKey(std::string_view item) {
  return whole::is(item);
}

}  // namespace

void deleteOwnRows(runtime::PageContext& ctx, std::string_view dellist, std::string_view deleteSql) {
  const Value owner = ctx.session.get("UserName");
  std::size_t from = 0;
  while (from <= dellist.size()) {
    std::size_t star = dellist.find('*', from);
    if (star == std::string_view::npos) star = dellist.size();
    const std::string_view item = dellist.substr(from, star - from);
    if (isKey(item)) ctx.db().execute(std::string(deleteSql), {std::stoll(std::string(item)), owner});
    from = star + 1;
  }
}

}  // namespace lumora::messaging::extmail
