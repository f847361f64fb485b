// The own-picture rule and the picture rows of records.
#include "runtime/files/own_pictures.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/files/fs_helpers.h"

namespace lumora::runtime::files {
namespace {

bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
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

}  // namespace

bool isOwnPicture(std::string_view name, std::string_view account) {
  if (account.empty() || name.size() < 15 + account.size() || !isPlainName(name)) return false;
  for (std::size_t i = 0; i < 14; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  const char after = name[14 + account.size()];
  return sameAccount(name.substr(14, account.size()), account) && (after == '.' || after == '_');
}

std::string ownPictures(PageContext& ctx, std::string_view posted) {
  const std::string account = ctx.session["UserName"].toText();
  std::string list;
  std::string_view rest = posted;
  while (!rest.empty()) {
    const std::size_t star = rest.find('*');
    const std::string_view name = rest.substr(0, star);
    rest = star == std::string_view::npos ? std::string_view() : rest.substr(star + 1);
    if (isOwnPicture(name, account) && std::filesystem::is_regular_file(uploadPath(ctx, {name})))
      list += "*" + std::string(name);
  }
  return list;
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
