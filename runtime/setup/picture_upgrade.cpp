// The upgrade of the pictures rich texts show.
#include "runtime/setup/picture_upgrade.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/panoramas.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/output/picture_listing.h"
#include "runtime/setup/picture_judge.h"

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

// The upload folder as the upgrade asks it whether a stored name has a
// file; without a folder none has.
class UploadFolder {
 public:
  explicit UploadFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool holds(const std::string& name) const {
    if (folder_.empty() || !isPlainName(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(folder_ / name, ec);
  }
  // The name as the folder spells it, which the host serves for a name in
  // another letter case; the name itself when no file has it.
  std::string spelling(std::string name) const {
    if (folder_.empty() || !isPlainName(name)) return name;
    return storedSpelling(folder_, name).value_or(std::move(name));
  }

 private:
  std::filesystem::path folder_;
};

// Panoramas open to staff by their listing; a customer's was listed when he
// stored it, a staff member's was not and is now.
void listStaffPanoramas(db::Connection& conn, Pictures& pictures, const UploadFolder& folder) {
  for (const auto& p : conn.query("SELECT PictureName, Uploader FROM Usr_Panorama"))
    if (!p["Uploader"].isBlank() && !uploaderOf(conn, p["PictureName"].toText()))
      recordUploader(conn, p["PictureName"].toText(), {UploaderKind::Customer, p["Uploader"].toText()},
                     db::databaseUniversalNow());
  for (const std::string& name : everyHeldPanorama(conn)) {
    if (!folder.holds(name) || pictures.listedBefore(name)) continue;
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

void listBodies(db::Connection& conn, Pictures& pictures, const UploadFolder& folder, const PictureKind& kind) {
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
          // A name nothing was stored under lists nothing: a later upload
          // of it is its uploader's alone.
          if (!isEditorPictureName(name) || holds(ownBefore, name) || holds(shownBefore, name) || holds(own, name) ||
              holds(shown, name) || !folder.holds(name))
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
std::vector<Stored> storedRecords(db::Connection& conn, const PictureKind& kind, const db::Recordset& records,
                                  const UploadFolder* folder = nullptr) {
  std::vector<Stored> out;
  std::map<long long, std::size_t> at;
  for (const auto& record : records) {
    Stored r;
    r.id = Value(record["RecordKey"].toInt64());
    if (!record["Author"].isBlank()) r.author = uploaderFrom(record["AuthorKind"], record["Author"]);
    std::unordered_set<std::string> seen;
    for (int i = 3; i < record.size(); ++i)
      for (std::string& name : picturesShown(record[i].toText(), kind.form)) {
        if (folder) name = folder->spelling(std::move(name));
        if (seen.insert(name).second) r.shows.push_back(std::move(name));
      }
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

// A step whose look-ups run on a table the same transaction fills keeps
// the planner's figures of it near its rows: a server engine plans each
// look-up by them, and by figures of far fewer rows it reads the whole
// table for a list of names. They are brought up to date whenever the rows
// added since reach those counted before, a few times in all.
class GrowingTable {
 public:
  GrowingTable(db::Connection& conn, std::string table) : conn_(conn), table_(std::move(table)) {
    rows_ = conn_.scalar("SELECT COUNT(*) FROM " + table_).toInt64();
  }
  void added(long long rows) {
    added_ += rows;
    if (added_ < std::max(kFirst, rows_)) return;
    rows_ += added_;
    added_ = 0;
    conn_.refreshStatistics(table_);
  }

 private:
  static constexpr long long kFirst = 1000;
  db::Connection& conn_;
  std::string table_;
  long long rows_ = 0, added_ = 0;
};

// The records of the kind whose bodies name the upload folder by a path
// ("/file/", as every absolute address does), a batch at a time by key,
// with their picture rows. The keys are walked in windows of the key's
// index and only the window's bodies are tested: a planner that takes the
// body test for rare would otherwise read and sort the whole table for
// each batch. With `everyAddress`, every body that may name the folder in
// any form the host reads as a stored file: "file/" anywhere, or a percent
// escape.
void eachBodyBatch(db::Connection& conn, const PictureKind& kind, const UploadFolder& folder,
                   const std::function<void(const std::vector<Stored>&)>& each, bool everyAddress = false) {
  std::string mentions;
  std::vector<Value> patterns;
  for (const std::string_view body : kind.bodies) {
    if (body.empty()) continue;
    mentions += std::string(mentions.empty() ? "" : " OR ") + "LOWER(" + std::string(body) + ") LIKE ?";
    patterns.emplace_back(everyAddress ? "%file/%" : "%/file/%");
    if (!everyAddress) continue;
    mentions += " OR " + std::string(body) + " LIKE ? ESCAPE '\\'";
    patterns.emplace_back("%\\%%");
  }
  const std::string key(kind.key), table(kind.table);
  const std::string windowSql =
      "SELECT MAX(K) AS Last FROM (SELECT " + key + " AS K FROM " + table + " WHERE " + key + " > ? ORDER BY " + key +
      " LIMIT ?) w";
  const std::string sql = "SELECT " + authorColumns(kind) + bodyColumns(kind) + " FROM " + table + " WHERE " + key +
                          " > ? AND " + key + " <= ? AND (" + mentions + ")" +
                          (kind.condition.empty() ? "" : " AND " + std::string(kind.condition)) + " ORDER BY " + key;
  long long after = -1;
  for (;;) {
    const Value last = conn.scalar(windowSql, {Value(after), Value(static_cast<long long>(kRecords))});
    if (last.isNull() || last.isEmpty()) break;
    std::vector<Value> params = {Value(after), last};
    params.insert(params.end(), patterns.begin(), patterns.end());
    after = last.toInt64();
    const db::Recordset records = conn.query(sql, params);
    if (!records.eof()) each(storedRecords(conn, kind, records, &folder));
  }
}

// What a round of the step gives one record, written once the round has
// judged every body, so that the next round counts it.
struct Gift {
  const PictureKind* kind = nullptr;
  Value id;
  std::vector<std::string> own, shown;
};

// Writes the gifts; the names given join `listed`.
void writeGifts(db::Connection& conn, const std::vector<Gift>& gifts, PictureRepair& repair,
                std::vector<std::string>& listed) {
  for (const Gift& g : gifts) {
    appendPictures(conn, g.id, g.kind->sources.own, g.own, std::unordered_set<std::string>(g.own.begin(), g.own.end()));
    appendPictures(conn, g.id, g.kind->sources.shown, starList(g.shown));
    repair.given += static_cast<long long>(g.own.size() + g.shown.size());
    listed.insert(listed.end(), g.own.begin(), g.own.end());
    listed.insert(listed.end(), g.shown.begin(), g.shown.end());
  }
}

// Judges the bodies' names by the rows that stand, writes what passes, and
// judges what was refused again by the rows the round gave, until a round
// gives nothing: a forward of a forward, or a post of a forwarded picture,
// opens through the row its source was given, as a save in the order
// written found it. What a body names without a file is told once.
void judgeUntilSettled(db::Connection& conn, const std::filesystem::path& uploadFolder, const PageRegistry* pages,
                       std::vector<BodyPictures> bodies, PictureRepair& repair, std::vector<std::string>& listed) {
  for (bool first = true; !bodies.empty(); first = false) {
    PictureJudge judge(conn, uploadFolder, pages);
    std::vector<Gift> gifts;
    std::vector<BodyPictures> refused;
    for (std::size_t at = 0; at < bodies.size(); at += kRecords) {
      const std::vector<BodyPictures> part(bodies.begin() + static_cast<std::ptrdiff_t>(at),
                                           bodies.begin() + static_cast<std::ptrdiff_t>(std::min(bodies.size(), at + kRecords)));
      const std::vector<PictureVerdict> verdicts = judge.judge(part);
      for (std::size_t i = 0; i < part.size(); ++i) {
        const BodyPictures& b = part[i];
        const PictureVerdict& v = verdicts[i];
        if (first) {
          repair.recordedMissing.add(b.kind->name, b.id.toInt64(), v.recordedMissing);
          repair.unrecorded.add(b.kind->name, b.id.toInt64(), v.unknown);
        }
        if (!v.own.empty() || !v.shown.empty()) gifts.push_back({b.kind, b.id, v.own, v.shown});
        std::unordered_set<std::string> decided;
        for (const auto* names : {&v.own, &v.shown, &v.recordedMissing, &v.unknown})
          decided.insert(names->begin(), names->end());
        BodyPictures rest{b.kind, b.id, b.author, {}};
        for (const std::string& name : b.names)
          if (!decided.count(name)) rest.names.push_back(name);
        if (!rest.names.empty()) refused.push_back(std::move(rest));
      }
    }
    if (gifts.empty()) break;
    writeGifts(conn, gifts, repair, listed);
    bodies = std::move(refused);
  }
}

// The names of the record's page shows that could be editor pictures.
std::vector<std::string> editorPictures(const Stored& r) {
  std::vector<std::string> out;
  for (const std::string& name : r.shows)
    if (isEditorPictureName(name)) out.push_back(name);
  return out;
}

// Panoramas are listed by the saved records that hold them, by the address
// their forms show: one no record holds is unlisted from now and goes with
// the sweep. One a record holds that is stored and listed by none (an
// earlier build read no other address than "file/...") is listed where its
// uploader could have listed it, as a save lists the saver's own uploads:
// a customer's by his own record, a staff member's by a record of staff
// that he wrote, where the record keeps its writer.
void settlePanoramas(db::Connection& conn, const UploadFolder& folder, const Date& now) {
  const std::vector<HeldPanorama> holders = panoramaHolders(conn);
  std::unordered_set<std::string> held;
  std::vector<std::string> names;
  for (const HeldPanorama& h : holders)
    if (held.insert(h.name).second) names.push_back(h.name);
  std::vector<std::string> unheld;
  std::unordered_set<std::string> listed;
  for (const auto& row : conn.query("SELECT DISTINCT PictureName FROM Usr_Panorama")) {
    const std::string name = row["PictureName"].toText();
    if (held.count(name))
      listed.insert(name);
    else
      unheld.push_back(name);
  }
  forBatches(unheld, [&](const std::vector<Value>& values, const std::string& marks) {
    conn.execute("DELETE FROM Usr_Panorama WHERE PictureName IN (" + marks + ")", values);
  });
  noteUnlisted(conn, unheld, now);
  std::vector<std::string> lacking;
  for (const std::string& name : names)
    if (!listed.count(name) && folder.holds(name)) lacking.push_back(name);
  const auto uploaders = uploadersOf(conn, lacking);
  std::vector<std::string> again;
  for (const HeldPanorama& h : holders) {
    const auto it = uploaders.find(h.name);
    if (it == uploaders.end() || listed.count(h.name)) continue;
    const bool customers = iequals(h.table, "ZQ_Customer");
    const Uploader& who = it->second;
    // A save lists only the saver's own uploads: a record that keeps who
    // wrote it lists only his.
    if (who.kind == UploaderKind::Customer ? !(customers && sameAccount(h.customer, who.account))
                                           : customers || (!h.writer.empty() && !sameAccount(h.writer, who.account)))
      continue;
    conn.execute("INSERT INTO Usr_Panorama (PictureName, Uploader) VALUES (?, ?)",
                 {Value(h.name), who.kind == UploaderKind::Customer ? Value(who.account) : Value::null()});
    listed.insert(h.name);
    again.push_back(h.name);
  }
  noteListed(conn, again);
}

// Both repairs begin alike: the panoramas listed by the records that hold
// them, and the planner's figures of the picture tables brought up to the
// rows the steps before wrote in this transaction.
void beginRepair(db::Connection& conn, const UploadFolder& folder, const Date& now) {
  settlePanoramas(conn, folder, now);
  conn.refreshStatistics("OA_PictureFile");
  conn.refreshStatistics("OA_PictureUpload");
}

// The column of the time a record of the kind was last written, where the
// kind keeps one that its saves set.
std::string writtenColumn(const PictureKind& kind) {
  static const std::map<std::string_view, std::string_view> kWritten = {
      {"mail", "EmailDate"},         {"meetings", "RegTime"},        {"helpdesk.knowledge", "ODDate"},
      {"helpdesk.requests", "ODDate"}, {"helpdesk.records", "ODDate"}, {"information.articles", "UpdateTime"},
      {"workplan.reports", "ProDate"}, {"documents.drafts", "ODDate"}, {"documents.revisions", "ODDate"},
      {"documents.library", "COALESCE(UpdateDate, DocDate)"},       {"forum.posts", "fddate"}};
  const auto it = kWritten.find(kind.name);
  return it == kWritten.end() ? std::string() : std::string(it->second);
}

// The time the editor's receiver put into a stored name.
std::optional<Date> storedAt(std::string_view name) {
  if (!isEditorPictureName(name)) return std::nullopt;
  const auto part = [&](std::size_t at, std::size_t n) { return std::stoi(std::string(name.substr(at, n))); };
  const Date d{part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2), part(12, 2)};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 || d.second > 59)
    return std::nullopt;
  return d;
}

std::optional<Date> dateOf(const Value& v) {
  if (v.isBlank()) return std::nullopt;
  if (v.kind() == Value::Kind::Date) return v.toDate();
  return Date::parse(v.toText());
}

// A borrowed row of the earlier repair's shape that a save could have
// given: a stored upload that no record has as its own any more (its
// record has gone) and that was stored before the body was last written.
// Such a row stays: the save that wrote the body found it listed and open
// to its author.
std::unordered_set<std::string> savedBorrowings(db::Connection& conn, const PictureKind& kind,
                                                const std::vector<std::pair<Value, std::vector<std::string>>>& rows,
                                                const UploadFolder& folder) {
  std::unordered_set<std::string> out;  // record key, '\0', name
  const std::string written = writtenColumn(kind);
  if (rows.empty() || written.empty()) return out;
  std::vector<std::string> names;
  std::vector<Value> ids;
  std::unordered_set<std::string> seen;
  for (const auto& [id, list] : rows) {
    ids.push_back(id);
    for (const std::string& name : list)
      if (folder.holds(name) && seen.insert(name).second) names.push_back(name);
  }
  const auto uploaders = uploadersOf(conn, names);
  // Whether a record has it as its own, each name sought alone.
  std::string ownSources;
  for (const PictureKind& k : pictureKinds()) ownSources += std::string(ownSources.empty() ? "'" : ", '") + std::string(k.sources.own) + "'";
  std::unordered_set<std::string> owned;
  forBatches(names, [&](const std::vector<Value>& values, const std::string&) {
    for (const auto& row : conn.query(perNameSql(values.size(), "(SELECT f.Source FROM OA_PictureFile f WHERE"
                                                                " f.PictureName = n.column1 AND f.Source IN (" +
                                                                    ownSources + ") LIMIT 1) AS Found"),
                                      values))
      if (!row["Found"].isBlank()) owned.insert(row["Name"].toText());
  });
  std::map<long long, std::optional<Date>> writtenAt;
  for (const auto& row : conn.query("SELECT " + std::string(kind.key) + " AS K, " + written + " AS W FROM " +
                                        std::string(kind.table) + " WHERE " + std::string(kind.key) + " IN (" +
                                        db::placeholders(ids.size()) + ")",
                                    ids))
    writtenAt[row["K"].toInt64()] = dateOf(row["W"]);
  for (const auto& [id, list] : rows) {
    const std::optional<Date> at = writtenAt[id.toInt64()];
    if (!at) continue;
    for (const std::string& name : list) {
      const std::optional<Date> stored = storedAt(name);
      if (folder.holds(name) && uploaders.count(name) && !owned.count(name) && stored && *stored <= *at)
        out.insert(id.toText() + '\0' + name);
    }
  }
  return out;
}

// Takes the rows of the names out of the record's list of the Source,
// keeping its other rows as they were.
void takeOut(db::Connection& conn, const Value& id, std::string_view source, const std::vector<std::string>& names,
             const std::map<std::string, bool>& shownBefore) {
  const std::unordered_set<std::string> gone(names.begin(), names.end());
  std::vector<std::string> kept;
  std::unordered_set<std::string> shown;
  for (const std::string& name : listedPictures(conn, id, source)) {
    if (gone.count(name)) continue;
    kept.push_back(name);
    const auto it = shownBefore.find(name);
    if (it == shownBefore.end() || it->second) shown.insert(name);
  }
  removePictures(conn, id, source);
  appendPictures(conn, id, source, kept, shown);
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

void MissingPictures::add(std::string_view kind, long long id, const std::vector<std::string>& missing) {
  if (missing.empty()) return;
  names += static_cast<long long>(missing.size());
  ++records;
  if (first.size() < kFirstRecords) first.push_back({std::string(kind), id, static_cast<long long>(missing.size()), missing.front()});
}

std::vector<std::string> MissingPictures::lines(std::string_view what) const {
  std::vector<std::string> out;
  if (names == 0) return out;
  out.push_back(std::string(what) + ": " + std::to_string(names) + " names in " + std::to_string(records) +
                " records" + (records > static_cast<long long>(first.size()) ? ", the first of them:" : ":"));
  for (const Record& r : first)
    out.push_back("  " + r.kind + " " + std::to_string(r.id) + ": " + std::to_string(r.names) +
                  (r.names == 1 ? " name (" : " names (") + r.first + (r.names == 1 ? ")" : ", ...)"));
  return out;
}

void requireListedFiles(db::Connection& conn, const std::filesystem::path& uploadFolder) {
  // A caller that names no folder asks for none.
  if (uploadFolder.empty()) return;
  const UploadFolder folder(uploadFolder);
  bool listed = false;
  for (const std::string_view table : {"OA_PictureFile", "Usr_Panorama"}) {
    if (!conn.tableExists(std::string(table))) continue;
    const std::string sql = "SELECT DISTINCT PictureName FROM " + std::string(table) +
                            " WHERE PictureName > ? ORDER BY PictureName LIMIT 400";
    std::string after;
    for (;;) {
      const db::Recordset names = conn.query(sql, {Value(after)});
      if (names.eof()) break;
      for (const auto& row : names) {
        after = row["PictureName"].toText();
        listed = true;
        if (folder.holds(after)) return;
      }
    }
  }
  if (!listed) return;
  throw UploadFolderAbsent("上传文件夹 " + uploadFolder.string() +
                           " 中没有任何记录列出的文件（没有挂上，或放错了文件夹）：服务器没有启动，也没有改动数据库或那里的任何文件。"
                           "请挂上本安装的上传文件夹（或用 LUMORA_UPLOAD_DIR 指定它）后再启动。");
}

PictureRepair giveBackShownPictures(db::Connection& conn, const std::filesystem::path& uploadFolder,
                                    const PageRegistry* pages) {
  requireListedFiles(conn, uploadFolder);
  const Date now = db::databaseUniversalNow();
  const UploadFolder folder(uploadFolder);
  beginRepair(conn, folder, now);
  PictureRepair repair;
  std::vector<std::pair<const PictureKind*, ShownMarks>> marks;
  std::vector<BodyPictures> bodies;
  for (const PictureKind& kind : pictureKinds()) {
    ShownMarks kindMarks;
    eachBodyBatch(conn, kind, folder, [&](const std::vector<Stored>& batch) {
      for (const Stored& r : batch) {
        markAsShown(r, kindMarks, false);
        BodyPictures b{&kind, r.id, r.author, {}};
        for (const std::string& name : editorPictures(r))
          if (!r.own.count(name) && !r.borrowed.count(name))
            b.names.push_back(name);
          else
            ++repair.kept;
        if (!b.names.empty()) bodies.push_back(std::move(b));
      }
    }, true);
    marks.emplace_back(&kind, std::move(kindMarks));
  }
  // The own rows the pages show count for the bodies judged after them.
  std::vector<std::string> listed;
  for (auto& [kind, m] : marks) {
    repair.given += static_cast<long long>(m.on.size());
    for (const auto& [id, name] : m.on) listed.push_back(name);
    m.write(conn, kind->sources.own);
  }
  judgeUntilSettled(conn, uploadFolder, pages, std::move(bodies), repair, listed);
  noteListed(conn, listed);
  repair.unjudged = repair.recordedMissing.names;
  return repair;
}

PictureRepair mendGivenPictures(db::Connection& conn, const std::filesystem::path& uploadFolder,
                                const PageRegistry* pages) {
  requireListedFiles(conn, uploadFolder);
  const Date now = db::databaseUniversalNow();
  const UploadFolder folder(uploadFolder);
  beginRepair(conn, folder, now);
  PictureRepair repair;
  // The rows the earlier repair could have given: every row of a name the
  // record's page shows, of a body it read, that a save would not have
  // given as it stands (own rows of files that are there stay). A row of
  // a recorded upload whose file is missing is no such row: the file may
  // be back tomorrow.
  struct Taken {
    const PictureKind* kind;
    Value id;
    std::optional<Uploader> author;
    std::vector<std::string> own, borrowed;
    std::map<std::string, bool> ownShown;
    std::size_t borrowedBefore = 0;
  };
  std::vector<Taken> taken;
  for (const PictureKind& kind : pictureKinds())
    eachBodyBatch(conn, kind, folder, [&](const std::vector<Stored>& batch) {
      std::vector<std::string> missing;
      for (const Stored& r : batch)
        for (const std::string& name : editorPictures(r))
          if ((r.own.count(name) || r.borrowed.count(name)) && !folder.holds(name)) missing.push_back(name);
      const auto recorded = uploadersOf(conn, missing);
      std::vector<Taken> found;
      std::vector<std::pair<Value, std::vector<std::string>>> borrowings;
      for (const Stored& r : batch) {
        Taken t{&kind, r.id, r.author, {}, {}, r.own, r.borrowed.size()};
        std::vector<std::string> left;
        for (const std::string& name : editorPictures(r)) {
          const bool mine = r.own.count(name) > 0, borrowed = r.borrowed.count(name) > 0;
          if (!mine && !borrowed) continue;
          if (!folder.holds(name)) {
            const auto up = recorded.find(name);
            // His own upload, or another's that a body borrowed: left as
            // it is. A name nothing was stored under goes.
            const bool stands = up != recorded.end() && (borrowed || (r.author && sameUploader(up->second, *r.author)));
            if (stands) {
              left.push_back(name);
              continue;
            }
            (mine ? t.own : t.borrowed).push_back(name);
            continue;
          }
          if (borrowed) t.borrowed.push_back(name);
        }
        repair.unjudged += static_cast<long long>(left.size());
        repair.recordedMissing.add(kind.name, r.id.toInt64(), left);
        if (t.own.empty() && t.borrowed.empty()) continue;
        if (!t.borrowed.empty()) borrowings.emplace_back(r.id, t.borrowed);
        found.push_back(std::move(t));
      }
      const std::unordered_set<std::string> saved = savedBorrowings(conn, kind, borrowings, folder);
      for (Taken& t : found) {
        repair.keptOrphans += static_cast<long long>(std::erase_if(
            t.borrowed, [&](const std::string& name) { return saved.count(t.id.toText() + '\0' + name) > 0; }));
        if (!t.own.empty() || !t.borrowed.empty()) taken.push_back(std::move(t));
      }
    });
  // Out first, so that no judgement counts them before it gives them again;
  // then judged as the repair judges what a body lacks.
  // A record that keeps nothing of a Source loses its rows in sets.
  // A borrowed row is shown whatever the own rows said.
  std::map<std::string, std::vector<Value>> whole;
  const std::map<std::string, bool> allShown;
  for (const Taken& t : taken) {
    for (const auto& [source, names, before, shownBefore] :
         {std::tuple{t.kind->sources.own, &t.own, t.ownShown.size(), &t.ownShown},
          std::tuple{t.kind->sources.shown, &t.borrowed, t.borrowedBefore, &allShown}}) {
      if (names->empty()) continue;
      if (names->size() == before)
        whole[std::string(source)].push_back(t.id);
      else
        takeOut(conn, t.id, source, *names, *shownBefore);
    }
  }
  // Short lists: a server engine plans each key of one as a term.
  constexpr std::size_t kKeys = 50;
  for (const auto& [source, ids] : whole)
    for (std::size_t at = 0; at < ids.size(); at += kKeys) {
      std::vector<Value> params = {Value(source)};
      params.insert(params.end(), ids.begin() + static_cast<std::ptrdiff_t>(at),
                    ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), at + kKeys)));
      const std::string in = db::placeholders(params.size() - 1);
      conn.execute("DELETE FROM OA_PictureFile WHERE Source = ? AND SourceID IN (" + in + ")", params);
      conn.execute("DELETE FROM OA_Picture WHERE Source = ? AND SourceID IN (" + in + ")", params);
    }
  std::vector<BodyPictures> bodies;
  std::vector<std::string> out;
  for (const Taken& t : taken) {
    BodyPictures b{t.kind, t.id, t.author, t.own};
    b.names.insert(b.names.end(), t.borrowed.begin(), t.borrowed.end());
    out.insert(out.end(), b.names.begin(), b.names.end());
    bodies.push_back(std::move(b));
  }
  std::vector<std::string> listed;
  judgeUntilSettled(conn, uploadFolder, pages, std::move(bodies), repair, listed);
  repair.kept = repair.given;
  repair.takenBack = static_cast<long long>(out.size()) - repair.given;
  // What no record lists now starts its time unlisted with the mend.
  noteUnlisted(conn, out, now);
  return repair;
}

void restartUnlistedClock(db::Connection& conn) {
  conn.execute("UPDATE OA_PictureUpload SET UnlistedSince = ? WHERE UnlistedSince IS NOT NULL",
               {Value(db::databaseUniversalNow())});
}

void recordEarlierUploaders(db::Connection& conn, const std::filesystem::path& uploadFolder) {
  if (uploadFolder.empty()) return;
  const Date now = db::databaseUniversalNow();
  GrowingTable uploads(conn, "OA_PictureUpload");
  std::vector<std::string> names;
  const auto record = [&] {
    const auto known = uploadersOf(conn, names);
    std::vector<std::string> unknown;
    for (const std::string& name : names)
      if (!known.count(name)) unknown.push_back(name);
    const auto accounts = accountsByName(conn, unknown);
    const std::unordered_set<std::string> listed = listedNames(conn, unknown);
    // A few rows a statement: a server engine answers each one over the wire.
    std::vector<Value> rows;
    long long added = 0;
    const auto insert = [&] {
      if (rows.empty()) return;
      std::string sql = "INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader, UnlistedSince) VALUES ";
      for (std::size_t i = 0; i < rows.size(); i += 4) sql += std::string(i ? ", " : "") + "(?, ?, ?, ?)";
      conn.execute(sql, rows);
      added += static_cast<long long>(rows.size() / 4);
      rows.clear();
    };
    for (const std::string& name : unknown) {
      const auto account = accounts.find(name);
      if (account == accounts.end()) continue;
      // One a record lists is listed from the start.
      rows.insert(rows.end(), {Value(name), Value("S"), Value(account->second),
                               listed.count(name) ? Value::null() : Value(now)});
      if (rows.size() >= 4 * 100) insert();
    }
    insert();
    uploads.added(added);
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

void listStoredPictures(db::Connection& conn, const std::filesystem::path& uploadFolder) {
  const UploadFolder folder(uploadFolder);
  Pictures pictures(conn);
  carryOwnTables(conn);
  listStaffPanoramas(conn, pictures, folder);
  judgeOwnRows(conn, pictures);
  for (const PictureKind& kind : pictureKinds()) listBodies(conn, pictures, folder, kind);
}

}  // namespace lumora::runtime::setup
