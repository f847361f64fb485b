// The upgrade of the pictures rich texts show.
#include "runtime/setup/picture_upgrade.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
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
        recordUploader(conn_, name, *found, db::databaseNow());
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
      recordUploader(conn, name, {UploaderKind::Customer, row["Uploader"].toText()}, db::databaseNow());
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

// Panoramas open to staff by their listing; a customer's was listed when he
// stored it, a staff member's was not and is now.
void listStaffPanoramas(db::Connection& conn, Pictures& pictures) {
  for (const auto& p : conn.query("SELECT PictureName, Uploader FROM Usr_Panorama"))
    if (!p["Uploader"].isBlank() && !uploaderOf(conn, p["PictureName"].toText()))
      recordUploader(conn, p["PictureName"].toText(), {UploaderKind::Customer, p["Uploader"].toText()},
                     db::databaseNow());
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
                                        {"file/%"})) {
      const std::string name = value["V"].toText().substr(5);
      if (!isEditorPictureName(name) || pictures.listedBefore(name)) continue;
      conn.execute("INSERT INTO Usr_Panorama (PictureName, Uploader) VALUES (?, NULL)", {name});
      pictures.uploader(name);
    }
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

// A record's bodies by its key, read for the kind; none when it has gone.
std::optional<std::vector<std::string>> bodiesOf(db::Connection& conn, const PictureKind& kind, const Value& id) {
  std::string columns;
  for (const std::string_view body : kind.bodies)
    if (!body.empty()) columns += std::string(columns.empty() ? "" : ", ") + std::string(body);
  const db::Recordset rs = conn.query("SELECT " + columns + " FROM " + std::string(kind.table) + " WHERE " +
                                          std::string(kind.key) + " = ?",
                                      {id});
  if (rs.eof()) return std::nullopt;
  std::vector<std::string> out;
  for (int i = 0; i < rs.row().size(); ++i) out.push_back(rs.row()[i].toText());
  return out;
}

void rederiveRecord(db::Connection& conn, const PictureKind& kind, const Value& id, const Date& now) {
  const std::optional<std::vector<std::string>> bodies = bodiesOf(conn, kind, id);
  if (!bodies) return;
  std::unordered_set<std::string> shown;
  for (const std::string& body : *bodies)
    for (std::string& name : picturesShown(body, kind.form)) shown.insert(std::move(name));
  std::vector<std::string> showsNow, showsNot;
  for (const std::string& name : listedPictures(conn, id, kind.sources.own))
    (shown.count(name) ? showsNow : showsNot).push_back(name);
  markShown(conn, id, kind.sources.own, showsNow, true);
  markShown(conn, id, kind.sources.own, showsNot, false);
  const std::vector<std::string> before = listedPictures(conn, id, kind.sources.shown);
  std::vector<std::string> kept, gone;
  for (const std::string& name : before) (shown.count(name) ? kept : gone).push_back(name);
  if (gone.empty()) return;
  removePictures(conn, id, kind.sources.shown);
  appendPictures(conn, id, kind.sources.shown, starList(kept));
  noteUnlisted(conn, gone, now);
}

}  // namespace

void rederiveShownPictures(db::Connection& conn) {
  const Date now = db::databaseNow();
  for (const PictureKind& kind : pictureKinds()) {
    long long after = -1;
    for (;;) {
      std::vector<Value> records;
      for (const auto& row : conn.query("SELECT DISTINCT SourceID FROM OA_Picture WHERE Source IN (?, ?) AND SourceID > ?"
                                        " ORDER BY SourceID LIMIT ?",
                                        {std::string(kind.sources.own), std::string(kind.sources.shown), Value(after),
                                         Value(kBatch)}))
        records.push_back(row["SourceID"]);
      if (records.empty()) break;
      for (const Value& id : records) rederiveRecord(conn, kind, id, now);
      after = records.back().toInt64();
    }
  }
  // Uploads nothing lists now start their time unlisted with the upgrade.
  conn.execute("UPDATE OA_PictureUpload SET UnlistedSince = ? WHERE UnlistedSince IS NULL AND NOT EXISTS"
               " (SELECT 1 FROM OA_PictureFile f WHERE f.PictureName = OA_PictureUpload.PictureName)",
               {Value(now)});
}

void recordEarlierUploaders(db::Connection& conn, const std::filesystem::path& uploadFolder) {
  if (uploadFolder.empty()) return;
  const Date now = db::databaseNow();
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
