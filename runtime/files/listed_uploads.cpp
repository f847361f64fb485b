/*
 * Collects the stored names that a database's records list, and describes the records behind given
 * names. Both functions walk the same two sources: the picture rows of OA_PictureFile once, then
 * each registered listing that has no pictureSources. A listing's table is checked before its rows
 * are read. Values from the rows pass through shownValue before they enter a description, while
 * the names used as keys stay exactly as stored.
 */
#include "runtime/files/listed_uploads.h"

#include <set>

#include "runtime/files/own_pictures.h"

namespace lumora::runtime::files {

namespace {

// Relies on the FROM text beginning with the table: "OA_MeetingReg r" gives "OA_MeetingReg", and a
// text without a space is returned whole.
std::string tableOf(const std::string& from) { return from.substr(0, from.find(' ')); }

// "a.FileName" → "FileName"; an expression (a CASE, a call) is no column.
std::string columnOf(const std::string& expression) {
  // An empty result tells recordsListing to leave that value out of its description.
  if (expression.find_first_of(" ()'") != std::string::npos) return "";
  const auto dot = expression.rfind('.');
  return dot == std::string::npos ? expression : expression.substr(dot + 1);
}

// A value written by whoever wrote the row, for a terminal and a log: no
// control characters, and at most 40 characters (whole UTF-8 ones).
std::string shownValue(std::string_view raw) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c < 0x20 || c == 0x7f) continue;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so the cut falls only in front of a new
    // character: at the 41st, the first 40 are returned with the ellipsis.
    if ((c & 0xC0) != 0x80 && ++chars > 40) return out + "…";
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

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
    std::string sql = "SELECT DISTINCT " + listing.nameColumn + " FROM " + listing.from;
    if (!listing.condition.empty()) sql += " WHERE (" + listing.condition + ")";
    collect(tableOf(listing.from), sql);
  }
  return {names.begin(), names.end()};
}

std::map<std::string, std::vector<std::string>> recordsListing(db::Connection& conn, const PageRegistry& pages,
                                                               const std::vector<std::string>& names) {
  std::map<std::string, std::vector<std::string>> out;
  // The IN test may also return rows that spell a name in another letter case; only an exact match
  // with this set is reported.
  const std::set<std::string> wanted(names.begin(), names.end());
  // The record a picture row's Source stands for: its table and key.
  std::map<std::string, std::pair<std::string, std::string>> kinds;
  // Both sources of one picture kind lead to the same table and key: "OA_MeetingReg r" with
  // "r.OAID" becomes OA_MeetingReg and OAID.
  for (const auto& [name, listing] : pages.fileListings())
    for (const std::string& source : listing.pictureSources)
      kinds[source] = {tableOf(listing.from), columnOf(listing.nameColumn)};
  if (conn.tableExists("OA_PictureFile"))
    forBatches(names, [&](const std::vector<Value>& values, const std::string& marks) {
      for (const auto& row : conn.query("SELECT PictureName, Source, SourceID FROM OA_PictureFile WHERE PictureName IN (" +
                                            marks + ") ORDER BY PictureName, Source, SourceID",
                                        values)) {
        const std::string name = row["PictureName"].toText();
        if (!wanted.count(name)) continue;
        const std::string source = shownValue(row["Source"].toText()), id = shownValue(row["SourceID"].toText());
        // The look-up takes the Source as stored, because the shortened text in `source` could
        // miss its kind.
        const auto kind = kinds.find(row["Source"].toText());
        out[name].push_back(kind == kinds.end()
                                ? "OA_PictureFile Source=" + source + " SourceID=" + id
                                : kind->second.first + " " + kind->second.second + "=" + id +
                                      "，OA_PictureFile Source=" + source);
      }
    });
  for (const auto& [listingName, listing] : pages.fileListings()) {
    if (!listing.pictureSources.empty() || !conn.tableExists(tableOf(listing.from))) continue;
    std::string select = "SELECT " + listing.nameColumn;
    for (const std::string& c : listing.columns) select += ", " + c;
    select += " FROM " + listing.from + " WHERE ";
    // Without the parentheses, a condition such as a = 1 OR b = 2 would bind its second half to
    // the name test alone and let in any row with a = 1.
    if (!listing.condition.empty()) select += "(" + listing.condition + ") AND ";
    const std::string head = tableOf(listing.from) + " " + columnOf(listing.nameColumn) + "=";
    forBatches(names, [&](const std::vector<Value>& values, const std::string& marks) {
      for (const auto& row : conn.query(select + listing.nameColumn + " IN (" + marks + ")", values)) {
        const std::string name = row[0].toText();
        if (!wanted.count(name)) continue;
        std::string said = head + shownValue(name);
        // The name is result column 0, so listing column i is read at i + 1. Expressions are
        // selected but not shown, which keeps these positions aligned.
        for (std::size_t i = 0; i < listing.columns.size(); ++i)
          if (const std::string column = columnOf(listing.columns[i]); !column.empty())
            said += "，" + column + "=" + shownValue(row[static_cast<int>(i + 1)].toText());
        out[name].push_back(std::move(said));
      }
    });
  }
  return out;
}

}  // namespace lumora::runtime::files
