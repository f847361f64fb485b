// Deletes the assets of the list that lie in the user's scope, each with
// its owner rows, in one transaction, and ends at the message box whose
// button returns to the asset list.
#include "assets/pages.h"

#include <cmath>

#include "platform/value/vb.h"
#include "runtime/access/asset_scope.h"
#include "runtime/access/rights.h"
#include "runtime/files/panoramas.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::assets {
namespace {

constexpr std::string_view kAssetList = "Usr_searchcust.asp?CurrentUsrID=Assets&TableType=S";

// The items that read as whole numbers: blanks, a sign, digits and at most
// one point; anything else, or a fraction, names no asset.
std::vector<Value> listedKeys(const std::string& list) {
  std::vector<Value> keys;
  for (const std::string& item : vb::split(list, "*")) {
    const std::string t = vb::trim(item);
    if (t.empty() || t.find_first_not_of("+-0123456789.") != std::string::npos || !vb::isNumeric(Value(t)))
      continue;
    const double d = Value(t).toDouble();
    if (d != std::floor(d) || std::fabs(d) > 9e15) continue;
    keys.emplace_back(static_cast<long long>(d));
  }
  return keys;
}

std::string marks(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
  return out;
}

}  // namespace

void PQAssmulassetsdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();
  if (!runtime::haspower(ctx, "CHKASS01") && !runtime::haspower(ctx, "CHKASS02")) runtime::endPage();
  std::vector<Value> keys = listedKeys(list);
  long long deleted = 0;
  if (!keys.empty()) {
    auto& db = ctx.db();
    auto tx = db.begin();
    // The assets of the list that the user's asset list would show, in one query.
    std::string sql = "SELECT OAID FROM Assets WHERE OAID IN (" + marks(keys.size()) + ")";
    std::vector<Value> params = keys;
    if (const auto scope = runtime::assetScopeCondition(ctx, "OAID")) {
      sql += " AND " + scope->sql;
      params.insert(params.end(), scope->params.begin(), scope->params.end());
    }
    std::vector<Value> mine;
    for (const db::Row& row : db.query(sql, params)) mine.push_back(row["OAID"]);
    if (!mine.empty()) {
      const std::vector<std::string> panoramas = runtime::panoramaValuesOf(db, "Assets", "OAID", mine);
      db.execute("DELETE FROM AssetAssignment WHERE AssetID IN (" + marks(mine.size()) + ")", mine);
      deleted = db.execute("DELETE FROM Assets WHERE OAID IN (" + marks(mine.size()) + ")", mine);
      runtime::listPanoramas(ctx, {}, panoramas);
    }
    tx.commit();
  }
  ctx.session.set("CurrentURL", std::string(kAssetList));
  runtime::msgSessionURL(ctx, 1, deleted > 0 ? "资产删除成功！" : "对不起，没有删除任何资产。");
}

}  // namespace lumora::assets
