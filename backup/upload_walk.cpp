// The walk of the upload folder, and the judgement of what it cannot read.
#include "backup/upload_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <tuple>

#include "backup/bounded_calls.h"
#include "backup/engines.h"
#include "config/passed_over.h"
#include "config/quellin.h"
#include "config/store_places.h"
#include "config/tool_command.h"
#include "platform/db/db.h"
#include "platform/sys/account_files.h"
#include "platform/sys/restore_room.h"
#include "platform/sys/shell_word.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// A folder that opendir() read, closed however its reading ends.
struct OpenFolder {
  DIR* dir;
  ~OpenFolder() { ::closedir(dir); }
};

// The name below the upload folder, as the records store it ("" for the
// folder itself).
std::string relativeName(const Installation& where, const fs::path& p) {
  const std::string rel = p.lexically_relative(where.uploadFolder).generic_string();
  return rel == "." ? std::string() : rel;
}

std::string kindOf(const Unread& u) { return u.folder ? "文件夹 " : "文件 "; }

std::mutex tellersMutex;
Options& tellersOptions() {
  static Options options;
  return options;
}

// What a look at `p` that failed with `error` makes of it: gone, or
// unreadable; anything else fails the walk.
void sortFailure(UploadWalk& out, const fs::path& p, int error, const std::string& what) {
  if (isGone(error)) out.gone.push_back(p);
  else if (isDenied(error)) out.unreadable.push_back(p);
  else throw std::system_error(error, std::generic_category(), what + p.string());
}

}  // namespace

bool isGone(int error) { return error == ENOENT || error == ENOTDIR; }
bool isDenied(int error) { return error == EACCES || error == EPERM; }

bool inUploadOrder(std::string_view a, std::string_view b) {
  // "/" before every other byte: the order of the paths' parts.
  const auto rank = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
  return a.size() < b.size();
}

UploadWalk walkUploads(const Installation& where, const std::function<void(const fs::path&)>& before, bool names) {
  UploadWalk out;
  std::error_code ec;
  if (!fs::is_directory(where.uploadFolder, ec)) return out;
  const config::InnerPlaces judge(where.registryRoot, where.uploadFolder);
  // Each folder with its name below the upload folder ("" for the top).
  struct Folder {
    fs::path path;
    std::string name;
    int depth;
  };
  std::vector<Folder> folders = {{where.uploadFolder, "", 0}};
  const bounded::Folder up = bounded::folder(where.uploadFolder);
  while (!folders.empty()) {
    const Folder folder = std::move(folders.back());
    folders.pop_back();
    const bounded::Call call(up, folder.path);
    if (before) before(folder.path);
    // A folder that lists but cannot be searched is as unread as one that
    // does not list: none of its files opens.
    DIR* dir = ::access(folder.path.c_str(), R_OK | X_OK) == 0 ? ::opendir(folder.path.c_str()) : nullptr;
    if (!dir) {
      sortFailure(out, folder.path, errno, "Cannot read the folder ");
      continue;
    }
    const OpenFolder open{dir};
    for (;;) {
      errno = 0;
      const dirent* e = ::readdir(dir);
      if (!e) {
        // A folder removed while it is read ends its listing.
        if (errno != 0 && !isGone(errno))
          throw std::system_error(errno, std::generic_category(), "Cannot read the folder " + folder.path.string());
        break;
      }
      const std::string_view name = e->d_name;
      // A restore's own folders at the top, and the hosts' record there,
      // are no uploads.
      if (name == "." || name == ".." || (folder.depth == 0 && sys::isRestoreRoomName(name))) continue;
      std::string below = folder.name.empty() ? std::string(name) : folder.name + "/" + std::string(name);
      unsigned char type = e->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          sortFailure(out, folder.path / name, errno, "Cannot read ");
          continue;
        }
        type = IFTODT(st.st_mode);
      }
      if (type == DT_DIR) {
        folders.push_back({folder.path / name, std::move(below), folder.depth + 1});
        continue;
      }
      // The hosts store no link, and one could lead outside the folder.
      if (type != DT_REG) {
        if (names) out.links.push_back(std::move(below));
        continue;
      }
      if (const std::string file = folder.path.native() + "/" + std::string(name);
          config::InnerPlaces::isJudged(file))
        if (const auto found = judge.anothers(file)) {
          out = UploadWalk{};
          out.refusal = config::InnerPlaces::refusalOf(
              *found, config::placeLabel(config::PlaceKind::Uploads, where.uploadFolder));
          return out;
        }
      if (names) out.files.push_back(std::move(below));
    }
  }
  std::sort(out.files.begin(), out.files.end(), inUploadOrder);
  std::sort(out.links.begin(), out.links.end(), inUploadOrder);
  std::sort(out.unreadable.begin(), out.unreadable.end());
  std::sort(out.gone.begin(), out.gone.end());
  return out;
}

std::optional<std::string> unreadListedLine(const Installation& where, const std::vector<Unread>& unread,
                                            const std::vector<ListedIn>& listed, const Options& options,
                                            std::string_view ending) {
  if (unread.empty()) return std::nullopt;
  // Every listed name once, folded, with the name as stored and its database.
  std::vector<std::tuple<std::string, const std::string*, const ListedIn*>> names;
  for (const ListedIn& in : listed)
    for (const std::string& n : in.names) names.emplace_back(toLowerAscii(n), &n, &in);
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  const auto below = [&](const std::string& key) {
    return std::lower_bound(names.begin(), names.end(), key,
                            [](const auto& e, const std::string& k) { return std::get<0>(e) < k; });
  };
  for (const Unread& u : unread) {
    const std::string rel = toLowerAscii(relativeName(where, u.path));
    auto at = names.end();
    if (rel.empty()) {
      at = names.begin();
    } else if (const auto same = below(rel); same != names.end() && std::get<0>(*same) == rel) {
      at = same;
    } else if (const auto inside = below(rel + "/");
               inside != names.end() && std::get<0>(*inside).compare(0, rel.size() + 1, rel + "/") == 0) {
      at = inside;
    }
    if (at == names.end()) continue;
    const std::string& name = *std::get<1>(*at);
    const ListedIn& in = *std::get<2>(*at);
    std::string records;
    if (options.listingRecords && in.conn)
      for (const auto& [n, rs] : options.listingRecords(*in.conn, in.database, {name}))
        for (std::size_t i = 0; i < rs.size() && i < 2; ++i) records += (records.empty() ? "" : " / ") + rs[i];
    return "上传文件夹中的" + kindOf(u) + u.path.string() + " 本程序无法读取，" +
           (u.folder ? "其中有记录列出的文件 " + name : "它是记录列出的文件") +
           (records.empty() ? std::string() : "（" + records + "）") + "：" + std::string(ending) + readStep(u.path);
  }
  return std::nullopt;
}

std::vector<ListedIn> listedInDatabases(const std::string& connectString, const std::vector<DatabaseName>& databases,
                                        const Options& options, std::vector<std::unique_ptr<db::Connection>>& conns) {
  std::vector<ListedIn> listed;
  if (!options.listedUploads) return listed;
  const auto engine = engineFor(connectString);
  for (const DatabaseName& d : databases) {
    if (!engine->exists(d.database)) continue;
    db::ConnectionText t = db::ConnectionText::parse(connectString);
    t.database = d.database;
    conns.push_back(db::defaultFactory()->open(t.str()));
    listed.push_back({d.database, conns.back().get(), options.listedUploads(*conns.back(), d.database)});
  }
  return listed;
}

std::string readStep(const fs::path& path) {
  // The installation's account, also when root runs the tool for it; a
  // tool of another account prints the steps with sudo.
  const std::string account = sys::installationAccountName(), word = sys::shellWord(path.string());
  return config::commandStep("要让Web服务器和本程序的账户 " + account + " 可以读取它，请以 root 运行",
                             asRoot("chown -R " + sys::shellWord(account) + " " + word) + " && " +
                                 asRoot("chmod -R u+rwX " + word));
}

std::vector<std::string> passedOverLines(const std::vector<Unread>& unread) {
  std::vector<std::string> lines;
  for (const Unread& u : unread)
    lines.push_back("上传文件夹中的" + kindOf(u) + u.path.string() + " 本程序无法读取，" +
                    (u.folder ? "其中没有记录列出的文件" : "没有记录列出它") + "：备份跳过了它。");
  return lines;
}

void tellersListBy(const Options& options) {
  const std::lock_guard<std::mutex> held(tellersMutex);
  tellersOptions() = options;
}

std::vector<DatabaseName> tellersPair() {
  const std::lock_guard<std::mutex> held(tellersMutex);
  return tellersOptions().databases;
}

std::optional<std::string> unreadUploadsProblem(const Installation& where,
                                                const std::optional<std::vector<fs::path>>& folders) {
  Options options;
  {
    const std::lock_guard<std::mutex> held(tellersMutex);
    options = tellersOptions();
  }
  if (!options.listedUploads) return std::nullopt;
  std::vector<Unread> unread;
  if (folders)
    for (const fs::path& f : *folders) unread.push_back({f, true});
  // What the hosts' start (unless the caller walked the folder itself) and
  // the last backup could not read, while the account the runs read as
  // still cannot: what can be read since (or is gone) stops nothing.
  const fs::path real = config::realPlace(where.uploadFolder);
  for (const auto& recorded : {folders ? std::nullopt : config::unreadUploads(where.registryRoot),
                               config::backupUnread(where.registryRoot)}) {
    if (!recorded || recorded->uploads != real) continue;
    for (const fs::path& rel : recorded->folders) {
      const fs::path f = rel == "." ? where.uploadFolder : where.uploadFolder / rel;
      if (std::any_of(unread.begin(), unread.end(), [&](const Unread& u) { return u.path == f; })) continue;
      struct stat st {};
      const bool folder = ::lstat(f.c_str(), &st) != 0 || S_ISDIR(st.st_mode);
      if (const int error = sys::accountCannotRead(f, folder); error != 0 && isDenied(error)) unread.push_back({f, folder});
    }
  }
  if (unread.empty()) return std::nullopt;
  try {
    const OwnDatabases databases = ownDatabases(where, options.databases);
    std::string text;
    {
      const config::quellin component(where.registryRoot);
      text = component.ConnectString();
    }
    std::vector<std::unique_ptr<db::Connection>> conns;
    const std::vector<ListedIn> listed = listedInDatabases(text, databases.own, options, conns);
    return unreadListedLine(where, unread, listed, options, "到期时的备份会因此没有完成。");
  } catch (const std::exception&) {
    return std::nullopt;  // a database out of reach: the run says so in its own words
  }
}

}  // namespace lumora::backup
