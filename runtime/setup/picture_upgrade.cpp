// The upgrade of the pictures rich texts show.
#include "runtime/setup/picture_upgrade.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/output/picture_listing.h"

namespace lumora::runtime::setup {
namespace {

// Bodies can be large: records are read a few at a time, by key.
constexpr long long kBatch = 200;

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// What the upgrade knows of each picture it meets: its uploader, read once
// (and recorded when the name decides it), and whether a record listed it
// before the upgrade began to list the bodies' pictures.
class Pictures {
 public:
  explicit Pictures(db::Connection& conn) : conn_(conn) {}

  std::optional<Uploader> uploader(const std::string& name) {
    const auto known = uploaders_.find(name);
    if (known != uploaders_.end()) return known->second;
    std::optional<Uploader> found = uploaderOf(conn_, name);
    if (!found)
      if (const std::optional<std::string> account = accountByName(conn_, name)) {
        found = Uploader{UploaderKind::Staff, *account};
        recordUploader(conn_, name, *found, db::databaseUniversalNow());
      }
    uploaders_.emplace(name, found);
    return found;
  }

  // Asked before the bodies' listing writes the name: the answer is kept.
  bool listedBefore(const std::string& name) {
    const auto known = listed_.find(name);
    if (known != listed_.end()) return known->second;
    bool listed = listedAnywhere(conn_, name);
    for (const auto& row : conn_.query("SELECT PictureName FROM Usr_Panorama WHERE PictureName = ?", {name}))
      listed = listed || row["PictureName"].toText() == name;
    listed_.emplace(name, listed);
    return listed;
  }

 private:
  db::Connection& conn_;
  std::map<std::string, std::optional<Uploader>> uploaders_;
  std::map<std::string, bool> listed_;
};

// The record's author as an uploader; none when the kind keeps none or the
// record has gone.
struct Record {
  bool found = false;
  std::optional<Uploader> author;
};

Record recordOf(db::Connection& conn, const PictureKind& kind, const Value& id) {
  const std::string author = kind.author.empty() ? "NULL" : std::string(kind.author);
  const db::Recordset rs = conn.query("SELECT " + author + " AS Author, " + std::string(kind.authorKind) +
                                          " AS AuthorKind FROM " + std::string(kind.table) + " WHERE " +
                                          std::string(kind.key) + " = ?",
                                      {id});
  if (rs.eof()) return {};
  Record r{true, std::nullopt};
  if (!rs["Author"].isBlank())
    r.author = uploaderFrom(rs["AuthorKind"], rs["Author"]);
  return r;
}

// The customers' content pictures of the help desk and the articles'
// picture rows, kept in tables of their own before, join the one list.
void carryOwnTables(db::Connection& conn) {
  if (conn.tableExists("QA_ContentPicture")) {
    for (const auto& row : conn.query("SELECT PictureName, Uploader, QAID FROM QA_ContentPicture")) {
      const std::string name = row["PictureName"].toText();
      if (name.empty() || row["Uploader"].isBlank()) continue;
      recordUploader(conn, name, {UploaderKind::Customer, row["Uploader"].toText()}, db::databaseUniversalNow());
      if (!row["QAID"].isBlank() && !holds(listedPictures(conn, row["QAID"], kRequestPictures.sources.own), name))
        appendPictures(conn, row["QAID"], kRequestPictures.sources.own, "*" + name);
    }
    conn.dropTable("QA_ContentPicture");
  }
  if (conn.tableExists("OA_Infor_Picture")) {
    for (const auto& row : conn.query("SELECT ArticleID, FileName FROM OA_Infor_Picture ORDER BY ArticleID")) {
      const std::string name = row["FileName"].toText();
      if (name.empty() || row["ArticleID"].isBlank()) continue;
      if (!holds(listedPictures(conn, row["ArticleID"], kArticlePictures.sources.own), name))
        appendPictures(conn, row["ArticleID"], kArticlePictures.sources.own, "*" + name);
    }
    conn.dropTable("OA_Infor_Picture");
  }
}

// The tables a panorama field's column may stand in.
std::optional<std::string> panoramaTable(std::string_view name) {
  for (const std::string_view fixed : {"ZQ_Customer", "Assets", "OA_Car_Apply", "OA_MeetingRoom_Apply"})
    if (iequals(name, fixed)) return std::string(fixed);
  constexpr std::string_view kPrefix = "OA_Lumora_";
  if (name.size() <= kPrefix.size() || !iequals(name.substr(0, kPrefix.size()), kPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size());
  if (digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return db::userTableName(std::stoll(std::string(digits)));
}

// The stored names the panorama fields of every record hold ("file/<name>"),
// each value as read.
std::vector<std::string> heldPanoramas(db::Connection& conn) {
  std::vector<std::string> names;
  for (const auto& field : conn.query("SELECT TableName, zdmc FROM Usr_Fields WHERE zdlx = ?", {"环视影像型"})) {
    const std::optional<std::string> table = panoramaTable(field["TableName"].toText());
    const std::string column = field["zdmc"].toText();
    if (!table || column.empty()) continue;
    const std::vector<std::string> columns = conn.columnsOf(*table);
    if (std::none_of(columns.begin(), columns.end(), [&](const std::string& c) { return iequals(c, column); }))
      continue;
    const std::string quoted = conn.driver().quoteIdent(column);
    for (const auto& value : conn.query("SELECT " + quoted + " AS V FROM " + conn.driver().quoteIdent(*table) +
                                            " WHERE " + quoted + " LIKE ?",
                                        {"file/%"}))
      names.push_back(value["V"].toText().substr(5));
  }
  return names;
}

// Panoramas open to staff by their listing; a customer's was listed when he
// stored it, a staff member's was not and is now.
void listStaffPanoramas(db::Connection& conn, Pictures& pictures) {
  for (const auto& p : conn.query("SELECT PictureName, Uploader FROM Usr_Panorama"))
    if (!p["Uploader"].isBlank() && !uploaderOf(conn, p["PictureName"].toText()))
      recordUploader(conn, p["PictureName"].toText(), {UploaderKind::Customer, p["Uploader"].toText()},
                     db::databaseUniversalNow());
  for (const std::string& name : heldPanoramas(conn)) {
    if (!isEditorPictureName(name) || pictures.listedBefore(name)) continue;
    conn.execute("INSERT INTO Usr_Panorama (PictureName, Uploader) VALUES (?, NULL)", {name});
    pictures.uploader(name);
  }
}

// Each own row again: a picture stays the record's own when its author
// stored it and no record judged before holds it as its own.
void judgeOwnRows(db::Connection& conn, Pictures& pictures) {
  std::set<std::string> claimed;
  for (const PictureKind& kind : pictureKinds()) {
    const std::string own(kind.sources.own);
    long long after = -1;
    for (;;) {
      const db::Recordset lists = conn.query(
          "SELECT SourceID, PictureName FROM OA_Picture WHERE Source = ? AND SourceID > ? ORDER BY SourceID LIMIT ?",
          {own, Value(after), Value(kBatch)});
      if (lists.eof()) break;
      for (const auto& list : lists) {
        after = list["SourceID"].toInt64();
        const Value id(after);
        const Record record = recordOf(conn, kind, id);
        if (!record.found) continue;
        std::vector<std::string> kept, moved = listedPictures(conn, id, kind.sources.shown);
        bool changed = false;
        for (const std::string& name : listedPictures(conn, id, kind.sources.own)) {
          const std::optional<Uploader> uploader = pictures.uploader(name);
          const bool mine = record.author && uploader && sameUploader(*uploader, *record.author);
          if (mine && claimed.insert(name).second) {
            kept.push_back(name);
            continue;
          }
          changed = true;
          if (!holds(moved, name)) moved.push_back(name);
        }
        if (!changed) continue;
        removePictures(conn, id, kind.sources.own);
        appendPictures(conn, id, kind.sources.own, starList(kept));
        removePictures(conn, id, kind.sources.shown);
        appendPictures(conn, id, kind.sources.shown, starList(moved));
      }
    }
  }
}

// Whether the author of a stored body could open the picture when he wrote
// it: his own upload, or, for staff, one no record listed (which then
// opened to every staff member).
bool couldOpen(db::Connection& conn, Pictures& pictures, const std::optional<Uploader>& author,
               const std::optional<Uploader>& uploader, const std::string& name, bool kindKeepsAuthors) {
  if (author && uploader && sameUploader(*uploader, *author)) return true;
  if (pictures.listedBefore(name)) return false;
  if (!kindKeepsAuthors) return true;
  return author && author->kind == UploaderKind::Staff && storedAccount(conn, author->account).has_value();
}

void listBodies(db::Connection& conn, Pictures& pictures, const PictureKind& kind) {
  std::string columns, mentions;
  for (const std::string_view body : kind.bodies) {
    if (body.empty()) continue;
    columns += ", " + std::string(body) + " AS Body" + std::to_string(columns.size());
    mentions += std::string(mentions.empty() ? "" : " OR ") + std::string(body) + " LIKE ?";
  }
  const std::string author = kind.author.empty() ? "NULL" : std::string(kind.author);
  const std::string sql = "SELECT " + std::string(kind.key) + " AS RecordKey, " + author + " AS Author, " +
                          std::string(kind.authorKind) + " AS AuthorKind" + columns + " FROM " +
                          std::string(kind.table) + " WHERE " + std::string(kind.key) + " > ? AND (" + mentions + ")" +
                          (kind.condition.empty() ? "" : " AND " + std::string(kind.condition)) + " ORDER BY " +
                          std::string(kind.key) + " LIMIT ?";
  long long after = -1;
  for (;;) {
    std::vector<Value> params = {Value(after)};
    for (const std::string_view body : kind.bodies)
      if (!body.empty()) params.emplace_back("%file/%");
    params.emplace_back(kBatch);
    const db::Recordset records = conn.query(sql, params);
    if (records.eof()) break;
    for (const auto& record : records) {
      after = record["RecordKey"].toInt64();
      const Value id(after);
      std::optional<Uploader> writer;
      if (!record["Author"].isBlank())
        writer = uploaderFrom(record["AuthorKind"], record["Author"]);
      const std::vector<std::string> ownBefore = listedPictures(conn, id, kind.sources.own);
      const std::vector<std::string> shownBefore = listedPictures(conn, id, kind.sources.shown);
      std::vector<std::string> own, shown;
      for (int i = 3; i < record.size(); ++i)
        for (const std::string& name : picturesShown(record[i].toText(), kind.form)) {
          if (!isEditorPictureName(name) || holds(ownBefore, name) || holds(shownBefore, name) || holds(own, name) ||
              holds(shown, name))
            continue;
          const std::optional<Uploader> uploader = pictures.uploader(name);
          if (!couldOpen(conn, pictures, writer, uploader, name, !kind.author.empty())) continue;
          const bool mine = writer && uploader && sameUploader(*uploader, *writer);
          (mine && !ownedElsewhere(conn, {name}, id, kind.sources.own).count(name) ? own : shown).push_back(name);
        }
      appendPictures(conn, id, kind.sources.own, starList(own));
      appendPictures(conn, id, kind.sources.shown, starList(shown));
    }
  }
}

// Records are read a batch at a time by key, with every picture row of the
// batch in one statement; only rows that change are written.
constexpr std::size_t kRecords = 400;

// One stored record of a batch as the upgrade reads it.
struct Stored {
  Value id;
  std::optional<Uploader> author;
  std::vector<std::string> shows;            // what its page shows, in order
  std::map<std::string, bool> own;           // its own rows, with Shown
  std::unordered_set<std::string> borrowed;  // the rows of pictures it only shows
};

std::string bodyColumns(const PictureKind& kind) {
  std::string columns;
  for (const std::string_view body : kind.bodies)
    if (!body.empty()) columns += ", " + std::string(body);
  return columns;
}

std::string authorColumns(const PictureKind& kind) {
  return std::string(kind.key) + " AS RecordKey, " + (kind.author.empty() ? "NULL" : std::string(kind.author)) +
         " AS Author, " + std::string(kind.authorKind) + " AS AuthorKind";
}

// The batch's records as read (key, author and bodies in this order), with
// their picture rows.
std::vector<Stored> storedRecords(db::Connection& conn, const PictureKind& kind, const db::Recordset& records) {
  std::vector<Stored> out;
  std::map<long long, std::size_t> at;
  for (const auto& record : records) {
    Stored r;
    r.id = Value(record["RecordKey"].toInt64());
    if (!record["Author"].isBlank()) r.author = uploaderFrom(record["AuthorKind"], record["Author"]);
    std::unordered_set<std::string> seen;
    for (int i = 3; i < record.size(); ++i)
      for (std::string& name : picturesShown(record[i].toText(), kind.form))
        if (seen.insert(name).second) r.shows.push_back(std::move(name));
    at.emplace(r.id.toInt64(), out.size());
    out.push_back(std::move(r));
  }
  if (out.empty()) return out;
  // The batch's key range, which the index on (SourceID, Source) reads in
  // order; rows of keys outside the batch are passed over.
  long long low = out.front().id.toInt64(), high = low;
  for (const Stored& r : out) {
    low = std::min(low, r.id.toInt64());
    high = std::max(high, r.id.toInt64());
  }
  for (const auto& row : conn.query("SELECT SourceID, Source, PictureName, Shown FROM OA_PictureFile"
                                    " WHERE SourceID >= ? AND SourceID <= ? AND Source IN (?, ?)",
                                    {Value(low), Value(high), std::string(kind.sources.own),
                                     std::string(kind.sources.shown)})) {
    const auto found = at.find(row["SourceID"].toInt64());
    if (found == at.end()) continue;
    Stored& r = out[found->second];
    const std::string name = row["PictureName"].toText();
    if (row["Source"].toText() == kind.sources.own)
      r.own[name] = row["Shown"].toText() == "1";
    else
      r.borrowed.insert(name);
  }
  return out;
}

// Marks own rows shown or not, a few hundred pairs a statement.
struct ShownMarks {
  std::vector<std::pair<Value, std::string>> on, off;

  void write(db::Connection& conn, std::string_view own) {
    for (auto* marks : {&on, &off}) {
      for (std::size_t from = 0; from < marks->size(); from += 200) {
        const std::size_t n = std::min<std::size_t>(200, marks->size() - from);
        std::vector<Value> params = {Value(marks == &on ? "1" : "0"), std::string(own)};
        std::string pairs;
        for (std::size_t i = from; i < from + n; ++i) {
          pairs += std::string(pairs.empty() ? "" : " OR ") + "(SourceID = ? AND PictureName = ?)";
          params.push_back((*marks)[i].first);
          params.emplace_back((*marks)[i].second);
        }
        conn.execute("UPDATE OA_PictureFile SET Shown = ? WHERE Source = ? AND (" + pairs + ")", params);
      }
      marks->clear();
    }
  }
};

// The own rows of the record whose Shown its page now contradicts.
void markAsShown(const Stored& r, ShownMarks& marks, bool hideToo) {
  const std::unordered_set<std::string> shows(r.shows.begin(), r.shows.end());
  for (const auto& [name, shown] : r.own) {
    const bool now = shows.count(name) > 0;
    if (now && !shown) marks.on.emplace_back(r.id, name);
    if (!now && shown && hideToo) marks.off.emplace_back(r.id, name);
  }
}

// Step 21 for the batch: own rows learn whether the page shows them, and a
// picture the record only showed leaves its list once the page no longer
// shows it.
void rederiveBatch(db::Connection& conn, const PictureKind& kind, const std::vector<Stored>& batch,
                   const Date& now) {
  ShownMarks marks;
  std::vector<std::string> gone;
  for (const Stored& r : batch) {
    markAsShown(r, marks, true);
    const std::unordered_set<std::string> shows(r.shows.begin(), r.shows.end());
    if (std::all_of(r.borrowed.begin(), r.borrowed.end(), [&](const std::string& n) { return shows.count(n) > 0; }))
      continue;
    std::vector<std::string> kept;
    for (const std::string& name : listedPictures(conn, r.id, kind.sources.shown))
      (shows.count(name) ? kept : gone).push_back(name);
    removePictures(conn, r.id, kind.sources.shown);
    appendPictures(conn, r.id, kind.sources.shown, starList(kept));
  }
  marks.write(conn, kind.sources.own);
  noteUnlisted(conn, gone, now);
}

// For the repair: who lists each name now, read in sets.
struct Listings {
  std::unordered_map<std::string, Uploader> uploaders;
  std::map<std::string, std::pair<std::string, long long>> ownedBy;  // an own row's Source and record
  std::unordered_set<std::string> listed;
};

Listings listingsOf(db::Connection& conn, const std::vector<std::string>& names) {
  Listings l;
  l.uploaders = uploadersOf(conn, names);
  const std::unordered_set<std::string> wanted(names.begin(), names.end());
  forBatches(names, [&](const std::vector<Value>& values, const std::string& marks) {
    for (const auto& row :
         conn.query("SELECT SourceID, Source, PictureName FROM OA_PictureFile WHERE PictureName IN (" + marks + ")",
                    values)) {
      const std::string name = row["PictureName"].toText();
      if (!wanted.count(name)) continue;
      l.listed.insert(name);
      if (isOwnSource(row["Source"].toText()))
        l.ownedBy.emplace(name, std::pair{row["Source"].toText(), row["SourceID"].toInt64()});
    }
  });
  return l;
}

// The repair of the batch: what the page shows and its rows no longer have.
void giveBackBatch(db::Connection& conn, const PictureKind& kind, const std::vector<Stored>& batch,
                   PictureRepair& repair, std::vector<std::string>& listedAgain) {
  ShownMarks marks;
  std::vector<std::string> wanted;
  std::unordered_set<std::string> seen;
  for (const Stored& r : batch) {
    const std::size_t before = marks.on.size();
    markAsShown(r, marks, false);
    for (std::size_t i = before; i < marks.on.size(); ++i) listedAgain.push_back(marks.on[i].second);
    for (const std::string& name : r.shows)
      if (isEditorPictureName(name) && !r.own.count(name) && !r.borrowed.count(name) && seen.insert(name).second)
        wanted.push_back(name);
  }
  repair.rows += static_cast<long long>(marks.on.size());
  marks.write(conn, kind.sources.own);
  if (wanted.empty()) return;
  Listings l = listingsOf(conn, wanted);
  for (const Stored& r : batch) {
    std::vector<std::string> own, shown;
    for (const std::string& name : r.shows) {
      if (!isEditorPictureName(name) || r.own.count(name) || r.borrowed.count(name)) continue;
      const auto uploader = l.uploaders.find(name);
      const bool mine = r.author && uploader != l.uploaders.end() && sameUploader(uploader->second, *r.author);
      const auto owner = l.ownedBy.find(name);
      if (mine && owner == l.ownedBy.end()) {
        own.push_back(name);
        l.ownedBy.emplace(name, std::pair{std::string(kind.sources.own), r.id.toInt64()});
      } else if (mine || l.listed.count(name) ||
                 (uploader == l.uploaders.end() && r.author && r.author->kind == UploaderKind::Staff)) {
        // Another record lists it, so the author reached it through that
        // record; one nobody is recorded to have stored opened to all staff.
        shown.push_back(name);
      } else {
        continue;
      }
      l.listed.insert(name);
      listedAgain.push_back(name);
    }
    appendPictures(conn, r.id, kind.sources.own, own, std::unordered_set<std::string>(own.begin(), own.end()));
    appendPictures(conn, r.id, kind.sources.shown, starList(shown));
    repair.rows += static_cast<long long>(own.size() + shown.size());
  }
}

// Panoramas are listed by the saved records that hold them: a stored one
// no record holds is unlisted from now, and goes with the sweep.
void unlistUnheldPanoramas(db::Connection& conn, const Date& now) {
  const std::vector<std::string> names = heldPanoramas(conn);
  const std::unordered_set<std::string> held(names.begin(), names.end());
  std::vector<std::string> unheld;
  for (const auto& row : conn.query("SELECT DISTINCT PictureName FROM Usr_Panorama"))
    if (!held.count(row["PictureName"].toText())) unheld.push_back(row["PictureName"].toText());
  forBatches(unheld, [&](const std::vector<Value>& values, const std::string& marks) {
    conn.execute("DELETE FROM Usr_Panorama WHERE PictureName IN (" + marks + ")", values);
  });
  noteUnlisted(conn, unheld, now);
}

}  // namespace

void rederiveShownPictures(db::Connection& conn) {
  const Date now = db::databaseUniversalNow();
  for (const PictureKind& kind : pictureKinds()) {
    long long after = -1;
    for (;;) {
      std::vector<Value> ids;
      for (const auto& row : conn.query("SELECT DISTINCT SourceID FROM OA_Picture WHERE Source IN (?, ?) AND SourceID > ?"
                                        " ORDER BY SourceID LIMIT ?",
                                        {std::string(kind.sources.own), std::string(kind.sources.shown), Value(after),
                                         Value(static_cast<long long>(kRecords))}))
        ids.push_back(row["SourceID"]);
      if (ids.empty()) break;
      after = ids.back().toInt64();
      const db::Recordset records =
          conn.query("SELECT " + authorColumns(kind) + bodyColumns(kind) + " FROM " + std::string(kind.table) +
                         " WHERE " + std::string(kind.key) + " IN (" + db::placeholders(ids.size()) + ")",
                     ids);
      rederiveBatch(conn, kind, storedRecords(conn, kind, records), now);
    }
  }
  // Uploads nothing lists now start their time unlisted with the upgrade.
  conn.execute("UPDATE OA_PictureUpload SET UnlistedSince = ? WHERE UnlistedSince IS NULL AND NOT EXISTS"
               " (SELECT 1 FROM OA_PictureFile f WHERE f.PictureName = OA_PictureUpload.PictureName)",
               {Value(now)});
}

PictureRepair giveBackShownPictures(db::Connection& conn, const std::filesystem::path& uploadFolder) {
  const Date now = db::databaseUniversalNow();
  // Earlier builds stamped each host's local time: one clock from here.
  conn.execute("UPDATE OA_PictureUpload SET UnlistedSince = ? WHERE UnlistedSince IS NOT NULL", {Value(now)});
  unlistUnheldPanoramas(conn, now);
  PictureRepair repair;
  std::vector<std::string> listedAgain;
  for (const PictureKind& kind : pictureKinds()) {
    std::string mentions;
    std::vector<Value> patterns;
    for (const std::string_view body : kind.bodies) {
      if (body.empty()) continue;
      mentions += std::string(mentions.empty() ? "" : " OR ") + "LOWER(" + std::string(body) + ") LIKE ?";
      patterns.emplace_back("%/file/%");
    }
    const std::string sql = "SELECT " + authorColumns(kind) + bodyColumns(kind) + " FROM " + std::string(kind.table) +
                            " WHERE " + std::string(kind.key) + " > ? AND (" + mentions + ")" +
                            (kind.condition.empty() ? "" : " AND " + std::string(kind.condition)) + " ORDER BY " +
                            std::string(kind.key) + " LIMIT ?";
    long long after = -1;
    for (;;) {
      std::vector<Value> params = {Value(after)};
      params.insert(params.end(), patterns.begin(), patterns.end());
      params.emplace_back(static_cast<long long>(kRecords));
      const db::Recordset records = conn.query(sql, params);
      if (records.eof()) break;
      for (const auto& record : records) after = record["RecordKey"].toInt64();
      giveBackBatch(conn, kind, storedRecords(conn, kind, records), repair, listedAgain);
    }
  }
  noteListed(conn, listedAgain);
  std::unordered_set<std::string> counted;
  if (!uploadFolder.empty())
    for (const std::string& name : listedAgain)
      if (std::error_code ec; counted.insert(name).second && !std::filesystem::is_regular_file(uploadFolder / name, ec))
        ++repair.missingFiles;
  return repair;
}

void recordEarlierUploaders(db::Connection& conn, const std::filesystem::path& uploadFolder) {
  if (uploadFolder.empty()) return;
  const Date now = db::databaseUniversalNow();
  std::vector<std::string> names;
  const auto record = [&] {
    const auto known = uploadersOf(conn, names);
    for (const std::string& name : names) {
      if (known.count(name)) continue;
      const std::optional<std::string> account = accountByName(conn, name);
      if (!account) continue;
      recordUploader(conn, name, {UploaderKind::Staff, *account}, now);
      if (listedAnywhere(conn, name))
        conn.execute("UPDATE OA_PictureUpload SET UnlistedSince = NULL WHERE PictureName = ?", {Value(name)});
    }
    names.clear();
  };
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(uploadFolder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::error_code kindError;
    if (!it->is_regular_file(kindError)) continue;
    std::string name = it->path().filename().string();
    if (!isEditorPictureName(name)) continue;
    names.push_back(std::move(name));
    if (names.size() >= 400) record();
  }
  record();
}

void listStoredPictures(db::Connection& conn) {
  Pictures pictures(conn);
  carryOwnTables(conn);
  listStaffPanoramas(conn, pictures);
  judgeOwnRows(conn, pictures);
  for (const PictureKind& kind : pictureKinds()) listBodies(conn, pictures, kind);
}

}  // namespace lumora::runtime::setup
