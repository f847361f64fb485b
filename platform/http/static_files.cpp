// Finding files under the web folder without regard to letter case (pages
// refer to images/L_delete.GIF and images/l_delete.gif alike), and their
// MIME types.
#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>

#include "platform/http/folder_calls.h"
#include "platform/http/folder_listing.h"
#include "platform/http/host.h"
#include "platform/http/http_util.h"

namespace lumora::http {
namespace fs = std::filesystem;
namespace {

// stat follows symbolic links, so a link whose target is gone counts as absent.
bool pathExists(const fs::path& p) {
  detail::fileCall();
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

bool isDirectory(const fs::path& p) {
  detail::fileCall();
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using detail::isRegularFile;

}  // namespace

namespace detail {

// Walks down from root one part at a time, trying the spelling as asked before the costlier search
// of the folder. With "images/L_DELETE.gif" asked and "images/l_delete.GIF" on disk, "images"
// passes at once and the second part takes the spelling of the disk. A path comes back even when
// nothing matched, so the caller must still test what it names.
fs::path matchCaseless(const fs::path& root, const std::vector<std::string_view>& parts, bool mayBeSlow) {
  fs::path cur = root;
  bool matching = true;
  FolderCalls calls;
  for (const auto part : parts) {
    // A folder whose calls wait past the bound is asked no more: what lies
    // in it is not answering, whatever its spelling.
    if (matching && notAnswering(cur.native())) matching = false;
    if (matching) {
      fs::path exact = cur / part;
      // A mount point's status waits on its own file server, the listing in the folder listed.
      calls.in(folderOfCallOn(exact.native()), mayBeSlow || detail::isMountPoint(exact.native()));
      if (pathExists(exact)) {
        cur = std::move(exact);
        continue;
      }
      // The count moves to cur before the search, since from here on it is the listing of cur that
      // may wait.
      calls.in(cur.native(), mayBeSlow);
      if (std::optional<std::string> spelled = caselessEntry(cur, part)) {
        cur /= *spelled;
        continue;
      }
      // Nothing can lie below a part that was not found, so the remaining parts are joined as
      // asked, without further file calls.
      matching = false;
    }
    cur /= part;
  }
  return cur;
}

}  // namespace detail

// Splits first and decodes each part afterwards, so that an encoded separator cannot change how
// many parts there are: "/a%20b/c" becomes "/a b/c", while "/a%2Fb" is refused. The test runs on
// the decoded part, so a backslash or zero byte is refused however it was written.
std::optional<DecodedPath> decodePath(std::string_view rawPath) {
  if (rawPath.empty() || rawPath.front() != '/') return std::nullopt;
  DecodedPath out;
  out.text.reserve(rawPath.size());
  for (const auto part : detail::splitPath(rawPath.substr(1), false)) {
    const std::string decoded = detail::percentDecode(part, false);
    // A separator that only its decoding makes would read as one to some
    // and as a name to others.
    if (decoded.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return std::nullopt;
    out.text += '/';
    out.text += decoded;
  }
  return out;
}

// Turns a decoded path into the parts to join below a folder, or nothing when one of them could
// not name an entry there. "/images/" gives one part, while "/a//b" and "/a/../b" are refused; a
// ".." joined to a root would climb out of it. The parts are views of the text passed in, which
// must outlive them.
std::optional<std::vector<std::string_view>> detail::servedParts(std::string_view decoded) {
  if (decoded.empty() || decoded.front() != '/') return std::nullopt;
  std::vector<std::string_view> parts = detail::splitPath(decoded.substr(1), false);
  if (!parts.empty() && parts.back().empty()) parts.pop_back();  // "/images/" is the folder
  for (const auto part : parts)
    if (part.empty() || part == "." || part == "..") return std::nullopt;
  return parts;
}

namespace {

using detail::servedParts;

// The text must hold at least its leading slash, as substr(1) throws on an empty string. Without a
// second slash the whole rest is the first part.
std::string_view firstPart(const DecodedPath& path) {
  const std::string_view rest = std::string_view(path.text).substr(1);
  return rest.substr(0, rest.find('/'));
}

}  // namespace

// The whole first part is compared, so "/File/a.doc" and "/file" lie in the folder and
// "/files/a.doc" does not.
bool inUploadFolder(const DecodedPath& path) { return iequals(firstPart(path), "file"); }

std::optional<std::string> uploadStoredPath(const DecodedPath& path) {
  // A stored file is asked at its own address only, never with a final "/".
  if (!inUploadFolder(path) || path.text.back() == '/') return std::nullopt;
  // The cut falls just before the slash that follows the first part: "/File/2020/a.doc" leaves
  // "/2020/a.doc", and the result is "2020/a.doc". For "/file" alone nothing is left, which
  // servedParts refuses.
  const auto parts = servedParts(std::string_view(path.text).substr(1 + firstPart(path).size()));
  if (!parts || parts->empty()) return std::nullopt;
  std::string out;
  for (const auto part : *parts) out += (out.empty() ? "" : "/") + std::string(part);
  return out;
}

std::optional<std::string> uploadStoredPath(std::string_view rawPath) {
  const auto decoded = decodePath(rawPath);
  return decoded ? uploadStoredPath(*decoded) : std::nullopt;
}

// Tries the stored spelling first and searches without regard to case when that is no regular
// file. An empty path means not found, as it does when no upload folder is set.
fs::path resolveUpload(const fs::path& uploads, std::string_view storedPath, bool mayBeSlow) {
  if (uploads.empty() || storedPath.empty()) return {};
  const std::vector<std::string_view> parts = detail::splitPath(storedPath, false);
  fs::path exact = uploads;
  for (const auto part : parts) exact /= part;
  // Each call counted in the folder it waits in.
  FolderCalls calls;
  calls.in(folderOfCallOn(exact.native()), mayBeSlow);
  if (isRegularFile(exact)) return exact;
  fs::path found = detail::matchCaseless(uploads, parts, mayBeSlow);
  // The path found may lie in another folder than the exact one, so the count is moved before the
  // file is tested.
  calls.in(folderOfCallOn(found.native()), mayBeSlow);
  return isRegularFile(found) ? found : fs::path();
}

// The path as asked is tested first, so the common case needs one check and no folder search. A
// path that names a folder is answered with its default.htm, in any letter case; "/" has no parts
// and so gives the default.htm of the web folder itself.
fs::path resolveStatic(const fs::path& webRoot, const DecodedPath& path) {
  const auto served = servedParts(path.text);
  if (!served) return {};
  const std::vector<std::string_view>& parts = *served;

  fs::path exact = webRoot;
  for (const auto part : parts) exact /= part;
  if (isRegularFile(exact)) return exact;

  fs::path found = detail::matchCaseless(webRoot, parts);
  if (isDirectory(found)) found = detail::matchCaseless(found, {"default.htm"});
  // matchCaseless returns a path whether or not it exists, so this test is what tells a found file
  // from a missing one.
  if (!isRegularFile(found)) return {};
  return found;
}

// The order of the roots decides: a file in an earlier folder hides one of the same name in a
// later folder, even when the earlier matches without regard to case and the later exactly.
fs::path resolveStatic(const std::vector<fs::path>& roots, const DecodedPath& path) {
  for (const auto& root : roots) {
    // Joined to an empty root, the parts would make a path relative to the working directory.
    if (root.empty()) continue;
    if (fs::path found = resolveStatic(root, path); !found.empty()) return found;
  }
  return {};
}

fs::path resolveStatic(const fs::path& webRoot, std::string_view rawPath) {
  const auto decoded = decodePath(rawPath);
  return decoded ? resolveStatic(webRoot, *decoded) : fs::path();
}

// Decoded once here, so that every root is searched with the same text.
fs::path resolveStatic(const std::vector<fs::path>& roots, std::string_view rawPath) {
  const auto decoded = decodePath(rawPath);
  return decoded ? resolveStatic(roots, *decoded) : fs::path();
}

// Goes by the name alone and never opens the file. The table is built on the first call and shared
// by all later ones; its keys must be in lower case, because the extension is lowered before the
// lookup.
std::string mimeTypeFor(const fs::path& file) {
  static const std::unordered_map<std::string, std::string> kTypes = {
      {".htm", "text/html"},
      {".html", "text/html"},
      {".css", "text/css"},
      {".js", "application/javascript"},
      {".txt", "text/plain"},
      {".xml", "text/xml"},
      {".gif", "image/gif"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".bmp", "image/bmp"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".swf", "application/x-shockwave-flash"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".mid", "audio/midi"},
      {".midi", "audio/midi"},
      {".wma", "audio/x-ms-wma"},
      {".wmv", "video/x-ms-wmv"},
      {".avi", "video/x-msvideo"},
      {".asf", "video/x-ms-asf"},
      {".mp4", "video/mp4"},
      {".webm", "video/webm"},
      {".ogv", "video/ogg"},
      {".ogg", "audio/ogg"},
      {".oga", "audio/ogg"},
      {".opus", "audio/ogg"},
      {".m4a", "audio/mp4"},
      {".m4v", "video/mp4"},
      {".flac", "audio/flac"},
      {".doc", "application/msword"},
      {".dot", "application/msword"},
      {".xls", "application/vnd.ms-excel"},
      {".ppt", "application/vnd.ms-powerpoint"},
      {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {".pdf", "application/pdf"},
      {".rtf", "application/rtf"},
      {".zip", "application/zip"},
      {".rar", "application/vnd.rar"},
      {".gz", "application/gzip"},
      {".cab", "application/vnd.ms-cab-compressed"},
      {".htc", "text/x-component"},
  };
  // extension() keeps the dot and takes the last suffix, so "a.tar.gz" is looked up as ".gz". A
  // name without a suffix, or one like ".htm" that is nothing but a suffix, gives an empty key and
  // the general type.
  const auto it = kTypes.find(toLowerAscii(file.extension().string()));
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

}  // namespace lumora::http
