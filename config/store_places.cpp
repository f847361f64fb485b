// The places an installation writes, judged where they really lie.
#include "config/store_places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "config/quellin.h"
#include "platform/db/db.h"
#include "platform/sys/random.h"
#include "platform/sys/registry.h"
#include "platform/sys/restore_room.h"

namespace lumora::config {
namespace fs = std::filesystem;

namespace {

std::string valuePath(std::string_view name) { return std::string(kQuellinKey) + std::string(name); }

fs::path withoutTrailingSlash(fs::path p) {
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

bool isInside(const fs::path& p, const fs::path& folder) {
  if (!p.is_absolute()) return false;
  const fs::path rel = withoutTrailingSlash(p).lexically_relative(withoutTrailingSlash(folder));
  return !rel.empty() && *rel.begin() != "..";
}
// One inside the other, or the same.
bool nested(const fs::path& a, const fs::path& b) { return isInside(a, b) || isInside(b, a); }

// What a store names as the places its installation writes, each where it
// really lies: its system folder (schedule, state and pid files, the
// database copies, the default archive), its upload folder, its embedded
// databases' folder and its archive.
struct NamedPlaces {
  std::vector<fs::path> folders;
  std::optional<fs::path> archive;
};

NamedPlaces namedBy(const fs::path& root) {
  NamedPlaces out;
  sys::RegistryStore store(root);
  std::optional<std::string> sysPath, upload, archive, stored;
  try {
    sysPath = store.read(valuePath(kSysPathValue));
    upload = store.read(valuePath(kUploadFolderValue));
    archive = store.read(valuePath("SysBackUp"));
    stored = store.read(valuePath("ConnectString"));
  } catch (const std::runtime_error&) {
    return out;
  }
  const std::string normal = sysPath ? normaliseSysPath(*sysPath) : "";
  const fs::path system = normal.empty() ? root.parent_path() : fs::path(normal);
  out.folders.push_back(realPlace(system));
  out.folders.push_back(realPlace(upload && !upload->empty() ? fs::path(*upload) : system / "file"));
  // Its connection text opens with its own key only; none is made here.
  std::error_code ec;
  try {
    if (stored && (!sys::Protector::isProtected(*stored) || fs::is_regular_file(root / kMachineKeyFile, ec))) {
      const fs::path folder = embeddedFolderOf(quellin(root).ConnectString(), system);
      if (!folder.empty()) out.folders.push_back(realPlace(folder));
    }
  } catch (const std::exception&) {
    // a text that does not open names no folder
  }
  if (archive && !archive->empty()) out.archive = realPlace(*archive);
  return out;
}

enum class PlaceKind { Uploads, Embedded, Archive, System };

// Whether a place of ours, where it really lies, is one the other store
// names: a folder inside one of its folders or holding one, an archive
// that is its archive or lies inside its folders.
bool clashes(PlaceKind kind, const fs::path& real, const NamedPlaces& theirs) {
  if (kind == PlaceKind::Archive && theirs.archive && real == *theirs.archive) return true;
  for (const fs::path& f : theirs.folders)
    if (kind == PlaceKind::Archive ? isInside(real, f) : nested(real, f)) return true;
  return false;
}

std::string labelOf(PlaceKind kind, const fs::path& place, const fs::path& real) {
  std::string out = kind == PlaceKind::Uploads    ? "上传文件夹 "
                    : kind == PlaceKind::Embedded ? "嵌入式数据库的文件夹 "
                    : kind == PlaceKind::System   ? "系统文件夹（syspath） "
                                                  : "备份文件 ";
  out += place.string();
  std::error_code ec;
  if (withoutTrailingSlash(fs::absolute(place, ec)) != real) out += "（实际位于 " + real.string() + "）";
  return out;
}

std::string adviceOf(PlaceKind kind, const fs::path& place, PlaceReader reader, bool twin) {
  const std::string newId = twin ? "本安装已取得新的注册表存储编号。" : "";
  switch (kind) {
    case PlaceKind::Uploads:
      if (reader == PlaceReader::Host)
        return "：服务器没有启动，也没有改动那里的任何文件。" + newId +
               "请用 LUMORA_UPLOAD_DIR 为本安装指定自己的上传文件夹，或把 " + place.string() + " 换成本安装自己的文件夹。";
      return "：本程序不会备份或还原它。请用 LUMORA_UPLOAD_DIR 为本安装的Web服务器指定自己的上传文件夹（或把 " +
             place.string() + " 换成本安装自己的文件夹），启动它们后再运行本程序。";
    case PlaceKind::Embedded:
      if (reader == PlaceReader::Host)
        return "：服务器没有启动，也没有改动那里的任何数据库。" + newId +
               "请用 DbLinkSetup --embedded --folder . 为本安装指定它数据文件夹中的数据库，"
               "或用 --folder 指定本安装自己的另一个文件夹。";
      if (reader == PlaceReader::Window)
        return "：本安装不能使用其中的数据库。请把数据库位置改为本安装自己的文件夹（留空即本安装的数据文件夹）。";
      return "：本安装不能使用其中的数据库。请用 DbLinkSetup --embedded --folder .（本安装数据文件夹中的数据库）"
             "或 --folder 本安装自己的另一个文件夹。";
    case PlaceKind::Archive:
      return "：本程序不会写它。请为本安装另选备份文件（命令行：QuellinBackUp --backup 或 --auto 后写本安装文件夹中的路径；"
             "窗口：在“备份目录”中另选）。";
    case PlaceKind::System:
      return "：本程序不会在那里写备份时间调度、状态或数据库备份。请启动本安装的Web服务器，"
             "或在注册表存储中把 syspath 改为本安装的数据文件夹。";
  }
  return {};
}

PlaceRefusal refusal(PlaceKind kind, const fs::path& place, const fs::path& real, const fs::path& owner, bool twin,
                     PlaceReader reader) {
  std::string line = labelOf(kind, place, real);
  if (twin)
    line += " 由注册表存储 " + owner.string() +
            " 的安装使用，它与本安装的注册表存储编号相同：两者原是同一个安装，一个是另一个的副本或移走的原件，它先用了这里";
  else
    line += " 属于另一个安装（注册表存储 " + owner.string() + " 记着它）";
  return {line + adviceOf(kind, place, reader, twin), twin, owner};
}

// The place judged against the owner it records, then against the store
// this one was copied from.
std::optional<PlaceRefusal> judgePlace(const fs::path& registryRoot, PlaceKind kind, const fs::path& place,
                                       const std::optional<PlaceRecord>& recorded, PlaceReader reader) {
  const fs::path root = storePathOf(registryRoot);
  const fs::path real = realPlace(place);
  std::optional<std::string> mine, copyOf;
  try {
    sys::RegistryStore store(root);
    mine = store.read(valuePath(kStoreIdValue));
    copyOf = store.read(valuePath(kCopyOfValue));
  } catch (const std::runtime_error&) {
    return std::nullopt;  // each program says in its own words that its store cannot be read
  }
  if (recorded && realPlace(recorded->place) == real) {
    const OwnerIs who = whoOwns(recorded->owner, root, mine.value_or(""));
    if ((who == OwnerIs::Another || who == OwnerIs::Twin) && clashes(kind, real, namedBy(recorded->owner.store)))
      return refusal(kind, place, real, recorded->owner.store, who == OwnerIs::Twin, reader);
  }
  // The store this one was copied from, whatever its id now, while it is
  // there.
  const fs::path original = copyOf && !copyOf->empty() ? withoutTrailingSlash(*copyOf) : fs::path();
  std::error_code ec;
  if (original.empty() || !fs::exists(original / "registry", ec) || whoOwns({"-", original}, root, "") == OwnerIs::This)
    return std::nullopt;
  if (!clashes(kind, real, namedBy(original))) return std::nullopt;
  bool twin = false;
  try {
    twin = mine && readStoreId(original) == mine;
  } catch (const std::runtime_error&) {
    // unreadable: another's still
  }
  return refusal(kind, place, real, original, twin, reader);
}

// The upload folder's record, read only as a small regular file of the
// folder (no link followed): trusted no further than a host writes it.
std::optional<PlaceRecord> uploadFolderRecord(const fs::path& uploads) {
  const fs::path file = realPlace(uploads) / std::string(sys::kPlaceOwnerName);
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 4096) {
    text.resize(static_cast<std::size_t>(st.st_size));
    const ssize_t n = ::read(fd, text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  ::close(fd);
  PlaceRecord r;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto sp = line.find(' ');
    const std::string key = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (key == "store" && !rest.empty() && rest.size() <= 64 &&
        rest.find_first_not_of("0123456789abcdef") == std::string::npos)
      r.owner.storeId = rest;
    else if (key == "at" && fs::path(rest).is_absolute())
      r.owner.store = rest;
    else if (key == "place" && fs::path(rest).is_absolute())
      r.place = rest;
  }
  if (r.owner.storeId.empty() || r.owner.store.empty() || r.place.empty()) return std::nullopt;
  return r;
}

std::string recordText(const PlaceRecord& r) {
  return "store " + r.owner.storeId + "\nat " + r.owner.store.string() + "\nplace " + r.place.string() + "\n";
}

}  // namespace

fs::path realPlace(const fs::path& p) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(p, ec);
  if (ec) return withoutTrailingSlash(p);
  const fs::path real = fs::weakly_canonical(absolute, ec);
  return withoutTrailingSlash(ec ? absolute : real);
}

fs::path embeddedFolderOf(const std::string& connectString, const std::optional<fs::path>& system) {
  db::ConnectionText t;
  try {
    t = db::ConnectionText::parse(connectString);
  } catch (const std::exception&) {
    return {};
  }
  if (t.driver != "sqlite") return {};
  if (fs::path(t.server).is_absolute()) return withoutTrailingSlash(t.server);
  return system ? withoutTrailingSlash(*system / t.server) : fs::path();
}

std::optional<PlaceRefusal> uploadFolderRefusal(const fs::path& registryRoot, const fs::path& uploads,
                                                PlaceReader reader) {
  return judgePlace(registryRoot, PlaceKind::Uploads, uploads, uploadFolderRecord(uploads), reader);
}

std::optional<PlaceRefusal> embeddedFolderRefusal(const fs::path& registryRoot, const std::string& connectString,
                                                  PlaceReader reader) {
  const fs::path folder = embeddedFolderOf(connectString, std::nullopt);
  if (folder.empty()) return std::nullopt;
  return judgePlace(registryRoot, PlaceKind::Embedded, folder, std::nullopt, reader);
}

std::optional<PlaceRefusal> archiveRefusal(const fs::path& registryRoot, const fs::path& archive,
                                           const std::optional<PlaceRecord>& recorded, PlaceReader reader) {
  return judgePlace(registryRoot, PlaceKind::Archive, archive, recorded, reader);
}

std::optional<PlaceRefusal> systemFolderRefusal(const fs::path& registryRoot, const fs::path& system) {
  return judgePlace(registryRoot, PlaceKind::System, system, std::nullopt, PlaceReader::CommandLine);
}

bool namesArchive(const fs::path& root, const fs::path& archive) {
  return clashes(PlaceKind::Archive, realPlace(archive), namedBy(root));
}

void recordUploadFolder(const fs::path& registryRoot, const fs::path& uploads) {
  const fs::path root = storePathOf(registryRoot);
  const auto id = readStoreId(root);
  if (!id) return;
  const PlaceRecord mine{{*id, root}, realPlace(uploads)};
  const auto now = uploadFolderRecord(uploads);
  if (now && recordText(*now) == recordText(mine)) return;
  const std::string text = recordText(mine);
  const fs::path file = mine.place / std::string(sys::kPlaceOwnerName);
  const fs::path temp = mine.place / (std::string(sys::kPlaceOwnerName) + "." + sys::randomHex(4));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string());
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace lumora::config
