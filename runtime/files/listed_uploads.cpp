#include "runtime/files/listed_uploads.h"

#include <set>

namespace lumora::runtime::files {

std::vector<std::string> listedUploadNames(db::Connection& conn, const PageRegistry& pages) {
  std::set<std::string> names;
  const auto collect = [&](const std::string& table, const std::string& sql) {
    if (!conn.tableExists(table)) return;
    for (const db::Row& r : conn.query(sql)) {
      const std::string name = r[0].toText();
      if (!name.empty()) names.insert(name);
    }
  };
  collect("OA_PictureFile", "SELECT DISTINCT PictureName FROM OA_PictureFile");
  for (const auto& [name, listing] : pages.fileListings()) {
    if (!listing.pictureSources.empty()) continue;  // their rows are OA_PictureFile's
    const std::string table = listing.from.substr(0, listing.from.find(' '));
    std::string sql = "SELECT DISTINCT " + listing.nameColumn + " FROM " + listing.from;
    if (!listing.condition.empty()) sql += " WHERE (" + listing.condition + ")";
    collect(table, sql);
  }
  return {names.begin(), names.end()};
}

}  // namespace lumora::runtime::files
