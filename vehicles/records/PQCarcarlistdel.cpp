// The multi-delete of the vehicle list: the ticked vehicles, photos with
// them, in one statement; then back to the list. Applications keep the key
// of a deleted vehicle, which is never handed out again.
#include <set>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "vehicles/records/pages.h"
#include "vehicles/vehicle_record.h"
#include "platform/value/whole.h"

namespace lumora::vehicles::records {

void PQCarcarlistdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKCAR01")) runtime::endPage();
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();

  // Empty items and items that are no key are skipped.
  std::set<long long> keys;
  for (const std::string& item : vb::split(list, "*"))
    if (const auto key = whole::read(item, whole::kSigned)) keys.insert(*key);
  if (!keys.empty()) {
    std::string marks;
    std::vector<Value> params;
    for (const long long k : keys) {
      marks += marks.empty() ? "?" : ", ?";
      params.emplace_back(k);
    }
    // All or nothing: a failure leaves every vehicle and gives the report.
    auto tx = ctx.db().begin();
    ctx.db().execute("DELETE FROM OA_Car WHERE OAID IN (" + marks + ")", params);
    tx.commit();
  }
  ctx.response.redirect("Car_list.asp");
}

}  // namespace lumora::vehicles::records
