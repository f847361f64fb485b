// The multi-delete of the account and signature lists: "*"-joined keys,
// each deleted only where the signed-in user owns the row.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::messaging::extmail {

// Runs `deleteSql` (parameters: key, owner) once per item of `dellist`
// that is plain decimal digits; empty and other items are skipped. Each
// item is a statement of its own (with what `deleted` does for a row that
// went, in one transaction): rows deleted before a failure stay gone.
void deleteOwnRows(runtime::PageContext& ctx, std::string_view dellist, std::string_view deleteSql,
                   const std::function<void(long long key)>& deleted = {});

}  // namespace lumora::messaging::extmail
