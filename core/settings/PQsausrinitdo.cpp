// Stores the site customisation: the one Usr_Init row is added while the
// table is empty and changed in place after; a blank value stores its
// default.
#include "core/settings/pages.h"

#include <string>

#include "runtime/html.h"
#include "runtime/rights.h"
#include "runtime/startup.h"

namespace lumora::core {
namespace {

// Leading and trailing blanks go; other white space stays.
std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void PQsausrinitdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKSYS09")) runtime::endPage();

  const runtime::Settings& settings = ctx.env.settings;
  const std::pair<std::string_view, std::string> fields[] = {
      {"IncName", settings.incName},
      {"TopBgImg", std::string(runtime::kDefaultTopBgImg)},
      {"IncICON", std::string(runtime::kDefaultIncICON)},
      {"IncURL", settings.incURL},
      {"LoginImg", std::string(runtime::kDefaultLoginImg)},
      {"LoginBgImg", std::string(runtime::kDefaultLoginBgImg)},
      {"SysName", std::string(runtime::kDefaultSysName)},
      {"SSS", std::string(runtime::kDefaultSystemModels)},
  };
  auto tx = ctx.db().begin();
  db::Recordset row = ctx.db().openForUpdate("Usr_Init");
  if (row.eof()) row.addNew();
  for (const auto& [name, fallback] : fields) {
    std::string value = trimmed(ctx.request[name].toText());
    if (value.empty()) value = fallback;
    row.set(name == "SSS" ? "SystemModels" : name, value);
  }
  row.update();
  tx.commit();
  ctx.response.redirect("MessageBoxURL.asp?msg=" + url::param("系统客户化成功！") + "&url=SA_UsrInit.asp");
}

}  // namespace lumora::core
