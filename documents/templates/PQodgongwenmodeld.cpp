// Deletes the checked text templates, in one transaction, and reloads the list.
#include "documents/templates/pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/access/rights.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::templates {

void PQodgongwenmodeld::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC05")) runtime::endPage();
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();
  std::vector<long long> keys;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t star = std::min(list.find('*', from), list.size());
    const std::string item = list.substr(from, star - from);
    from = star + 1;
    // Items that are empty or no whole number are skipped.
    if (const auto key = whole::read(item, whole::kKey)) keys.push_back(*key);
  }
  std::vector<std::string> freed;
  {
    // All or none: a failure keeps every template and reports it.
    auto tx = ctx.db().begin();
    for (const long long key : keys) {
      if (ctx.db().execute("DELETE FROM OD_GongWenModel WHERE OAID = ?", {key}) == 0) continue;
      for (std::string& name :
           runtime::dropPictures(ctx, Value(key), runtime::kDocumentTemplatePictures.sources))
        freed.push_back(std::move(name));
    }
    tx.commit();
  }
  runtime::removeUploads(ctx, freed);
  ctx.conn.reset();
  ctx.response.redirect("OD_GongWenModelList.asp");
}

}  // namespace lumora::documents::templates
