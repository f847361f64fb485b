#include "backup/listed_uploads.h"

#include "libs/all_pages.h"
#include "platform/db/db.h"
#include "runtime/files/listed_uploads.h"

namespace lumora::backup {

namespace {

const runtime::PageRegistry& thePages() {
  static const runtime::PageRegistry pages = [] {
    runtime::PageRegistry p;
    libs::registerAllPages(p);
    return p;
  }();
  return pages;
}

}  // namespace

std::function<std::vector<std::string>(const std::string&)> listedUploadsOfThePages() {
  return [](const std::string& connectString) {
    auto conn = db::defaultFactory()->open(connectString);
    return runtime::listedUploadNames(*conn, thePages());
  };
}

std::function<std::map<std::string, std::vector<std::string>>(const std::string&, const std::vector<std::string>&)>
listingRecordsOfThePages() {
  return [](const std::string& connectString, const std::vector<std::string>& names) {
    auto conn = db::defaultFactory()->open(connectString);
    return runtime::recordsListing(*conn, thePages(), names);
  };
}

}  // namespace lumora::backup
