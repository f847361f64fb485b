#include "backup/listed_uploads.h"

#include "libs/all_pages.h"
#include "platform/db/db.h"
#include "runtime/files/listed_uploads.h"

namespace lumora::backup {

std::function<std::vector<std::string>(const std::string&)> listedUploadsOfThePages() {
  return [](const std::string& connectString) {
    static const runtime::PageRegistry pages = [] {
      runtime::PageRegistry p;
      libs::registerAllPages(p);
      return p;
    }();
    auto conn = db::defaultFactory()->open(connectString);
    return runtime::listedUploadNames(*conn, pages);
  };
}

}  // namespace lumora::backup
