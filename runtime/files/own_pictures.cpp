// The uploaders of the editor's pictures and the picture rows of records.
#include "runtime/files/own_pictures.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/file_access.h"
#include "runtime/frame/startup.h"

namespace lumora::runtime::files {
namespace {

// Does not look for existing rows: a name passed twice gets two rows, so callers sort out what is
// already there. Shown is written as the text "1" or "0", as decided by `shown` for each name.
void insertNames(db::Connection& conn, const Value& sourceId, std::string_view source,
                 const std::vector<std::string>& names, const std::function<bool(const std::string&)>& shown) {
  for (const std::string& name : names)
    conn.execute("INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown) VALUES (?, ?, ?, ?)",
                 {sourceId, std::string(source), name, Value(shown(name) ? "1" : "0")});
}

// The letter stored in UploaderKind; uploaderFrom turns it back and has to change along with it.
char kindLetter(UploaderKind kind) { return kind == UploaderKind::Customer ? 'C' : 'S'; }

}  // namespace

// Names go into IN lists a few hundred at a time: both engines bound the
// values of one statement.
constexpr std::size_t kBatch = 400;

// Calls `each` with consecutive slices and the matching placeholders: 900 names make calls of 400,
// 400 and 100. No names means no call, so a statement with an empty IN list is never built.
void forBatches(const std::vector<std::string>& names,
                const std::function<void(const std::vector<Value>&, const std::string& marks)>& each) {
  for (std::size_t at = 0; at < names.size(); at += kBatch) {
    const std::size_t n = std::min(kBatch, names.size() - at);
    std::vector<Value> values(names.begin() + static_cast<std::ptrdiff_t>(at),
                              names.begin() + static_cast<std::ptrdiff_t>(at + n));
    each(values, db::placeholders(n));
  }
}

// For n = 2 the text ends in FROM (VALUES (?), (?)) AS n, which gives one result row for each name
// passed, found or not. `lookups` is pasted in as SQL and refers to the name as n.column1; the
// names themselves travel only as parameters. n must be at least 1.
std::string perNameSql(std::size_t n, std::string_view lookups) {
  std::string sql = "SELECT n.column1 AS Name, " + std::string(lookups) + " FROM (VALUES ";
  for (std::size_t i = 0; i < n; ++i) sql += i ? ", (?)" : "(?)";
  return sql + ") AS n";
}

// Answers for many names with one indexed look-up each instead of reading all their rows. A blank
// Found means no row, an exact match settles the name, and a row found as "A.jpg" for "a.jpg"
// proves nothing yet, so that name goes to listedAnywhere.
std::unordered_set<std::string> listedNames(db::Connection& conn, const std::vector<std::string>& names) {
  std::unordered_set<std::string> listed;
  std::vector<std::string> again;
  forBatches(names, [&](const std::vector<Value>& values, const std::string&) {
    for (const auto& row : conn.query(perNameSql(values.size(), "(SELECT f.PictureName FROM OA_PictureFile f"
                                                                " WHERE f.PictureName = n.column1 LIMIT 1) AS Found"),
                                      values)) {
      if (row["Found"].isBlank()) continue;
      const std::string name = row["Name"].toText();
      // Another spelling first: its rows are read whole.
      if (row["Found"].toText() == name)
        listed.insert(name);
      else
        again.push_back(name);
    }
  });
  for (const std::string& name : again)
    if (listedAnywhere(conn, name)) listed.insert(name);
  return listed;
}

// {"a.jpg", "b.jpg"} becomes "*a.jpg*b.jpg". The leading star is needed: pictureNames ignores text
// before the first one, and it lets a list be appended to a stored one by plain joining.
std::string starList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += "*" + name;
  return list;
}

// Reads a starred list back in its order, keeping the first of repeated names:
// "*a.jpg**b.jpg*a.jpg" gives a.jpg and b.jpg. Text before the first star is ignored, and so are
// empty names and names longer than 255 bytes.
std::vector<std::string> pictureNames(std::string_view list) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  std::size_t at = list.find('*');
  while (at != std::string_view::npos) {
    const std::size_t next = list.find('*', at + 1);
    std::string name(list.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
    if (!name.empty() && name.size() <= 255 && seen.insert(name).second) out.push_back(std::move(name));
    at = next;
  }
  return out;
}

// dropPictures frees only names that pass here, since a freed name leads to a file being deleted:
// one with a separator could point into another folder.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The hold lasts until the commit, so it belongs inside a transaction and before the tests of who
// else lists the names; an answer read earlier could change before it is acted on.
void holdPictures(db::Connection& conn, const std::vector<std::string>& names) {
  conn.holdAllUntilCommit("OA_PictureFile", names);
}

// The rows are matched here: the database compares names without regard
// to letter case, stored names do not. The first row is mostly of exactly
// the name, so a picture many records list costs one row; the rows are all
// read only when another spelling comes first.
bool listedAnywhere(db::Connection& conn, std::string_view name) {
  const std::vector<Value> params = {std::string(name)};
  for (const auto& row : conn.query("SELECT PictureName FROM OA_PictureFile WHERE PictureName = ? LIMIT 1", params))
    if (row["PictureName"].toText() == name) return true;
  // Also reached when the first query found no row at all; this one then finds none either and the
  // answer is false.
  for (const auto& row : conn.query("SELECT PictureName FROM OA_PictureFile WHERE PictureName = ?", params))
    if (row["PictureName"].toText() == name) return true;
  return false;
}

// Returns those of `names` that a record other than (id, own) holds under an owning source. Rows
// whose Source only shows the picture do not count.
std::unordered_set<std::string> ownedElsewhere(db::Connection& conn, const std::vector<std::string>& names,
                                               const Value& id, std::string_view own) {
  const std::unordered_set<std::string> wanted(names.begin(), names.end());
  std::unordered_set<std::string> out;
  forBatches(names, [&](const std::vector<Value>& values, const std::string& marks) {
    for (const auto& row : conn.query("SELECT SourceID, Source, PictureName FROM OA_PictureFile WHERE PictureName IN (" +
                                          marks + ")",
                                      values)) {
      const std::string name = row["PictureName"].toText();
      if (!wanted.count(name) || !isOwnSource(row["Source"].toText())) continue;
      // Source and id must both match to be the caller's own record: the same id under another
      // owning source is a different record and counts as elsewhere.
      if (row["Source"].toText() == own && row["SourceID"].toText() == id.toText()) continue;
      out.insert(name);
    }
  });
  return out;
}

// Anything but exactly "C" is read as staff, a blank kind included.
Uploader uploaderFrom(const Value& kind, const Value& account) {
  return Uploader{kind.toText() == "C" ? UploaderKind::Customer : UploaderKind::Staff, account.toText()};
}

// Staff is asked first, so a session signed in both ways counts as the staff account. A session
// with neither sign-in gives no uploader.
std::optional<Uploader> sessionUploader(PageContext& ctx) {
  if (isStaffSignedIn(ctx) && !ctx.session.get("UserName").isBlank())
    return Uploader{UploaderKind::Staff, ctx.session.get("UserName").toText()};
  const std::string customer = currentCustomer(ctx);
  if (!customer.empty()) return Uploader{UploaderKind::Customer, customer};
  return std::nullopt;
}

// An upload starts out unlisted from `at` until noteListed clears the stamp. Each call adds a row,
// so a name can have several; uploadersOf goes by the one with the highest UploadID.
void recordUploader(db::Connection& conn, std::string_view storedName, const Uploader& who, const Date& at) {
  conn.execute("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader, UnlistedSince) VALUES (?, ?, ?, ?)",
               {std::string(storedName), std::string(1, kindLetter(who.kind)), who.account, Value(at)});
}

std::optional<Uploader> uploaderOf(db::Connection& conn, std::string_view storedName) {
  const auto found = uploadersOf(conn, {std::string(storedName)});
  if (found.empty()) return std::nullopt;
  return found.begin()->second;
}

std::unordered_map<std::string, Uploader> uploadersOf(db::Connection& conn, const std::vector<std::string>& names) {
  std::unordered_map<std::string, Uploader> found;
  std::vector<std::string> again;
  // The newest record of the name (a name is stored again only once its
  // file has gone), read with one look-up a name: its kind letter, its
  // account and the name as stored, which neither holds a "/".
  forBatches(names, [&](const std::vector<Value>& values, const std::string&) {
    for (const auto& row : conn.query(perNameSql(values.size(), "(SELECT u.UploaderKind || '/' || u.Uploader || '/' ||"
                                                                " u.PictureName FROM OA_PictureUpload u WHERE"
                                                                " u.PictureName = n.column1 ORDER BY u.UploadID DESC"
                                                                " LIMIT 1) AS Newest"),
                                      values)) {
      if (row["Newest"].isBlank()) continue;
      const std::string name = row["Name"].toText(), newest = row["Newest"].toText();
      // "S/li/a.jpg" has its slashes at 1 and 4, giving the kind S, the account li and the name
      // a.jpg. Everything after the second slash is the name, so a name with a folder in it stays
      // whole.
      const std::size_t kind = newest.find('/'), account = newest.find('/', kind + 1);
      // A row that cannot be split this way, or whose name differs from the one asked for even in
      // letter case, is left to the exact read below.
      if (kind == std::string::npos || account == std::string::npos || newest.substr(account + 1) != name) {
        again.push_back(name);
        continue;
      }
      found.insert_or_assign(name, uploaderFrom(Value(newest.substr(0, kind)),
                                                Value(newest.substr(kind + 1, account - kind - 1))));
    }
  });
  // Another spelling's record is the newest: the records of exactly the
  // name are read whole.
  for (const std::string& name : again)
    for (const auto& row : conn.query("SELECT PictureName, UploaderKind, Uploader FROM OA_PictureUpload"
                                      " WHERE PictureName = ? ORDER BY UploadID",
                                      {Value(name)}))
      if (row["PictureName"].toText() == name) found.insert_or_assign(name, uploaderFrom(row["UploaderKind"], row["Uploader"]));
  // The exact reads run in rising UploadID and each match replaces the one before, so the newest
  // record stands. A name without a record is absent.
  return found;
}

// The kinds must agree because a staff member and a customer may carry the same account name. An
// empty account matches nobody, not even another empty one.
bool sameUploader(const Uploader& a, const Uploader& b) {
  return a.kind == b.kind && !a.account.empty() && sameAccount(a.account, b.account);
}

namespace {

// The accounts a stored name could be read as: the part between the time
// and the extension, and that part without "_N", the dialog's further
// picture of one second.
std::vector<std::string> readingsOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // With the extension's dot at position 14 there is no account between the time and the
  // extension, so there is nothing to read.
  if (!isEditorPictureName(name) || dot <= 14) return {};
  const std::string stem(name.substr(14, dot - 14));
  std::vector<std::string> readings = {stem};
  const std::size_t bar = stem.rfind('_');
  // A stem "li_2" is read as both "li_2" and "li", because an account may itself end that way.
  // "li_x" and "_2" keep their single reading: the tail must be digits and something must stand
  // before the bar.
  if (bar != std::string::npos && bar > 0 && bar + 1 < stem.size() &&
      stem.find_first_not_of("0123456789", bar + 1) == std::string::npos)
    readings.push_back(stem.substr(0, bar));
  return readings;
}

// Of the accounts, those a table's UserName holds, by their key, with the
// stored spelling.
std::unordered_map<std::string, std::string> accountsIn(db::Connection& conn, std::string_view table,
                                                        const std::vector<std::string>& accounts) {
  // Keyed by accountKey so that callers find an account however the file name spells it; if two
  // rows share a key, the first one read stays. `table` becomes part of the SQL and has to be a
  // fixed name.
  std::unordered_map<std::string, std::string> found;
  forBatches(accounts, [&](const std::vector<Value>& values, const std::string&) {
    for (const auto& row :
         conn.query("SELECT UserName FROM " + std::string(table) + " WHERE " + conn.textInSql("UserName", values.size()),
                    values))
      found.emplace(accountKey(row["UserName"].toText()), row["UserName"].toText());
  });
  return found;
}

}  // namespace

std::optional<std::string> accountByName(db::Connection& conn, std::string_view name) {
  const auto found = accountsByName(conn, {std::string(name)});
  if (found.empty()) return std::nullopt;
  return found.begin()->second;
}

// Derives the staff account from the file name alone, and only when a single reading fits a single
// account. All readings are gathered first, once per key, so each account table is asked in
// batches rather than once a name.
std::unordered_map<std::string, std::string> accountsByName(db::Connection& conn, const std::vector<std::string>& names) {
  std::vector<std::string> readings;
  std::unordered_set<std::string> seen;
  for (const std::string& name : names)
    for (std::string& r : readingsOf(name))
      if (seen.insert(accountKey(r)).second) readings.push_back(std::move(r));
  const auto staff = accountsIn(conn, "ZQ_UserInfor", readings);
  const auto customers = accountsIn(conn, "ZQ_Customer", readings);
  std::unordered_map<std::string, std::string> out;
  for (const std::string& name : names) {
    std::optional<std::string> account;
    // Counts fits over both tables. For "li_2" with only a staff account li the count is 1 and li
    // is returned. If li_2 is staff too, or li is also a customer, it is 2 and the name is left
    // out.
    int fits = 0;
    for (const std::string& r : readingsOf(name)) {
      if (const auto it = staff.find(accountKey(r)); it != staff.end()) {
        account = it->second;
        ++fits;
      }
      if (customers.count(accountKey(r))) ++fits;
    }
    // A lone customer match also counts 1 but sets no account, so it yields nothing.
    if (fits == 1 && account) out.emplace(name, *account);
  }
  return out;
}

// Removes a record's picture rows and returns the names whose files may go. The files are not
// touched here: the caller deletes them once the transaction has committed, since a rollback would
// bring back the rows but not the files.
std::vector<std::string> dropPictures(PageContext& ctx, const Value& id, const PictureSources& sources) {
  auto& conn = ctx.db();
  const std::vector<std::string> own = listedPictures(conn, id, sources.own);
  const std::vector<std::string> shown = listedPictures(conn, id, sources.shown);
  std::vector<std::string> all = own;
  all.insert(all.end(), shown.begin(), shown.end());
  // The lists have to be read before the rows are removed, and the names held before testing who
  // else lists them, so that a save cannot list one between the test and the commit.
  holdPictures(conn, all);
  // This record's rows must be gone before the tests below, or each of its pictures would still
  // appear to be listed.
  removePictures(conn, id, sources.own);
  removePictures(conn, id, sources.shown);
  std::vector<std::string> freed;
  std::unordered_set<std::string> freedSet;
  // A picture this record merely showed is freed only if its upload was recorded; without such a
  // record its file stays.
  const std::unordered_set<std::string> recorded = [&] {
    std::unordered_set<std::string> out;
    for (const auto& [name, who] : uploadersOf(conn, shown)) out.insert(name);
    return out;
  }();
  // For the record's own pictures only OA_PictureFile is asked, whereas the shown ones below must
  // also be absent from the other listings. freedSet keeps a name found in both lists from being
  // returned twice.
  for (const std::string& name : own)
    // A picture that other records still show stays for their readers.
    if (isPlainName(name) && !listedAnywhere(conn, name) && freedSet.insert(name).second) freed.push_back(name);
  for (const std::string& name : shown)
    // One whose owning record went while this one showed it: nothing owns
    // it now, and nothing else lists it.
    if (isPlainName(name) && recorded.count(name) && !freedSet.count(name) && !listedByAnyRecord(ctx, name) &&
        freedSet.insert(name).second)
      freed.push_back(name);
  // The upload records go in the same transaction as the picture rows, so a rollback restores both
  // together.
  forBatches(freed, [&](const std::vector<Value>& values, const std::string& marks) {
    conn.execute("DELETE FROM OA_PictureUpload WHERE PictureName IN (" + marks + ")", values);
  });
  // The names not freed may have lost their last picture row. noteUnlisted passes over those still
  // listed and starts the waiting time of the others.
  std::vector<std::string> kept;
  for (const std::string& name : all)
    if (!freedSet.count(name)) kept.push_back(name);
  noteUnlisted(conn, kept, ctx.universalNow());
  return freed;
}

// Here nameColumn holds the record's key rather than a file name. The filled pictureSources mark
// that difference: listedUploadNames skips such a listing and recordsListing uses it only to name
// the record behind a picture row.
FileListing pictureListing(const PictureKind& kind, std::function<PictureReaders(PageContext&)> readers) {
  FileListing listing{std::string(kind.table) + " r", "r." + std::string(kind.key), {}, "", {},
                      {std::string(kind.sources.own), std::string(kind.sources.shown)}};
  listing.readers = std::move(readers);
  return listing;
}

// Limits readers to records whose `column` holds the session's account. The account is passed as a
// parameter while `column` goes into the condition text. A session not signed in, or without a
// UserName, gets a default PictureReaders.
PictureReaders readByOwner(PageContext& ctx, std::string_view column) {
  if (ctx.session.get("islongin").toText() != "true" || ctx.session.get("UserName").isBlank()) return {};
  return {PictureReaders::Reach::Some, accountIsSql(column), {ctx.session.get("UserName")}};
}

// Reads the starred lists of OA_Picture, not the rows of OA_PictureFile. Several rows for one
// record are merged in reading order, with repeated names dropped.
std::vector<std::string> listedPictures(db::Connection& conn, const Value& sourceId, std::string_view source) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const auto& row : conn.query("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = ?",
                                    {sourceId, std::string(source)}))
    for (std::string& name : pictureNames(row["PictureName"].toText()))
      if (seen.insert(name).second) names.push_back(std::move(name));
  return names;
}

// Marks each name of the list as shown; the overload below lets the caller choose.
void appendPictures(db::Connection& conn, const Value& sourceId, std::string_view source, const std::string& list) {
  const std::vector<std::string> names = pictureNames(list);
  appendPictures(conn, sourceId, source, names, std::unordered_set<std::string>(names.begin(), names.end()));
}

void appendPictures(db::Connection& conn, const Value& sourceId, std::string_view source,
                    const std::vector<std::string>& names, const std::unordered_set<std::string>& shown) {
  if (names.empty()) return;
  const db::Recordset rs =
      conn.query("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = ?", {sourceId, std::string(source)});
  const std::string before = rs.eof() ? std::string() : rs["PictureName"].toText();
  const std::vector<std::string> listed = pictureNames(before);
  const std::unordered_set<std::string> had(listed.begin(), listed.end());
  // Names already listed get no second OA_PictureFile row, and their Shown mark stays as it was;
  // markShown is what changes it.
  std::vector<std::string> added;
  for (const std::string& name : names)
    if (!had.count(name)) added.push_back(name);
  // Joins on all names, also those listed before: "*a.jpg" with a.jpg and b.jpg becomes
  // "*a.jpg*a.jpg*b.jpg". Readers through pictureNames see each once.
  const std::string list = before + starList(names);
  if (rs.eof()) {
    conn.execute("INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES (?, ?, ?)",
                 {sourceId, std::string(source), list});
  } else {
    conn.execute("UPDATE OA_Picture SET PictureName = ? WHERE SourceID = ? AND Source = ?",
                 {list, sourceId, std::string(source)});
  }
  insertNames(conn, sourceId, source, added, [&](const std::string& name) { return shown.count(name) > 0; });
}

void markShown(db::Connection& conn, const Value& sourceId, std::string_view source,
               const std::vector<std::string>& names, bool shown) {
  forBatches(names, [&](const std::vector<Value>& values, const std::string& marks) {
    // The order follows the placeholders: the mark, the record's two keys, then the names. A full
    // batch therefore binds 403 values, which matters if kBatch is raised.
    std::vector<Value> params = {Value(shown ? "1" : "0"), sourceId, std::string(source)};
    params.insert(params.end(), values.begin(), values.end());
    conn.execute("UPDATE OA_PictureFile SET Shown = ? WHERE SourceID = ? AND Source = ? AND PictureName IN (" + marks +
                     ")",
                 params);
  });
}

// Clears both forms of the list, the rows by name and the starred text, so that they stay in step.
// Upload records and files are left alone, and whoever needs the names must read them beforehand.
void removePictures(db::Connection& conn, const Value& sourceId, std::string_view source) {
  conn.execute("DELETE FROM OA_PictureFile WHERE SourceID = ? AND Source = ?", {sourceId, std::string(source)});
  conn.execute("DELETE FROM OA_Picture WHERE SourceID = ? AND Source = ?", {sourceId, std::string(source)});
}

// Ends the waiting time of names a record now lists. Rows without a stamp are not rewritten.
void noteListed(db::Connection& conn, const std::vector<std::string>& names) {
  forBatches(names, [&](const std::vector<Value>& values, const std::string& marks) {
    conn.execute("UPDATE OA_PictureUpload SET UnlistedSince = NULL WHERE UnlistedSince IS NOT NULL AND PictureName IN (" +
                     marks + ")",
                 values);
  });
}

// Call it after the picture rows have been removed, as it judges by what OA_PictureFile holds now.
// A row with Shown "0" still counts as listed.
void noteUnlisted(db::Connection& conn, const std::vector<std::string>& names, const Date& at) {
  const std::unordered_set<std::string> listed = listedNames(conn, names);
  std::vector<std::string> unlisted;
  for (const std::string& name : names)
    if (!listed.count(name)) unlisted.push_back(name);
  forBatches(unlisted, [&](const std::vector<Value>& values, const std::string& marks) {
    std::vector<Value> params = {Value(at)};
    params.insert(params.end(), values.begin(), values.end());
    // Only an empty stamp is set, so noting a name again does not restart its waiting time.
    conn.execute("UPDATE OA_PictureUpload SET UnlistedSince = ? WHERE UnlistedSince IS NULL AND PictureName IN (" +
                     marks + ")",
                 params);
  });
}

// Refills OA_PictureFile from the starred lists of OA_Picture. Those lists carry no Shown mark, so
// each picture comes back as shown. Emptying and refilling share one transaction, so other
// connections do not see the table half filled once it commits.
void rebuildPictureFiles(db::Connection& conn) {
  auto tx = conn.begin();
  conn.execute("DELETE FROM OA_PictureFile");
  for (const auto& row : conn.query("SELECT SourceID, Source, PictureName FROM OA_Picture"))
    insertNames(conn, row["SourceID"], row["Source"].toText(), pictureNames(row["PictureName"].toText()),
                [](const std::string&) { return true; });
  tx.commit();
}

}  // namespace lumora::runtime::files
