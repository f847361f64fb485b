// Which assets a user may see and change: every asset with CHKASS01 (and
// for "sa"); otherwise the assets owned by a user of the own department or
// one below it, or by one of those departments. The asset list, the asset
// form, the owner picker and the asset delete all test this one rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// The departments of the scope of a user without CHKASS01: the own
// department and every one below it; the own key alone when it is 0 or
// names no department (walking from key 0, every top department's parent,
// would take in the whole tree); none when the session holds no key.
std::vector<long long> assetDepartments(PageContext& ctx);

// A piece of WHERE text with its bound values.
struct AssetCondition {
  std::string sql;
  std::vector<Value> params;
};

// The condition on `keyColumn` (an asset key) that keeps the assets of the
// scope; nullopt for every asset.
std::optional<AssetCondition> assetScopeCondition(PageContext& ctx, std::string_view keyColumn);

}  // namespace lumora::runtime::access
