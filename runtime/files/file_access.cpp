// The decision of the /file/ guard over the registered file rules.
#include "runtime/files/file_access.h"

namespace lumora::runtime::inline files {
namespace {

bool isStaff(PageContext& ctx) {
  return ctx.session.get("islongin").toText() == "true" && !ctx.session.get("UserName").isBlank();
}

}  // namespace

bool mayOpenFile(PageContext& ctx, const PageRegistry& pages, std::string_view storedName) {
  bool listed = false;
  for (const auto& rule : pages.fileRules()) {
    switch (rule.answer(ctx, storedName)) {
      case FileAnswer::Open: return true;
      case FileAnswer::Closed: listed = true; break;
      case FileAnswer::NotListed: break;
    }
  }
  return !listed && isStaff(ctx);
}

}  // namespace lumora::runtime::inline files
