// The multi-delete of the account and signature lists.
#include "messaging/extmail/own_rows.h"

#include <string>
#include "platform/value/whole.h"

namespace lumora::messaging::extmail {

void deleteOwnRows(runtime::PageContext& ctx, std::string_view dellist, std::string_view deleteSql,
                   const std::function<void(long long key)>& deleted) {
  const Value owner = ctx.session.get("UserName");
  std::size_t from = 0;
  while (from <= dellist.size()) {
    std::size_t star = dellist.find('*', from);
    if (star == std::string_view::npos) star = dellist.size();
    const std::string_view item = dellist.substr(from, star - from);
    // Plain decimal keys only; any other item names no row.
    if (const auto key = whole::read(item, whole::kKey)) {
      auto tx = ctx.db().begin();
      if (ctx.db().execute(std::string(deleteSql), {*key, owner}) > 0 && deleted) deleted(*key);
      tx.commit();
    }
    from = star + 1;
  }
}

}  // namespace lumora::messaging::extmail
