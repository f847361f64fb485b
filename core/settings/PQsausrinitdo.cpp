// Stores the site customisation: the one Usr_Init row is added while the
// table is empty and changed in place after; a blank value stores its
// default.
#include "core/settings/pages.h"

#include "core/settings/site_defaults.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

#include <string>

namespace lumora::core::settings {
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

  // Read and stored in this order; SSS is the module list.
  constexpr std::string_view kFields[] = {"IncName", "TopBgImg", "IncICON", "IncURL",
                                          "LoginImg", "LoginBgImg", "SysName", "SSS"};
  auto tx = ctx.db().begin();
  db::Recordset row = ctx.db().openForUpdate("Usr_Init");
  if (row.eof()) row.addNew();
  for (std::string_view name : kFields) {
    std::string value = trimmed(ctx.request[name].toText());
    if (value.empty()) value = settings::siteDefault(ctx.env.settings, name);
    row.set(name == "SSS" ? "SystemModels" : name, value);
  }
  row.update();
  tx.commit();
  runtime::messageBoxURL(ctx, 0, "系统客户化成功！", "SA_UsrInit.asp");
}

}  // namespace lumora::core::settings
