// The panoramas records hold, and their listing.
#include "runtime/files/panoramas.h"

#include <algorithm>
#include <map>

#include "platform/http/host.h"
#include "platform/value/vb.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/text/link_address.h"

namespace lumora::runtime::files {
namespace {

// The zdlx text by which panoramaFields picks its rows from Usr_Fields. It must match the stored
// text, since every look-up and listing below starts from those rows.
constexpr std::string_view kPanoramaType = "环视影像型";

// RFC 3986's removal of "." and ".." segments from an absolute path, as a
// browser resolves an address before it asks for it.
std::string withoutDotSegments(std::string_view path) {
  // The path must begin with "/", as the first segment is read from position 1. "/file/x/../a.jpg"
  // keeps "file" and "x", drops "x" at the "..", and gives "/file/a.jpg"; a ".." at the root has
  // nothing to drop and is ignored. The pieces are views into the argument, so the result is built
  // as a string of its own.
  std::vector<std::string_view> kept;
  std::size_t at = 1;  // past the leading "/"
  bool endsInFolder = false;
  for (;;) {
    const std::size_t slash = path.find('/', at);
    const std::string_view part = path.substr(at, slash == std::string_view::npos ? path.npos : slash - at);
    endsInFolder = part == "." || part == "..";
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (part != ".") {
      kept.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    at = slash + 1;
  }
  std::string out;
  for (const std::string_view part : kept) out += "/" + std::string(part);
  // A path that ends in "." or ".." names a folder: "/a/b/.." gives "/a/", not "/a". A path with
  // nothing left gives "/".
  if (endsInFolder || out.empty()) out += "/";
  return out;
}

// The tables a panorama field's column may stand in.
std::optional<std::string> panoramaTable(std::string_view name) {
  // The fixed spelling is returned whatever the case of the stored name, so that fields of one
  // table fall under one key in columnsByTable.
  for (const std::string_view fixed : {"ZQ_Customer", "Assets", "OA_Car_Apply", "OA_MeetingRoom_Apply"})
    if (iequals(name, fixed)) return std::string(fixed);
  constexpr std::string_view kPrefix = "OA_Lumora_";
  // The prefix alone is refused here, since std::stoll throws on an empty string.
  if (name.size() <= kPrefix.size() || !iequals(name.substr(0, kPrefix.size()), kPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size());
  // Twelve digits at most keep std::stoll within its range, and digits alone rule out a sign or
  // trailing text. The name is then made anew from the number, so "OA_Lumora_007" is looked up as
  // table 7.
  if (digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return db::userTableName(std::stoll(std::string(digits)));
}

// The fields' columns of each table, each table once.
std::map<std::string, std::vector<std::string>> columnsByTable(const std::vector<PanoramaField>& fields) {
  std::map<std::string, std::vector<std::string>> out;
  for (const PanoramaField& f : fields) out[f.table].push_back(f.column);
  return out;
}

// The pictures the values show, each once, in order.
std::vector<std::string> picturesOf(const std::vector<std::string>& values) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const std::string& value : values)
    if (std::optional<std::string> name = panoramaPicture(value); name && seen.insert(*name).second)
      names.push_back(std::move(*name));
  return names;
}

// The test of a column for values that hold the pattern bound to it, or
// any escape the host decodes (a name can hide behind one).
std::string mayName(db::Driver& d, const std::string& column) {
  // Each call adds one "?", so a caller binds exactly one pattern for it. The second test finds a
  // literal percent sign, the "\" taking its wildcard meaning away. The whole test lets through
  // more than it seeks (an "_" in a bound name matches any character), so rows it finds still have
  // to be resolved by panoramaPicture.
  return "(" + d.quoteIdent(column) + " LIKE ? OR " + d.quoteIdent(column) + " LIKE '%\\%%' ESCAPE '\\')";
}

}  // namespace

std::optional<std::string> panoramaPicture(std::string_view value) {
  const std::string address = vb::trim(value);
  if (address.empty() || !isLinkAddress(address)) return std::nullopt;
  std::string_view a = address;
  std::string path;
  const std::size_t scheme = a.find("://");
  if (scheme != std::string_view::npos && scheme < a.find_first_of("/?#")) {
    // Any host: the site is reached under several names.
    const std::string_view rest = a.substr(scheme + 3);
    const std::size_t pathAt = rest.find_first_of("/?#");
    path = pathAt == std::string_view::npos || rest[pathAt] != '/' ? "/" : std::string(rest.substr(pathAt));
  } else {
    // A relative address is read from the root of the site.
    path = a.front() == '/' ? std::string(a) : "/" + std::string(a);
  }
  // The query goes first, so that slashes and dots within it are not taken for path segments.
  path = withoutDotSegments(path.substr(0, path.find_first_of("?#")));
  // The stored file as the host reads the address.
  std::optional<std::string> name = http::uploadStoredPath(path);
  if (!name || !isPlainName(*name) || !isEditorPictureName(*name)) return std::nullopt;
  return name;
}

std::vector<PanoramaField> panoramaFields(db::Connection& conn) {
  std::vector<PanoramaField> fields;
  std::map<std::string, std::vector<std::string>> columns;
  for (const auto& field : conn.query("SELECT TableName, zdmc FROM Usr_Fields WHERE zdlx = ?", {std::string(kPanoramaType)})) {
    const std::optional<std::string> table = panoramaTable(field["TableName"].toText());
    const std::string column = field["zdmc"].toText();
    if (!table || column.empty()) continue;
    // Columns are read once for each table, however many fields it has.
    if (!columns.count(*table)) columns[*table] = conn.columnsOf(*table);
    const std::vector<std::string>& existing = columns[*table];
    const auto found = std::find_if(existing.begin(), existing.end(), [&](const std::string& c) { return iequals(c, column); });
    // A described field whose column the table lacks is left out, as a query naming it would fail.
    // The table's own spelling of the column is kept, not the description's.
    if (found != existing.end()) fields.push_back({*table, *found});
  }
  return fields;
}

// The values come back as one flat list that no longer tells which record or column each came
// from. Keys without a row add nothing.
std::vector<std::string> panoramaValuesOf(db::Connection& conn, std::string_view table, std::string_view keyColumn,
                                          const std::vector<Value>& keys) {
  std::vector<std::string> columns;
  for (const PanoramaField& f : panoramaFields(conn))
    if (iequals(f.table, table)) columns.push_back(f.column);
  std::vector<std::string> values;
  if (columns.empty() || keys.empty()) return values;
  db::Driver& d = conn.driver();
  std::string select;
  for (const std::string& c : columns) select += (select.empty() ? "" : ", ") + d.quoteIdent(c);
  // The keys go 400 to a query, to bound its parameters: 900 keys make queries of 400, 400 and
  // 100.
  for (std::size_t at = 0; at < keys.size(); at += 400) {
    const std::vector<Value> part(keys.begin() + static_cast<std::ptrdiff_t>(at),
                                  keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), at + 400)));
    for (const auto& row : conn.query("SELECT " + select + " FROM " + d.quoteIdent(table) + " WHERE " +
                                          d.quoteIdent(keyColumn) + " IN (" + db::placeholders(part.size()) + ")",
                                      part))
      for (int i = 0; i < row.size(); ++i) values.push_back(row[i].toText());
  }
  return values;
}

std::vector<std::string> everyPanoramaValue(db::Connection& conn, std::string_view table, std::string_view column) {
  std::vector<std::string> values;
  db::Driver& d = conn.driver();
  for (const PanoramaField& f : panoramaFields(conn)) {
    // An empty column name stands for every panorama column of the table.
    if (!iequals(f.table, table) || (!column.empty() && !iequals(f.column, column))) continue;
    for (const auto& row : conn.query("SELECT " + d.quoteIdent(f.column) + " AS V FROM " + d.quoteIdent(f.table) +
                                      " WHERE " + mayName(d, f.column),
                                      {Value("%file/%")}))
      values.push_back(row["V"].toText());
  }
  return values;
}

// A value names its picture somewhere in its text, so the rows that may
// hold a name are found by a pattern of it; each is resolved as its form
// shows it. No index serves the pattern: an edit or a delete reads each
// panorama column once.
std::unordered_set<std::string> heldPanoramas(db::Connection& conn, const std::vector<std::string>& names) {
  std::unordered_set<std::string> held;
  // Without names the WHERE clause below would be empty and the SQL invalid.
  if (names.empty()) return held;
  const std::unordered_set<std::string> wanted(names.begin(), names.end());
  db::Driver& d = conn.driver();
  for (const auto& [table, columns] : columnsByTable(panoramaFields(conn))) {
    std::string select, where;
    std::vector<Value> params;
    for (const std::string& c : columns) {
      select += (select.empty() ? "" : ", ") + d.quoteIdent(c);
      for (const std::string& name : names) {
        where += (where.empty() ? "" : " OR ") + mayName(d, c);
        // Patterns are bound in the order their tests are written: for columns A, B and names x, y
        // that is A-x, A-y, B-x, B-y.
        params.emplace_back("%" + name + "%");
      }
    }
    for (const auto& row : conn.query("SELECT " + select + " FROM " + d.quoteIdent(table) + " WHERE " + where, params))
      for (int i = 0; i < row.size(); ++i)
        if (const std::optional<std::string> name = panoramaPicture(row[i].toText()); name && wanted.count(*name))
          held.insert(*name);
  }
  return held;
}

std::vector<HeldPanorama> panoramaHolders(db::Connection& conn) {
  std::vector<HeldPanorama> held;
  db::Driver& d = conn.driver();
  for (const auto& [table, columns] : columnsByTable(panoramaFields(conn))) {
    const bool customers = iequals(table, "ZQ_Customer");
    const std::vector<std::string> all = conn.columnsOf(table);
    const bool writers = std::any_of(all.begin(), all.end(), [](const std::string& c) { return iequals(c, "UserName"); });
    // NULL fills the first place where the table has no UserName, so that the panorama values
    // start at index 1 in either case.
    std::string select = writers ? "UserName" : "NULL";
    std::string where;
    std::vector<Value> params;
    for (const std::string& c : columns) {
      select += ", " + d.quoteIdent(c);
      where += (where.empty() ? "" : " OR ") + mayName(d, c);
      params.emplace_back("%file/%");
    }
    for (const auto& row : conn.query("SELECT " + select + " FROM " + d.quoteIdent(table) + " WHERE " + where, params)) {
      std::vector<std::string> values;
      for (int i = 1; i < row.size(); ++i) values.push_back(row[i].toText());
      // A record showing one picture in two columns gives one entry; two records showing it give
      // two. The UserName goes into a different member for ZQ_Customer than for the other tables.
      for (std::string& name : picturesOf(values))
        held.push_back({std::move(name), table, customers ? row[0].toText() : "", customers ? "" : row[0].toText()});
    }
  }
  return held;
}

std::vector<std::string> everyHeldPanorama(db::Connection& conn) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (HeldPanorama& h : panoramaHolders(conn))
    if (seen.insert(h.name).second) names.push_back(std::move(h.name));
  return names;
}

namespace {

// Of the names, held already, those no saved record shows leave the list.
void unlistUnheld(db::Connection& conn, const std::vector<std::string>& names, const Date& at) {
  // Reads the records as they stand now, so the edit or delete must be written before this runs;
  // otherwise the old value still counts as showing the picture and its row stays. Callers hold
  // the names first, inside their transaction.
  const std::unordered_set<std::string> stillHeld = heldPanoramas(conn, names);
  std::vector<std::string> unheld;
  for (const std::string& name : names)
    if (!stillHeld.count(name)) unheld.push_back(name);
  forBatches(unheld, [&](const std::vector<Value>& batch, const std::string& marks) {
    conn.execute("DELETE FROM Usr_Panorama WHERE PictureName IN (" + marks + ")", batch);
  });
  noteUnlisted(conn, unheld, at);
}

}  // namespace

// Compares what the record shows now with what it showed before: from a, b to b, c, the names b
// and c may be listed and a may be unlisted.
void listPanoramas(PageContext& ctx, const std::vector<std::string>& values, const std::vector<std::string>& before) {
  const std::vector<std::string> names = picturesOf(values);
  const std::unordered_set<std::string> now(names.begin(), names.end());
  std::vector<std::string> gone;
  for (std::string& name : picturesOf(before))
    if (!now.count(name)) gone.push_back(std::move(name));
  const std::optional<Uploader> me = sessionUploader(ctx);
  // Without an uploader nothing can be listed, but pictures that went out of the record still have
  // to be unlisted.
  if ((names.empty() || !me) && gone.empty()) return;
  auto& db = ctx.db();
  auto tx = db.begin();
  // Held as the sweep holds what it removes.
  std::vector<std::string> held = names;
  held.insert(held.end(), gone.begin(), gone.end());
  // The hold lasts until the transaction ends, so it comes after begin and before the uploaders
  // and rows are read. Both sets are held in one call.
  holdPictures(db, held);
  std::vector<std::string> listed;
  if (me) {
    const auto uploaders = uploadersOf(db, names);
    for (const std::string& name : names) {
      const auto it = uploaders.find(name);
      // Only the session's own uploads are listed; a picture of another uploader, or with none
      // recorded, is passed over.
      if (it == uploaders.end() || !sameUploader(it->second, *me)) continue;
      bool there = false;
      for (const auto& row : db.query("SELECT PictureName FROM Usr_Panorama WHERE PictureName = ?", {Value(name)}))
        there = there || row["PictureName"].toText() == name;
      if (!there)
        db.execute("INSERT INTO Usr_Panorama (PictureName, Uploader) VALUES (?, ?)",
                   {Value(name), me->kind == UploaderKind::Customer ? Value(me->account) : Value::null()});
      // Noted also when the row was there already.
      listed.push_back(name);
    }
  }
  noteListed(db, listed);
  unlistUnheld(db, gone, ctx.universalNow());
  tx.commit();
}

// For records that are cleared or deleted: call it with their old values once the rows no longer
// hold them, as unlistUnheld keeps each picture some row still shows.
void unlistPanoramas(db::Connection& conn, const std::vector<std::string>& values, const Date& at) {
  const std::vector<std::string> names = picturesOf(values);
  if (names.empty()) return;
  auto tx = conn.begin();
  holdPictures(conn, names);
  unlistUnheld(conn, names, at);
  tx.commit();
}

}  // namespace lumora::runtime::files
