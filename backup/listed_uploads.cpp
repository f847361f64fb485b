/*
 * Binds the listing functions of the runtime to one shared registry of pages and hands them out as
 * callables that fit the backup's options.
 */
#include "backup/listed_uploads.h"

#include "libs/all_pages.h"
#include "platform/db/db.h"
#include "runtime/files/listed_uploads.h"

namespace lumora::backup {

namespace {

// Filled on the first call and kept until the process ends, so the returned reference stays valid
// for the callables.
const runtime::PageRegistry& thePages() {
  static const runtime::PageRegistry pages = [] {
    runtime::PageRegistry p;
    libs::registerAllPages(p);
    return p;
  }();
  return pages;
}

}  // namespace

std::function<std::vector<std::string>(db::Connection&, const std::string&)> listedUploadsOfThePages() {
  // The database's name is ignored: the connection alone decides what is read.
  return [](db::Connection& conn, const std::string&) { return runtime::listedUploadNames(conn, thePages()); };
}

std::function<std::map<std::string, std::vector<std::string>>(db::Connection&, const std::string&,
                                                              const std::vector<std::string>&)>
listingRecordsOfThePages() {
  return [](db::Connection& conn, const std::string&, const std::vector<std::string>& names) {
    return runtime::recordsListing(conn, thePages(), names);
  };
}

}  // namespace lumora::backup
