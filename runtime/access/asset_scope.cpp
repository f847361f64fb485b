// The asset scope over AssetAssignment: owner kind "1" names an account,
// kind "2" a department key (both kept as text in OwnerValue).
#include "runtime/access/asset_scope.h"

#include "runtime/access/rights.h"
#include "runtime/access/scope.h"

namespace lumora::runtime::access {

std::vector<long long> assetDepartments(PageContext& ctx) {
  const std::optional<long long> own = ownDepartment(ctx);
  if (!own) return {};
  if (*own == 0 || ctx.db().query("SELECT DepartMentID FROM ZQ_Department WHERE DepartMentID = ?", {*own}).eof())
    return {*own};
  return ownDepartmentAndBelow(ctx);
}

std::optional<AssetCondition> assetScopeCondition(PageContext& ctx, std::string_view keyColumn) {
  if (haspower(ctx, Value("CHKASS01"))) return std::nullopt;
  std::string marks;
  std::vector<Value> numbers, texts;
  for (const long long department : assetDepartments(ctx)) {
    marks += marks.empty() ? "?" : ", ?";
    numbers.emplace_back(department);
    texts.emplace_back(std::to_string(department));
  }
  if (marks.empty()) return AssetCondition{"1 = 0", {}};
  // Users' departments are numbers, owner values text: each list is bound twice.
  std::vector<Value> params = numbers;
  params.insert(params.end(), texts.begin(), texts.end());
  return AssetCondition{
      std::string(keyColumn) +
          " IN (SELECT a.AssetID FROM AssetAssignment a WHERE (a.OwnerType = '1' AND a.OwnerValue IN"
          " (SELECT UserName FROM ZQ_UserInfor WHERE DepartMentID IN (" + marks + ")))"
          " OR (a.OwnerType = '2' AND a.OwnerValue IN (" + marks + ")))",
      std::move(params)};
}

}  // namespace lumora::runtime::access
