// The uploaders of the editor's pictures and the picture rows of records.
#include "runtime/files/own_pictures.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/files/file_access.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/frame/startup.h"

namespace lumora::runtime::files {
namespace {

bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The names of a stored list, each once; what stands before the first "*"
// is no picture.
std::vector<std::string> listedNames(std::string_view list) {
  std::vector<std::string> out;
  std::size_t at = list.find('*');
  while (at != std::string_view::npos) {
    const std::size_t next = list.find('*', at + 1);
    const std::string name(list.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
    if (!name.empty() && name.size() <= 255 && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    at = next;
  }
  return out;
}

void insertNames(db::Connection& conn, const Value& sourceId, std::string_view source, std::string_view list) {
  for (const std::string& name : listedNames(list))
    conn.execute("INSERT INTO OA_PictureFile (SourceID, Source, PictureName) VALUES (?, ?, ?)",
                 {sourceId, std::string(source), name});
}

char kindLetter(UploaderKind kind) { return kind == UploaderKind::Customer ? 'C' : 'S'; }

}  // namespace

std::string starList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += "*" + name;
  return list;
}

// The rows are matched here: the database compares names without regard
// to letter case, stored names do not.
bool listedAnywhere(db::Connection& conn, std::string_view name) {
  for (const auto& row : conn.query("SELECT PictureName FROM OA_PictureFile WHERE PictureName = ?", {std::string(name)}))
    if (row["PictureName"].toText() == name) return true;
  return false;
}

bool ownedElsewhere(db::Connection& conn, std::string_view name, const Value& id, std::string_view own) {
  for (const auto& row : conn.query("SELECT SourceID, Source, PictureName FROM OA_PictureFile WHERE PictureName = ?",
                                    {std::string(name)})) {
    if (row["PictureName"].toText() != name || !isOwnSource(row["Source"].toText())) continue;
    if (row["Source"].toText() == own && row["SourceID"].toText() == id.toText()) continue;
    return true;
  }
  return false;
}

Uploader uploaderFrom(const Value& kind, const Value& account) {
  return Uploader{kind.toText() == "C" ? UploaderKind::Customer : UploaderKind::Staff, account.toText()};
}

std::optional<Uploader> sessionUploader(PageContext& ctx) {
  if (isStaffSignedIn(ctx) && !ctx.session.get("UserName").isBlank())
    return Uploader{UploaderKind::Staff, ctx.session.get("UserName").toText()};
  const std::string customer = currentCustomer(ctx);
  if (!customer.empty()) return Uploader{UploaderKind::Customer, customer};
  return std::nullopt;
}

void recordUploader(db::Connection& conn, std::string_view storedName, const Uploader& who) {
  conn.execute("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader) VALUES (?, ?, ?)",
               {std::string(storedName), std::string(1, kindLetter(who.kind)), who.account});
}

std::optional<Uploader> uploaderOf(db::Connection& conn, std::string_view storedName) {
  std::optional<Uploader> found;
  for (const auto& row : conn.query(
           "SELECT PictureName, UploaderKind, Uploader FROM OA_PictureUpload WHERE PictureName = ? ORDER BY UploadID",
           {std::string(storedName)})) {
    if (row["PictureName"].toText() != storedName) continue;
    // The newest record of the name: a name is stored again only once its
    // file has gone.
    found = uploaderFrom(row["UploaderKind"], row["Uploader"]);
  }
  return found;
}

bool sameUploader(const Uploader& a, const Uploader& b) {
  return a.kind == b.kind && !a.account.empty() && sameAccount(a.account, b.account);
}

std::optional<std::string> accountByName(db::Connection& conn, std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (!isEditorPictureName(name) || dot <= 14) return std::nullopt;
  const std::string stem(name.substr(14, dot - 14));
  std::vector<std::string> readings = {stem};
  // "_N" after the account: the dialog's further picture of one second.
  const std::size_t bar = stem.rfind('_');
  if (bar != std::string::npos && bar > 0 && bar + 1 < stem.size() &&
      stem.find_first_not_of("0123456789", bar + 1) == std::string::npos)
    readings.push_back(stem.substr(0, bar));
  std::optional<std::string> staff;
  int fits = 0;
  for (const std::string& account : readings) {
    if (const auto stored = storedAccount(conn, account)) {
      staff = *stored;
      ++fits;
    }
    if (!conn.query("SELECT UserName FROM ZQ_Customer WHERE " + accountIsSql("UserName"), {account}).eof()) ++fits;
  }
  if (fits != 1) return std::nullopt;
  return staff;
}

std::vector<std::string> uploadNamesIn(std::string_view html) {
  std::vector<std::string> names;
  for (std::size_t at = html.find("file/"); at != std::string_view::npos; at = html.find("file/", at + 1)) {
    const std::size_t from = at + 5;
    const std::size_t to = html.find_first_of("\"' <>?#&\\/\t\r\n", from);
    const std::string name(html.substr(from, (to == std::string_view::npos ? html.size() : to) - from));
    if (to != std::string_view::npos && html[to] == '/') continue;  // a folder, not a stored name
    if (name.empty() || name == "." || name == ".." || name.size() > 255) continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

void listPictures(PageContext& ctx, const Value& id, const PictureSources& sources,
                  const std::vector<std::string_view>& bodies, std::string_view posted) {
  auto& db = ctx.db();
  const std::optional<Uploader> author = sessionUploader(ctx);
  const std::vector<std::string> ownBefore = listedPictures(db, id, sources.own);
  const std::vector<std::string> shownBefore = listedPictures(db, id, sources.shown);
  std::vector<std::string> shown;
  for (const std::string_view body : bodies)
    for (std::string& name : uploadNamesIn(body))
      if (isEditorPictureName(name) && !holds(shown, name)) shown.push_back(std::move(name));
  // The editor's list names the uploads of this editing, shown or not, so
  // that a picture taken out again still goes with the record.
  std::vector<std::string> candidates = shown;
  for (std::string& name : listedNames("*" + std::string(posted)))
    if (isEditorPictureName(name) && !holds(candidates, name)) candidates.push_back(std::move(name));

  std::vector<std::string> own;
  if (author)
    for (const std::string& name : candidates) {
      if (holds(ownBefore, name) || !isPlainName(name)) continue;
      const std::optional<Uploader> uploader = uploaderOf(db, name);
      if (!uploader || !sameUploader(*uploader, *author)) continue;
      if (!std::filesystem::is_regular_file(uploadPath(ctx, {name})) || ownedElsewhere(db, name, id, sources.own))
        continue;
      own.push_back(name);
    }
  std::vector<std::string> others;
  for (const std::string& name : shown) {
    if (holds(ownBefore, name) || holds(own, name)) continue;
    // A picture the author cannot open himself is no picture of his to
    // show: naming a guessed name lists nothing.
    if (holds(shownBefore, name) || (author && mayOpenUpload(ctx, name))) others.push_back(name);
  }
  appendPictures(db, id, sources.own, starList(own));
  if (others != shownBefore) {
    removePictures(db, id, sources.shown);
    appendPictures(db, id, sources.shown, starList(others));
  }
}

std::vector<std::string> dropPictures(db::Connection& conn, const Value& id, const PictureSources& sources) {
  const std::vector<std::string> own = listedPictures(conn, id, sources.own);
  removePictures(conn, id, sources.own);
  removePictures(conn, id, sources.shown);
  std::vector<std::string> freed;
  for (const std::string& name : own) {
    if (!isPlainName(name)) continue;
    // A picture that other records still show stays for their readers.
    if (!listedAnywhere(conn, name)) freed.push_back(name);
  }
  return freed;
}

FileListing pictureListing(const PictureKind& kind, std::vector<std::string> columns,
                           std::function<FileAnswer(PageContext&, const std::vector<FileRow>&)> decide) {
  return {std::string(kind.table) + " r", "r." + std::string(kind.key), std::move(columns), "", std::move(decide),
          {std::string(kind.sources.own), std::string(kind.sources.shown)}};
}

FileAnswer openToOwner(PageContext& ctx, const std::vector<FileRow>& rows) {
  if (ctx.session.get("islongin").toText() != "true") return FileAnswer::Closed;
  for (const FileRow& row : rows)
    if (!row[0].isBlank() && isSessionAccount(ctx, row[0].toText())) return FileAnswer::Open;
  return FileAnswer::Closed;
}

std::vector<std::string> listedPictures(db::Connection& conn, const Value& sourceId, std::string_view source) {
  std::vector<std::string> names;
  for (const auto& row : conn.query("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = ?",
                                    {sourceId, std::string(source)}))
    for (std::string& name : listedNames(row["PictureName"].toText()))
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  return names;
}

void appendPictures(db::Connection& conn, const Value& sourceId, std::string_view source, const std::string& list) {
  if (list.empty()) return;
  const db::Recordset rs =
      conn.query("SELECT PictureName FROM OA_Picture WHERE SourceID = ? AND Source = ?", {sourceId, std::string(source)});
  if (rs.eof()) {
    conn.execute("INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES (?, ?, ?)",
                 {sourceId, std::string(source), list});
  } else {
    conn.execute("UPDATE OA_Picture SET PictureName = ? WHERE SourceID = ? AND Source = ?",
                 {rs["PictureName"].toText() + list, sourceId, std::string(source)});
  }
  conn.execute("DELETE FROM OA_PictureFile WHERE SourceID = ? AND Source = ?", {sourceId, std::string(source)});
  insertNames(conn, sourceId, source, rs.eof() ? list : rs["PictureName"].toText() + list);
}

void removePictures(db::Connection& conn, const Value& sourceId, std::string_view source) {
  conn.execute("DELETE FROM OA_PictureFile WHERE SourceID = ? AND Source = ?", {sourceId, std::string(source)});
  conn.execute("DELETE FROM OA_Picture WHERE SourceID = ? AND Source = ?", {sourceId, std::string(source)});
}

void rebuildPictureFiles(db::Connection& conn) {
  auto tx = conn.begin();
  conn.execute("DELETE FROM OA_PictureFile");
  for (const auto& row : conn.query("SELECT SourceID, Source, PictureName FROM OA_Picture"))
    insertNames(conn, row["SourceID"], row["Source"].toText(), row["PictureName"].toText());
  tx.commit();
}

}  // namespace lumora::runtime::files
