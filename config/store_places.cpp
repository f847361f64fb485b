// The places an installation writes, judged where they really lie.
#include "config/store_places.h"

#include <errno.h>
#include <fcntl.h>
#include <fts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "config/quellin.h"
#include "config/tool_command.h"
#include "platform/db/db.h"
#include "platform/http/folder_calls.h"
#include "platform/sys/account_files.h"
#include "platform/sys/random.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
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

// One inside the other, or the same.
bool nested(const fs::path& a, const fs::path& b) { return isInside(a, b) || isInside(b, a); }

// The files of the backup tool in a system folder, each the installation's
// alone.
constexpr const char* kSystemFiles[] = {"sysconfig.xml", "QuellinBackUp.state", "QuellinBackUp.pid",
                                        "QuellinBackUp.log"};
// The files of one embedded database: the database and its journals.
constexpr const char* kDatabaseSuffixes[] = {".db", ".db-wal", ".db-shm", ".db-journal"};

// The system folder of a store: syspath, else the data folder a host was
// given, else the folder of a data folder's own store ("registry").
std::optional<fs::path> systemOf(const fs::path& root, const std::optional<std::string>& sysPath,
                                 const fs::path& given) {
  const std::string normal = sysPath ? normaliseSysPath(*sysPath) : "";
  if (!normal.empty()) return fs::path(normal);
  if (!given.empty()) return withoutTrailingSlash(given);
  if (root.filename() == "registry") return root.parent_path();
  return std::nullopt;
}

// The places a store names, read from it; throws std::runtime_error when
// it cannot be read.
std::vector<Place> readPlaces(const fs::path& root, const fs::path& given = {}) {
  sys::RegistryStore store(root);
  const auto sysPath = store.read(valuePath(kSysPathValue));
  const auto upload = store.read(valuePath(kUploadFolderValue));
  const auto archive = store.read(valuePath("SysBackUp"));
  const auto stored = store.read(valuePath("ConnectString"));
  const std::optional<fs::path> system = systemOf(root, sysPath, given);
  std::vector<Place> out;
  out.push_back({PlaceKind::Store, root, {root / "registry", root / kMachineKeyFile}});
  if (system) {
    Place sys{PlaceKind::System, *system, {}};
    for (const char* name : kSystemFiles) sys.shared.push_back(*system / name);
    out.push_back(std::move(sys));
  }
  if (upload && !upload->empty())
    out.push_back({PlaceKind::Uploads, fs::path(*upload), {}});
  else if (system)
    out.push_back({PlaceKind::Uploads, *system / "file", {}});
  // Its connection text opens with its own key only; none is made here.
  std::error_code ec;
  try {
    if (stored && (!sys::Protector::isProtected(*stored) || fs::is_regular_file(root / kMachineKeyFile, ec))) {
      const std::string text = quellin(root).ConnectString();
      const fs::path folder = embeddedFolderOf(text, system);
      if (!folder.empty()) {
        Place db{PlaceKind::Embedded, folder, {}};
        std::vector<std::string> names{"LumoraOA", "LumoraOASample"};
        const std::string named = db::ConnectionText::parse(text).database;
        if (!named.empty() && named != names[0] && named != names[1] && named.find('/') == std::string::npos)
          names.push_back(named);
        for (const std::string& name : names)
          for (const char* suffix : kDatabaseSuffixes) db.files.push_back(folder / (name + suffix));
        out.push_back(std::move(db));
      }
    }
  } catch (const std::exception&) {
    // a text that does not open names no folder
  }
  if (archive && !archive->empty()) out.push_back({PlaceKind::Archive, *archive, {}});
  return out;
}

// One place another store names, where it really lies; for a folder
// whose owner a record tells (the upload and embedded folders), whether it
// held one.
struct NamedPlace {
  PlaceKind kind;
  fs::path real;
  bool recorded = false;
};
using NamedPlaces = std::vector<NamedPlace>;

std::optional<PlaceRecord> uploadFolderRecord(const fs::path& uploads);
bool recordsThis(const PlaceRecord& r, const fs::path& real);

NamedPlaces namedBy(const fs::path& root) {
  NamedPlaces out;
  std::vector<Place> places;
  try {
    places = readPlaces(root);
  } catch (const std::runtime_error&) {
    return out;
  }
  for (const Place& p : places)
    if (p.kind != PlaceKind::Store) out.push_back({p.kind, realPlace(p.path)});
  return out;
}

// Whether a place of ours, where it really lies, is one the other store
// names: a folder inside one of its folders or holding one, an archive
// that is its archive or lies inside its folders. A folder it named with
// its record there is left out when `recordsDecide`: its record judges it,
// and a record removed is a folder given up.
bool clashes(PlaceKind kind, const fs::path& real, const NamedPlaces& theirs, bool recordsDecide = false) {
  for (const NamedPlace& p : theirs) {
    if (p.kind == PlaceKind::Archive) {
      if (kind == PlaceKind::Archive && real == p.real) return true;
      continue;
    }
    if (recordsDecide && p.recorded) continue;
    if (kind == PlaceKind::Archive ? isInside(real, p.real) : nested(real, p.real)) return true;
  }
  return false;
}

const char* kindName(PlaceKind kind) {
  switch (kind) {
    case PlaceKind::Store: return "store";
    case PlaceKind::System: return "system";
    case PlaceKind::Uploads: return "uploads";
    case PlaceKind::Embedded: return "embedded";
    case PlaceKind::Archive: return "archive";
  }
  return "";
}

// The places kCopyOfPlacesValue holds: lines "<kind> <0|1> <path>"; a line
// this program would not write is none.
NamedPlaces inheritedPlaces(const std::optional<std::string>& text) {
  NamedPlaces out;
  if (!text) return out;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, recorded, path;
    if (!(fields >> kind >> recorded) || !std::getline(fields >> std::ws, path) || !fs::path(path).is_absolute())
      continue;
    for (const PlaceKind k : {PlaceKind::System, PlaceKind::Uploads, PlaceKind::Embedded, PlaceKind::Archive})
      if (kind == kindName(k)) out.push_back({k, withoutTrailingSlash(path), recorded == "1"});
  }
  return out;
}

std::string labelOf(PlaceKind kind, const fs::path& place, const fs::path& real) {
  std::string out = kind == PlaceKind::Uploads    ? "上传文件夹 "
                    : kind == PlaceKind::Embedded ? "嵌入式数据库的文件夹 "
                    : kind == PlaceKind::System   ? "系统文件夹（syspath） "
                    : kind == PlaceKind::Store    ? "注册表存储 "
                                                  : "备份文件 ";
  out += place.string();
  std::error_code ec;
  if (withoutTrailingSlash(fs::absolute(place, ec)) != real) out += "（实际位于 " + real.string() + "）";
  return out;
}

// What to do about a place refused, with the sentence `then` after its
// words. A line ends with its one command: the data folder's own databases
// for an embedded folder, after `then`, unless `ownCommand` is false (the
// line ends with another).
std::string adviceOf(PlaceKind kind, const fs::path& place, PlaceReader reader, bool twin, const fs::path& root,
                     bool ownCommand = true, const std::string& then = {}) {
  const std::string newId = twin ? "本安装已取得新的注册表存储编号。" : "";
  switch (kind) {
    case PlaceKind::Uploads:
      if (reader == PlaceReader::Host)
        return "：服务器没有启动，也没有改动那里的任何文件。" + newId +
               "请用 LUMORA_UPLOAD_DIR 为本安装指定自己的上传文件夹，或把 " + place.string() + " 换成本安装自己的文件夹。" +
               then;
      return "：本程序不会备份或还原它。请用 LUMORA_UPLOAD_DIR 为本安装的Web服务器指定自己的上传文件夹（或把 " +
             place.string() + " 换成本安装自己的文件夹），启动它们后再运行本程序。" + then;
    case PlaceKind::Embedded: {
      // Followed, --folder . serves the databases in the data folder: an
      // empty sample one unless this installation's own are copied there,
      // whole only once the hosts using them have stopped (their -wal is
      // written back as they close).
      const std::string bring = "（本安装的数据还在 " + place.string() +
                                " 中的，请先停止使用它们的Web服务器，再不用硬链接把那里的数据库文件复制到本安装的数据文件夹，"
                                "例如 cp -a）";
      if (reader == PlaceReader::Window)
        return "：本安装不能使用其中的数据库。请把数据库位置改为本安装自己的文件夹（留空即本安装的数据文件夹）" + bring + "。" +
               then;
      const std::string words =
          (reader == PlaceReader::Host ? "：服务器没有启动，也没有改动那里的任何数据库。" + newId
                                       : std::string("：本安装不能使用其中的数据库。")) +
          "请为本安装指定它自己的数据库：用 " + (reader == PlaceReader::Host ? "DbLinkSetup 的 " : "") +
          "--folder 指定本安装自己的另一个文件夹，或用它数据文件夹中的数据库（--embedded --folder .）" + bring;
      if (!ownCommand) return words + "。" + then;
      return commandStep(words + (then.empty() ? "；" : "。" + then) + "要使用本安装数据文件夹中的数据库，请运行",
                         "DbLinkSetup", root, "--embedded --folder .");
    }
    case PlaceKind::Archive:
      return "：本程序不会写它。请为本安装另选备份文件（命令行：QuellinBackUp 的 --backup 或 --auto 后写本安装文件夹中的路径；"
             "窗口：在“备份目录”中另选）。" + then;
    case PlaceKind::System:
    case PlaceKind::Store:
      return "：本程序不会在那里写备份时间调度、状态、日志或数据库备份。请为本安装指定它自己的数据文件夹"
             "（服务器的 --data，或注册表存储中的 syspath），它和注册表存储都不在另一个安装的文件夹中。" + then;
  }
  return then;
}

// While the installation of the store `owner` is there it goes on using
// its places: the first part of the step that takes one.
std::string stopAndMoveFirst(const fs::path& owner) {
  const fs::path folder = owner.filename() == "registry" ? owner.parent_path() : owner;
  return "须先停止那个安装的Web服务器，再删除或移走它的文件夹 " + folder.string() +
         "（它还在时仍然使用这里；移走后它使用移到的数据）";
}

// Whether the store a record names is still where it wrote the record,
// with that id (or unreadable), and is not the store at `root`.
bool ownerThere(const PlaceOwner& owner, const fs::path& root) {
  const FoundStore there = storeIn(owner.store);
  return there && !isStoreAt(owner.store, root) &&
         (there.kind == FoundStore::Kind::Unreadable || there.id == owner.storeId);
}

std::optional<long long> ageOf(const fs::path& file);

// When a take-over of the embedded databases in `real` is taken: a day
// after the other installation last marked them, which its hosts do as
// they renew the folder's record `recordFile` (its time, where no mark is
// read). Empty when neither says.
std::string takeOverWhen(const fs::path& real, const std::string& mine, const fs::path& recordFile) {
  std::optional<long long> newest;
  std::error_code ec;
  for (fs::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".db" || !it->is_regular_file(ec)) continue;
    db::ConnectionText t;
    t.driver = "sqlite";
    t.server = real.string();
    t.database = it->path().stem().string();
    try {
      for (const StoreMark& m : readMarks(t.str()))
        if (m.storeId != mine && m.age && (!newest || *m.age < *newest)) newest = *m.age;
    } catch (const std::exception&) {
      // unread: the record's time says it
    }
  }
  if (!newest) newest = ageOf(recordFile);
  if (!newest) return {};
  const auto at = [](long long secondsAgo) {
    std::tm tm{};
    const std::time_t t = std::time(nullptr) - static_cast<std::time_t>(secondsAgo);
    char text[32];
    if (!::localtime_r(&t, &tm) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm)) return std::string();
    return std::string(text);
  };
  std::string out = "那个安装最后一次标记其中的数据库是在 " + at(*newest) + "（" + durationText(*newest) + "前）";
  if (*newest >= kMarkGoneSeconds) return out + "，已满 " + durationText(kMarkGoneSeconds) + "，现在可以接管。";
  return out + "，标记满 " + durationText(kMarkGoneSeconds) + "之后，即 " + at(*newest - kMarkGoneSeconds) +
         " 之后，才能接管。";
}

// The one step that takes a place recorded as another's: while the
// installation of the store it names is there, that one is stopped and its
// folder deleted or moved first.
// `present`: ownerThere for the record's owner.
std::string takingOf(PlaceKind kind, const fs::path& place, const fs::path& real, const PlaceOwner& owner,
                     bool present, const fs::path& root, const std::string& mine) {
  if (kind == PlaceKind::Archive) return "确认那个安装不再需要它之后，也可以删除原来的备份文件 " + place.string() + "。";
  if (kind != PlaceKind::Uploads && kind != PlaceKind::Embedded) return {};
  const fs::path record = real / std::string(sys::kPlaceOwnerName);
  const std::string what = kind == PlaceKind::Uploads ? "这个文件夹" : "其中的数据库";
  std::string out = kind == PlaceKind::Embedded ? takeOverWhen(real, mine, record) : std::string();
  out += present ? "要让本安装接管" + what + "，" + stopAndMoveFirst(owner.store) + "，然后"
                 : "确认那个安装不再使用它之后，要让本安装接管" + what + "，";
  out += "请删除 " + record.string();
  if (kind == PlaceKind::Embedded)
    return commandStep(out + "，再运行", "DbLinkSetup", root, "--embedded --folder " + shellWord(place.string()) + " --take-over");
  return out + "。";
}

// Seconds since the file was written, by this machine's clock; nullopt
// when it is not there.
std::optional<long long> ageOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return std::max<long long>(0, static_cast<long long>(std::time(nullptr)) - static_cast<long long>(st.st_mtime));
}

std::string writtenAt(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  std::tm tm{};
  const std::time_t t = st.st_mtime;
  char text[32];
  if (!::localtime_r(&t, &tm) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm)) return {};
  return std::string("，最后写于 ") + text;
}

// A place the store this one was copied from named then: that one's,
// wherever it is now.
PlaceRefusal inheritedRefusal(PlaceKind kind, const fs::path& place, const fs::path& real,
                              const std::optional<std::string>& copyOf, const std::optional<std::string>& copyOfId,
                              PlaceReader reader, const fs::path& root) {
  const fs::path original = copyOf ? withoutTrailingSlash(*copyOf) : fs::path();
  std::string line = labelOf(kind, place, real) + " 属于本安装复制自的安装（注册表存储 " + original.string();
  if (copyOfId && !copyOfId->empty()) line += "，编号 " + *copyOfId;
  line += "）：复制时它记着这里，本安装从它那里带来了这个位置；那个安装移走之后也仍然使用它";
  return {line + adviceOf(kind, place, reader, false, root), false, original};
}

PlaceRefusal refusal(PlaceKind kind, const fs::path& place, const fs::path& real, const fs::path& owner, bool twin,
                     PlaceReader reader, const fs::path& root, const std::string& taking = {}) {
  std::string line = labelOf(kind, place, real);
  if (twin)
    line += " 由注册表存储 " + owner.string() +
            " 的安装使用，它与本安装的注册表存储编号相同：两者原是同一个安装，一个是另一个的副本或移走的原件，它先用了这里";
  else
    line += " 属于另一个安装（注册表存储 " + owner.string() + " 记着它）";
  // A taking that ends with its command leaves the advice its words; one
  // of words alone goes before the advice's own command.
  if (commandIn(taking)) return {line + adviceOf(kind, place, reader, twin, root, false) + taking, twin, owner};
  return {line + adviceOf(kind, place, reader, twin, root, true, taking), twin, owner};
}

// A file with other hard links, in one line.
std::optional<std::string> linkedFileLine(const std::vector<fs::path>& files) {
  for (const fs::path& f : files) {
    struct stat st {};
    if (::stat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1) continue;
    return "文件 " + f.string() + " 还有 " + std::to_string(st.st_nlink - 1) +
           " 个别的硬链接：它不只属于一个安装（几个链接指向同一个数据库文件会损坏它），本程序不会使用或写它，"
           "也不会标记任何数据库。请删除用硬链接做的副本（例如 cp -al 或快照工具所做），"
           "或不用硬链接重新复制（cp -a 或 rsync -a），然后再启动。";
  }
  return std::nullopt;
}

// Whether a record names the place that holds it (links resolved, or the
// same folder under another name, as a bind mount shows it).
bool recordsThis(const PlaceRecord& r, const fs::path& real) {
  if (realPlace(r.place) == real) return true;
  const std::string identity = sys::folderIdentity(real);
  return !identity.empty() && sys::folderIdentity(r.place) == identity;
}

// Another installation found by a judge: the store it is, or that its
// record names; the folder that is that installation's; and the file that
// says so.
struct Anothers {
  fs::path store;
  fs::path folder;
  fs::path file;
  bool record = false;
};

// Another installation's data folder, store or place record at `dir`.
std::optional<Anothers> anothersAt(const fs::path& dir, const fs::path& root, std::string_view mine) {
  const fs::path ownReal = realPlace(root);
  for (const fs::path& store : {dir / "registry", dir}) {
    const FoundStore found = storeIn(store);
    if (!found) continue;
    if (realPlace(store) == ownReal || isStoreAt(store, root)) continue;
    // A store of this one's own id put aside in its folder is no other
    // installation.
    if (!mine.empty() && found.kind == FoundStore::Kind::Store && found.id == mine) continue;
    return Anothers{store, dir, store / "registry", false};
  }
  if (const auto r = uploadFolderRecord(dir); r && recordsThis(*r, realPlace(dir))) {
    const OwnerIs who = whoOwns(r->owner, root, mine);
    if (who == OwnerIs::Another || who == OwnerIs::Twin)
      return Anothers{r->owner.store, dir, dir / std::string(sys::kPlaceOwnerName), true};
  }
  return std::nullopt;
}

// The folders that hold `real` (itself for a folder, not for an archive),
// up to "/": the first that is another's.
std::optional<Anothers> anothersAbove(PlaceKind kind, const fs::path& real, const fs::path& root,
                                      std::string_view mine) {
  for (fs::path a = kind == PlaceKind::Archive ? real.parent_path() : real;; a = a.parent_path()) {
    if (const auto other = anothersAt(a, root, mine)) return other;
    if (a == a.root_path() || a.empty() || !a.has_parent_path()) break;
  }
  return std::nullopt;
}

// What a place without a record of its own holds, a few folders down,
// links not followed: the start's look at a place it recorded before.
std::optional<Anothers> anothersNear(const fs::path& real, const fs::path& root, std::string_view mine) {
  std::error_code ec;
  int seen = 0;
  for (auto it = fs::recursive_directory_iterator(real, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator() && seen < 100000; it.increment(ec), ++seen) {
    std::error_code te;
    // A folder closed until judged is judged whole by its own judgement.
    if (closedUntilJudged(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory(te) || it->is_symlink(te)) continue;
    if (it.depth() >= 2) it.disable_recursion_pending();
    if (const auto other = anothersAt(it->path(), root, mine)) return other;
  }
  return std::nullopt;
}

// Places whose whole tree was judged and found none of another's in, by
// store and place, while a WholeTreesJudgedOnce lives.
std::mutex judgedMutex;
int judgingOnce = 0;
std::set<std::pair<fs::path, fs::path>>& judgedWhole() {
  static std::set<std::pair<fs::path, fs::path>> judged;
  return judged;
}
// What the last whole walk of each place passed over, by store and place.
std::map<std::pair<fs::path, fs::path>, std::vector<fs::path>>& passedOver() {
  static std::map<std::pair<fs::path, fs::path>, std::vector<fs::path>> unread;
  return unread;
}

// The whole tree below `real`, links not followed, every folder at any
// depth and of any size: the first store or place record of another
// installation, as a backup's walk finds it (InnerPlaces). A folder that
// cannot be read is passed over and told in `told`.
std::optional<Anothers> anothersBelow(const fs::path& registryRoot, const fs::path& real,
                                      std::vector<std::string>* told) {
  const fs::path root = storePathOf(registryRoot);
  {
    std::lock_guard lock(judgedMutex);
    if (judgingOnce > 0 && judgedWhole().count({root, real})) return std::nullopt;
  }
  const InnerPlaces judge(root, real);
  // The record at the top of a folder of the store's own (its upload
  // folder in its data folder) is judged as that place's, as the place.
  std::vector<fs::path> ownTops;
  for (const Place& p : placesOf(root))
    if (p.kind == PlaceKind::Uploads || p.kind == PlaceKind::Embedded) ownTops.push_back(realPlaceUnlessClosed(p.path));
  std::string top = real.string();
  char* const tops[] = {top.data(), nullptr};
  FTS* fts = ::fts_open(tops, FTS_PHYSICAL | FTS_NOCHDIR | FTS_NOSTAT, nullptr);
  if (!fts) return std::nullopt;
  std::optional<Anothers> out;
  std::vector<std::string> unread;
  while (FTSENT* e = ::fts_read(fts)) {
    if (e->fts_info == FTS_DNR || (e->fts_info == FTS_ERR && e->fts_level > 0)) {
      unread.emplace_back(e->fts_path);
      continue;
    }
    if (e->fts_info == FTS_D || e->fts_info == FTS_DP || e->fts_info == FTS_SL || e->fts_info == FTS_SLNONE)
      continue;
    if (!InnerPlaces::isJudged(std::string_view(e->fts_path, e->fts_pathlen))) continue;
    if (const auto found = judge.anothers(fs::path(e->fts_path))) {
      if (found->file.filename() != "registry" &&
          std::find(ownTops.begin(), ownTops.end(), found->folder) != ownTops.end())
        continue;
      out = Anothers{found->file.filename() == "registry" ? found->file.parent_path() : fs::path(), found->folder,
                     found->file, found->file.filename() != "registry"};
      if (out->record)
        if (const auto r = uploadFolderRecord(found->folder)) out->store = r->owner.store;
      break;
    }
  }
  ::fts_close(fts);
  if (told)
    for (const std::string& folder : unread)
      told->push_back("文件夹 " + folder + " 无法读取：本程序判断 " + real.string() +
                      " 中有没有另一个安装的文件夹时跳过了它。若其中有另一个安装的文件夹，请把它移出 " + real.string() + "。");
  if (!out) {
    std::lock_guard lock(judgedMutex);
    if (judgingOnce > 0) judgedWhole().insert({root, real});
    std::vector<fs::path>& kept = passedOver()[{root, real}];
    kept.clear();
    for (const std::string& folder : unread) kept.emplace_back(folder);
  }
  return out;
}

// Whether the store was there first: it records the folder where it lies
// now, and its upload folder records it from there, as only a start there
// that served writes it.
// An upload folder closed until its host judges it (its file server may
// not answer) is asked on a thread of its own, within the bound: past it,
// the store is not known to have been there first.
bool thereFirst(const fs::path& root, const std::optional<std::string>& storePlace, std::string_view mine) {
  if (!storePlace || storePlace->empty() || mine.empty() || !isStoreAt(*storePlace, root)) return false;
  for (const Place& p : placesOf(root)) {
    if (p.kind != PlaceKind::Uploads) continue;
    const auto records = [root, folder = p.path, id = std::string(mine)] {
      const auto r = uploadFolderRecord(folder);
      return r && recordsThis(*r, realPlace(folder)) && r->owner.storeId == id && isStoreAt(r->owner.store, root);
    };
    if (!closedUntilJudged(p.path)) return records();
    auto asked = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = asked->get_future();
    try {
      std::thread([asked, records] { asked->set_value(records()); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    return answer.wait_for(http::kNotAnsweringAfter) == std::future_status::ready && answer.get();
  }
  return false;
}

// Whether the store's upload folder is closed until its host judges it.
bool uploadsClosed(const fs::path& root) {
  for (const Place& p : placesOf(root))
    if (p.kind == PlaceKind::Uploads) return closedUntilJudged(p.path);
  return false;
}

// What says that a folder inside a place is another installation's.
std::string holdsWhy(const Anothers& o) {
  if (!o.record) return "其中有它的注册表存储 " + o.file.string();
  return "其中有它的位置记录 " + o.file.string() + (o.store.empty() ? "" : "，记着注册表存储 " + o.store.string());
}

// What says that a folder holding a place is another installation's.
std::string heldByWhy(const Anothers& o) {
  return o.record ? "它的位置记录 " + o.file.string() + " 记着注册表存储 " + o.store.string()
                  : "其中有它的注册表存储 " + o.store.string();
}

// What a place lies in or holds of another installation, in one line
// that says which lies inside which.
PlaceRefusal aroundRefusal(PlaceKind kind, const fs::path& place, const fs::path& real, const Anothers& o,
                           PlaceReader reader, const fs::path& root) {
  if (o.folder == real) return refusal(kind, place, real, o.store, false, reader, root);
  const std::string label = labelOf(kind, place, real);
  if (isInside(real, o.folder)) {
    return {label + " 在文件夹 " + o.folder.string() + " 中，那个文件夹属于另一个安装（" + heldByWhy(o) + "）" +
                adviceOf(kind, place, reader, false, root),
            false, o.store};
  }
  const std::string noun = kind == PlaceKind::Uploads    ? "上传文件夹（LUMORA_UPLOAD_DIR）"
                           : kind == PlaceKind::Embedded ? "嵌入式数据库的文件夹（DbLinkSetup --embedded --folder）"
                           : kind == PlaceKind::Archive  ? "备份文件"
                                                         : "数据文件夹（服务器的 --data，或注册表存储中的 syspath）";
  return {label + " 中的文件夹 " + o.folder.string() + " 属于另一个安装（" + holdsWhy(o) + "）：" +
              (reader == PlaceReader::Host ? "服务器没有启动，" : "本程序没有使用它，") + "也没有改动那里的任何文件。" +
              "请把那个安装的文件夹移出 " + place.string() + "（移动后那个安装使用移到的数据），或为本安装另选自己的" + noun +
              "。",
          false, o.store};
}

// How far below a place the judge looks: a few folders (a place recorded
// before, judged again at a start), or its whole tree (a place about to be
// recorded).
enum class Below { Near, Whole };

// The place judged by its own files, then the record it holds, then what
// lies around it, then the store this one was copied from: where it is
// now, and what it named when this one was copied.
std::optional<PlaceRefusal> judgePlace(const fs::path& registryRoot, const Place& place,
                                       std::optional<PlaceRecord> recorded, PlaceReader reader,
                                       Below below = Below::Near, std::vector<std::string>* told = nullptr) {
  const fs::path root = storePathOf(registryRoot);
  const fs::path real = realPlace(place.path);
  const PlaceKind kind = place.kind;
  if (const auto linked = linkedFileLine(place.files)) return PlaceRefusal{*linked, false, {}};
  std::optional<std::string> mine, copyOf, copyOfId, inheritedText, storePlace;
  try {
    sys::RegistryStore store(root);
    mine = store.read(valuePath(kStoreIdValue));
    copyOf = store.read(valuePath(kCopyOfValue));
    copyOfId = store.read(valuePath(kCopyOfIdValue));
    inheritedText = store.read(valuePath(kCopyOfPlacesValue));
    storePlace = store.read(valuePath(kStorePlaceValue));
  } catch (const std::runtime_error&) {
    return std::nullopt;  // each program says in its own words that its store cannot be read
  }
  const NamedPlaces inherited = inheritedPlaces(inheritedText);
  const bool folderRecord = kind == PlaceKind::Uploads || kind == PlaceKind::Embedded;
  if (folderRecord && !recorded) recorded = uploadFolderRecord(place.path);
  // The record at the place decides, whatever has become of the path of
  // the store it names.
  if (recorded && recordsThis(*recorded, real)) {
    const OwnerIs who = whoOwns(recorded->owner, root, mine.value_or(""));
    if (who == OwnerIs::Another || who == OwnerIs::Twin) {
      const fs::path file = kind == PlaceKind::Archive ? real : real / std::string(sys::kPlaceOwnerName);
      // An archive this one brought from its original stays the
      // original's once deleted: removing it takes nothing.
      const bool brought = kind == PlaceKind::Archive && clashes(kind, real, inherited);
      // Its hosts renew the record as they renew their marks: one renewed
      // as recently as a running host's mark, by a store still there, is
      // served still, and no step takes it.
      const std::optional<long long> age = folderRecord ? ageOf(file) : std::nullopt;
      const bool present = folderRecord && ownerThere(recorded->owner, root);
      std::string taking;
      if (age && *age <= kMarkLiveSeconds && present)
        taking = "那个安装的Web服务器 " + durationText(*age) + "前还更新过这个记录，仍在使用它：它的Web服务器停止 " +
                 durationText(kMarkLiveSeconds) + "之后，本安装才能接管它。";
      else if (!brought)
        taking = takingOf(kind, place.path, real, recorded->owner, present, root, mine.value_or(""));
      PlaceRefusal r = refusal(kind, place.path, real, recorded->owner.store, who == OwnerIs::Twin, reader, root, taking);
      const std::size_t at = r.line.find("记着它）");
      if (at != std::string::npos) r.line.insert(at + std::string_view("记着它").size(), writtenAt(file));
      return r;
    }
    if (who == OwnerIs::This) {
      // Recorded by a judge that looked a few folders down: its whole tree
      // once, before the record says it was.
      if (folderRecord && !recorded->whole)
        if (const auto other = anothersBelow(root, real, told)) return aroundRefusal(kind, place.path, real, *other, reader, root);
      return std::nullopt;
    }
  }
  // An installation there first keeps its store, its data folder and what
  // lies in it: another's place around or inside them came later, and is
  // refused to that one.
  const auto ownFolder = [&] {
    if (kind == PlaceKind::Store || kind == PlaceKind::System) return true;
    const auto system = systemFolderOf(root);
    return system && isInside(real, realPlace(*system));
  };
  // A place about to be recorded is judged whole all the same.
  const bool whole = below == Below::Whole || kind == PlaceKind::Uploads;
  // Whether it was there first reads its upload folder's record: while
  // that folder is closed until judged, it is asked only where it decides.
  std::optional<bool> firstKnown;
  const auto first = [&] {
    if (!firstKnown) firstKnown = ownFolder() && thereFirst(root, storePlace, mine.value_or(""));
    return *firstKnown;
  };
  if (!uploadsClosed(root)) first();
  if (!firstKnown.value_or(false))
    if (const auto other = anothersAbove(kind, real, root, mine.value_or("")); other && !first())
      return aroundRefusal(kind, place.path, real, *other, reader, root);
  if (kind != PlaceKind::Archive && kind != PlaceKind::Store && (whole || !firstKnown.value_or(false))) {
    const auto other = whole ? anothersBelow(root, real, told) : anothersNear(real, root, mine.value_or(""));
    if (other && (whole || !first())) return aroundRefusal(kind, place.path, real, *other, reader, root);
  }
  // The store this one was copied from, whatever its id now, while it is
  // there.
  const fs::path original = copyOf && !copyOf->empty() ? withoutTrailingSlash(*copyOf) : fs::path();
  if (const FoundStore found = original.empty() ? FoundStore{} : storeIn(original);
      found && !isStoreAt(original, root) && clashes(kind, real, namedBy(original))) {
    const bool twin = mine && (found.kind == FoundStore::Kind::Unreadable ? false : found.id == *mine);
    std::string taking;
    if (kind == PlaceKind::Uploads || kind == PlaceKind::Embedded)
      taking = kind == PlaceKind::Embedded
                   ? commandStep(takeOverWhen(real, mine.value_or(""), real / std::string(sys::kPlaceOwnerName)) +
                                     "要让本安装接管它，" + stopAndMoveFirst(original) + "，再运行",
                                 "DbLinkSetup", root,
                                 "--embedded --folder " + shellWord(place.path.string()) + " --take-over")
                   : "要让本安装接管它，" + stopAndMoveFirst(original) + "。";
    return refusal(kind, place.path, real, original, twin, reader, root, taking);
  }
  // What it named when this one was copied stays its own, wherever it has
  // gone and whether or not a file is there yet; a folder whose record it
  // held is judged by that record.
  if (clashes(kind, real, inherited, true)) return inheritedRefusal(kind, place.path, real, copyOf, copyOfId, reader, root);
  return std::nullopt;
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
    else if (key == "judged" && rest == "whole")
      r.whole = true;
  }
  if (r.owner.storeId.empty() || r.owner.store.empty() || r.place.empty()) return std::nullopt;
  return r;
}

std::string recordText(const PlaceRecord& r) {
  return "store " + r.owner.storeId + "\nat " + r.owner.store.string() + "\nplace " + r.place.string() + "\n" +
         (r.whole ? "judged whole\n" : "");
}

}  // namespace

fs::path realPlace(const fs::path& p) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(p, ec);
  if (ec) return withoutTrailingSlash(p);
  const fs::path real = fs::weakly_canonical(absolute, ec);
  return withoutTrailingSlash(ec ? absolute : real);
}

bool closedUntilJudged(const fs::path& p) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(p, ec);
  return http::closedUntilJudged(withoutTrailingSlash((ec ? p : absolute).lexically_normal()).string());
}

fs::path realPlaceUnlessClosed(const fs::path& p) {
  if (!closedUntilJudged(p)) return realPlace(p);
  std::error_code ec;
  const fs::path absolute = fs::absolute(p, ec);
  return withoutTrailingSlash((ec ? p : absolute).lexically_normal());
}

bool isInside(const fs::path& p, const fs::path& folder) {
  if (!p.is_absolute()) return false;
  const fs::path rel = withoutTrailingSlash(p).lexically_relative(withoutTrailingSlash(folder));
  return !rel.empty() && *rel.begin() != "..";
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

std::vector<Place> placesOf(const fs::path& registryRoot, const fs::path& dataFolder) {
  try {
    return readPlaces(storePathOf(registryRoot), dataFolder.empty() ? fs::path() : realPlace(dataFolder));
  } catch (const std::runtime_error&) {
    return {};
  }
}

std::optional<PlaceRefusal> placeRefusal(const fs::path& registryRoot, const Place& place,
                                         const std::optional<PlaceRecord>& recorded, PlaceReader reader) {
  return judgePlace(registryRoot, place, recorded, reader);
}

std::optional<fs::path> systemFolderOf(const fs::path& registryRoot, const fs::path& dataFolder) {
  for (const Place& p : placesOf(registryRoot, dataFolder))
    if (p.kind == PlaceKind::System) return p.path;
  return std::nullopt;
}

std::optional<std::string> linkedFilesRefusal(const fs::path& registryRoot) {
  for (const Place& p : placesOf(registryRoot))
    if (auto line = linkedFileLine(p.files)) return line;
  return std::nullopt;
}

std::vector<std::string> sharedFilesNotice(const fs::path& registryRoot) {
  const fs::path root = storePathOf(registryRoot);
  std::vector<std::string> lines;
  std::string told, before;
  try {
    before = sys::RegistryStore(root).read(valuePath(kSharedFilesToldValue)).value_or("");
  } catch (const std::runtime_error&) {
    return lines;  // each program says in its own words that its store cannot be read
  }
  for (const Place& p : placesOf(root)) {
    for (const fs::path& f : p.shared) {
      struct stat st {};
      if (::lstat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1) continue;
      // The file by what it is, so that a new link made after the old one
      // went is told again.
      const std::string entry = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + " " + f.string() + "\n";
      told += entry;
      if (before.find(entry) != std::string::npos) continue;
      lines.push_back("文件 " + f.string() + " 还有 " + std::to_string(st.st_nlink - 1) +
                      " 个别的硬链接：它和那些链接是同一个文件，写进它的每一行也都出现在那些链接中。");
    }
  }
  if (told != before) {
    try {
      sys::RegistryStore store(root);
      if (told.empty())
        store.remove(valuePath(kSharedFilesToldValue));
      else
        store.write(valuePath(kSharedFilesToldValue), told);
    } catch (const std::runtime_error&) {
      // told again by the next program
    }
  }
  return lines;
}

namespace {

// The store's own place of a kind, at `path`: the files it keeps alone as
// the store names them there.
Place placeAt(const fs::path& registryRoot, PlaceKind kind, const fs::path& path) {
  Place out{kind, path, {}};
  for (const Place& p : placesOf(registryRoot)) {
    if (p.kind != kind) continue;
    for (const fs::path& f : p.files) out.files.push_back(path / f.filename());
    for (const fs::path& f : p.shared) out.shared.push_back(path / f.filename());
  }
  return out;
}

}  // namespace

std::optional<PlaceRefusal> uploadFolderRefusal(const fs::path& registryRoot, const fs::path& uploads,
                                                PlaceReader reader, std::vector<std::string>* told) {
  return judgePlace(registryRoot, {PlaceKind::Uploads, uploads, {}}, std::nullopt, reader, Below::Whole, told);
}

namespace {

// The embedded folder a connection text names, with the files of its
// databases; an empty path for a server's text.
Place embeddedPlace(const fs::path& registryRoot, const std::string& connectString) {
  const fs::path folder = embeddedFolderOf(connectString, std::nullopt);
  if (folder.empty()) return {PlaceKind::Embedded, {}, {}};
  Place place = placeAt(registryRoot, PlaceKind::Embedded, folder);
  // The database the text names, whatever the store names now.
  try {
    const std::string named = db::ConnectionText::parse(connectString).database;
    if (!named.empty() && named.find('/') == std::string::npos)
      for (const char* suffix : kDatabaseSuffixes) place.files.push_back(folder / (named + suffix));
  } catch (const std::exception&) {
    // embeddedFolderOf parsed it
  }
  return place;
}

}  // namespace

std::optional<PlaceRefusal> embeddedFolderRefusal(const fs::path& registryRoot, const std::string& connectString,
                                                  PlaceReader reader) {
  const Place place = embeddedPlace(registryRoot, connectString);
  if (place.path.empty()) return std::nullopt;
  return judgePlace(registryRoot, place, std::nullopt, reader);
}

std::optional<PlaceRefusal> newEmbeddedFolderRefusal(const fs::path& registryRoot, const std::string& connectString,
                                                     PlaceReader reader, std::vector<std::string>* told) {
  const Place place = embeddedPlace(registryRoot, connectString);
  if (place.path.empty()) return std::nullopt;
  return judgePlace(registryRoot, place, std::nullopt, reader, Below::Whole, told);
}

std::optional<PlaceRefusal> archiveFolderRefusal(const fs::path& registryRoot, const fs::path& archive,
                                                 std::vector<std::string>* told) {
  const fs::path real = realPlace(archive).parent_path();
  const auto other = anothersBelow(registryRoot, real, told);
  if (!other) return std::nullopt;
  std::string line = "备份文件 " + archive.string() + " 所在的文件夹 " + real.string() + " 中的文件夹 " +
                     other->folder.string() + " 属于另一个安装（" + holdsWhy(*other) + "）：本程序不会把它记为本安装的备份位置，也没有改动那里的任何文件。"
                     "请为本安装另选一个不含别的安装的文件夹中的备份文件（命令行：QuellinBackUp 的 --auto 后写它的路径；"
                     "窗口：在“备份目录”中另选），或把那个安装的文件夹移出 " + real.string() + "。";
  return PlaceRefusal{line, false, other->store};
}

std::optional<PlaceRefusal> movedInRefusal(const fs::path& registryRoot, PlaceReader reader) {
  const fs::path root = storePathOf(registryRoot);
  std::string mine;
  try {
    mine = readStoreId(root).value_or("");
  } catch (const std::runtime_error&) {
    return std::nullopt;  // each program says in its own words that its store cannot be read
  }
  const fs::path data = root.filename() == "registry" ? root.parent_path() : root;
  const fs::path real = realPlace(data);
  const auto o = anothersAbove(PlaceKind::System, real, root, mine);
  if (!o) return std::nullopt;
  std::string line = "本安装的文件夹 " + data.string() +
                     (real != data ? "（实际位于 " + real.string() + "）" : std::string()) + " 在文件夹 " +
                     o->folder.string() + " 中，那个文件夹属于另一个安装（" + heldByWhy(*o) +
                     "）：那个安装先在那里，本安装是后来移到、复制到或新建在那里的。";
  line += reader == PlaceReader::Host ? "服务器没有启动，也没有改动任何文件。" : "本程序没有改动任何文件。";
  line += "请把本安装的文件夹移出 " + o->folder.string() + "（移动后本安装使用移到的数据），或为本安装另选数据文件夹。";
  return PlaceRefusal{line, false, o->store};
}

std::optional<PlaceRefusal> archiveRefusal(const fs::path& registryRoot, const fs::path& archive,
                                           const std::optional<PlaceRecord>& recorded, PlaceReader reader) {
  return judgePlace(registryRoot, {PlaceKind::Archive, archive, {}}, recorded, reader);
}

std::optional<PlaceRefusal> systemFolderRefusal(const fs::path& registryRoot, const fs::path& system) {
  return judgePlace(registryRoot, placeAt(registryRoot, PlaceKind::System, system), std::nullopt,
                    PlaceReader::CommandLine);
}

bool namesArchive(const fs::path& root, const fs::path& archive) {
  return clashes(PlaceKind::Archive, realPlace(archive), namedBy(storePathOf(root)));
}

namespace {

// Writes the record at its place: in place of what is there, or, to claim
// the place, only where none is (false then).
bool writeRecord(const PlaceRecord& r, bool claim) {
  const std::string text = recordText(r);
  const fs::path file = r.place / std::string(sys::kPlaceOwnerName);
  const fs::path temp = r.place / (std::string(sys::kPlaceOwnerName) + "." + sys::randomHex(4));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string());
  sys::giveNewFileToAccount(temp, 0600, fd);
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  bool placed = false, taken = false;
  if (::close(fd) == 0 && written) {
    if (claim) {
      placed = ::link(temp.c_str(), file.c_str()) == 0;
      taken = !placed && errno == EEXIST;
    } else {
      placed = ::rename(temp.c_str(), file.c_str()) == 0;
    }
  }
  if (!placed || claim) ::unlink(temp.c_str());
  if (!placed && !taken) throw std::runtime_error("cannot write " + file.string());
  return placed;
}

}  // namespace

void recordUploadFolder(const fs::path& registryRoot, const fs::path& uploads, std::vector<std::string>* told) {
  const fs::path root = storePathOf(registryRoot);
  const auto id = readStoreId(root);
  if (!id) return;
  const PlaceRecord mine{{*id, root}, realPlace(uploads), true};
  const auto now = uploadFolderRecord(uploads);
  if (now && recordText(*now) == recordText(mine)) return;
  // Recorded only once its whole tree is judged.
  if (const auto refused = judgePlace(root, {PlaceKind::Uploads, uploads, {}}, std::nullopt, PlaceReader::Host,
                                      Below::Whole, told))
    throw std::runtime_error(refused->line);
  writeRecord(mine, false);
}

PlaceRenewal renewPlaceRecord(const fs::path& registryRoot, const fs::path& folder) {
  const fs::path root = storePathOf(registryRoot);
  const auto id = readStoreId(root);
  if (!id) return PlaceRenewal::Renewed;
  const fs::path real = realPlace(folder);
  const auto now = uploadFolderRecord(real);
  if (!now) {
    // Removed by hand while its owner serves it: written again, unless
    // another claims it first.
    return writeRecord({{*id, root}, real}, true) ? PlaceRenewal::Rewritten : PlaceRenewal::Another;
  }
  if (!recordsThis(*now, real) || whoOwns(now->owner, root, *id) != OwnerIs::This) return PlaceRenewal::Another;
  const fs::path file = real / std::string(sys::kPlaceOwnerName);
  const int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string());
  const bool set = ::futimens(fd, nullptr) == 0;
  ::close(fd);
  if (!set) throw std::runtime_error("cannot write " + file.string());
  return PlaceRenewal::Renewed;
}

void renewOwnRecords(const fs::path& registryRoot, const std::string& oldId) {
  const fs::path root = storePathOf(registryRoot);
  const auto id = readStoreId(root);
  if (!id || *id == oldId) return;
  for (const Place& p : placesOf(root)) {
    if (p.kind != PlaceKind::Uploads && p.kind != PlaceKind::Embedded) continue;
    const fs::path real = realPlace(p.path);
    const auto now = uploadFolderRecord(real);
    if (now && recordsThis(*now, real) && now->owner.storeId == oldId && isStoreAt(now->owner.store, root))
      writeRecord({{*id, root}, real, now->whole}, false);
  }
}

std::optional<PlaceRefusal> claimEmbeddedFolder(const fs::path& registryRoot, const std::string& connectString,
                                                PlaceReader reader, std::vector<std::string>* told) {
  const fs::path folder = embeddedFolderOf(connectString, std::nullopt);
  if (folder.empty()) return std::nullopt;
  const fs::path root = storePathOf(registryRoot);
  const auto id = readStoreId(root);
  if (!id) return std::nullopt;
  const PlaceRecord mine{{*id, root}, realPlace(folder), true};
  const auto now = uploadFolderRecord(folder);
  // Claimed only once its whole tree is judged.
  if (!now || recordText(*now) != recordText(mine))
    if (auto refused = newEmbeddedFolderRefusal(registryRoot, connectString, reader, told)) return refused;
  // Two first starts at once: the one whose record lands first has it.
  if (!now)
    writeRecord(mine, true);
  else if (!recordsThis(*now, mine.place) || whoOwns(now->owner, root, *id) == OwnerIs::This)
    if (recordText(*now) != recordText(mine)) writeRecord(mine, false);
  return embeddedFolderRefusal(registryRoot, connectString, reader);
}

std::optional<PlaceRefusal> claimOutsideEmbeddedFolder(const fs::path& registryRoot, const fs::path& dataFolder,
                                                       const std::string& connectString, PlaceReader reader,
                                                       std::vector<std::string>* told) {
  const fs::path folder = connectString.empty() ? fs::path() : embeddedFolderOf(connectString, std::nullopt);
  if (folder.empty() || isInside(realPlace(folder), realPlace(dataFolder)) || !readStoreId(storePathOf(registryRoot)))
    return std::nullopt;
  try {
    sys::makeFoldersForAccount(folder);
  } catch (const fs::filesystem_error& e) {
    throw std::runtime_error(e.code().message());
  }
  return claimEmbeddedFolder(registryRoot, connectString, reader, told);
}

std::optional<std::vector<fs::path>> passedOverIn(const fs::path& registryRoot, const fs::path& place) {
  std::lock_guard lock(judgedMutex);
  const auto it = passedOver().find({storePathOf(registryRoot), realPlace(place)});
  if (it == passedOver().end()) return std::nullopt;
  return it->second;
}

WholeTreesJudgedOnce::WholeTreesJudgedOnce() {
  std::lock_guard lock(judgedMutex);
  ++judgingOnce;
}

WholeTreesJudgedOnce::~WholeTreesJudgedOnce() {
  std::lock_guard lock(judgedMutex);
  if (--judgingOnce == 0) judgedWhole().clear();
}

std::string placeLabel(PlaceKind kind, const fs::path& place) { return labelOf(kind, place, realPlace(place)); }

InnerPlaces::InnerPlaces(const fs::path& registryRoot, fs::path top)
    : ownReal_(realPlace(storePathOf(registryRoot))), top_(withoutTrailingSlash(std::move(top))) {
  try {
    mine_ = readStoreId(storePathOf(registryRoot)).value_or("");
  } catch (const std::runtime_error&) {
    // a store that cannot be read has no id to be told from
  }
}

bool InnerPlaces::isJudged(std::string_view path) {
  const auto named = [&](std::string_view name) {
    return path.size() > name.size() && path.substr(path.size() - name.size()) == name &&
           path[path.size() - name.size() - 1] == '/';
  };
  return named("registry") || named(sys::kPlaceOwnerName);
}

std::optional<InnerPlace> InnerPlaces::anothers(const fs::path& file) const {
  const fs::path dir = file.parent_path();
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (file.filename() == "registry") {
    // The store this installation's own hosts and tools use, or one of its
    // own id put aside, is none of another's.
    if (realPlace(dir) == ownReal_) return std::nullopt;
    // A file of that name that is no store is nobody's.
    const FoundStore found = storeIn(dir);
    if (!found) return std::nullopt;
    const std::string id = found.id;
    if (!mine_.empty() && found.kind == FoundStore::Kind::Store && id == mine_) return std::nullopt;
    // A data folder's store is its "registry": the folder above is its data.
    return InnerPlace{dir.filename() == "registry" && dir != top_ ? dir.parent_path() : dir, file, id};
  }
  // The place's own record is judged as the place's; only one below it here.
  if (file.filename() != sys::kPlaceOwnerName || dir == top_) return std::nullopt;
  const auto r = uploadFolderRecord(dir);
  if (!r || r->owner.storeId == mine_) return std::nullopt;
  return InnerPlace{dir, file, r->owner.storeId};
}

std::string InnerPlaces::refusalOf(const InnerPlace& found, const std::string& label) {
  const bool store = found.file.filename() == "registry";
  std::string line = label + " 中的文件夹 " + found.folder.string() + " 属于另一个安装（其中有" +
                     (store ? "注册表存储 " : "它的位置记录 ") + found.file.string();
  if (!found.storeId.empty()) line += "，编号 " + found.storeId;
  return line +
         "）：本程序不会备份或还原它，也不会备份或还原本安装的上传文件夹。请把那个安装的文件夹移出本安装的上传文件夹"
         "（移动后那个安装使用移到的数据），或用 LUMORA_UPLOAD_DIR 为本安装的Web服务器另指定自己的上传文件夹。";
}

void recordOriginalPlaces(const fs::path& registryRoot, const fs::path& original) {
  std::string text;
  for (const NamedPlace& p : namedBy(storePathOf(original))) {
    bool recorded = false;
    if (p.kind == PlaceKind::Uploads || p.kind == PlaceKind::Embedded) {
      const auto r = uploadFolderRecord(p.real);
      recorded = r && recordsThis(*r, p.real);
    }
    text += std::string(kindName(p.kind)) + (recorded ? " 1 " : " 0 ") + p.real.string() + "\n";
  }
  sys::RegistryStore store(storePathOf(registryRoot));
  if (text.empty())
    store.remove(valuePath(kCopyOfPlacesValue));
  else
    store.write(valuePath(kCopyOfPlacesValue), text);
}

std::vector<std::string> adoptCopiedDatabases(const fs::path& registryRoot, const std::string& connectString) {
  std::vector<std::string> lines;
  const fs::path root = storePathOf(registryRoot);
  std::optional<std::string> mine, copyOf, copyOfId;
  db::ConnectionText text;
  try {
    sys::RegistryStore store(root);
    mine = store.read(valuePath(kStoreIdValue));
    copyOf = store.read(valuePath(kCopyOfValue));
    copyOfId = store.read(valuePath(kCopyOfIdValue));
    text = db::ConnectionText::parse(connectString);
  } catch (const std::exception&) {
    return lines;  // each program says in its own words what it cannot read
  }
  if (!mine || mine->empty() || !copyOfId || copyOfId->empty() || text.driver != "sqlite") return lines;
  const fs::path own = realPlace(root.parent_path());
  // A folder the original names is the one its hosts serve: never taken.
  const NamedPlaces original = copyOf ? namedBy(withoutTrailingSlash(*copyOf)) : NamedPlaces{};
  for (const std::string& database : judgedDatabases(connectString)) {
    db::ConnectionText t = text;
    t.database = database;
    const fs::path file = db::sqlitePathFor(t);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !isInside(realPlace(file), own)) continue;
    const fs::path folder = realPlace(file.parent_path());
    if (std::any_of(original.begin(), original.end(),
                    [&](const NamedPlace& p) { return p.kind == PlaceKind::Embedded && p.real == folder; }))
      continue;
    std::vector<fs::path> files;
    for (const char* suffix : kDatabaseSuffixes) files.push_back(file.parent_path() / (database + suffix));
    if (linkedFileLine(files)) continue;
    auto conn = db::defaultFactory()->open(t.str());
    const std::vector<StoreMark> marks = marksIn(*conn, database);
    if (marks.empty() ||
        !std::all_of(marks.begin(), marks.end(), [&](const StoreMark& m) { return m.storeId == *copyOfId; }))
      continue;
    writeMark(*conn, {*mine, root}, database);
    lines.push_back("数据库 " + file.string() + " 是从本安装复制自的安装（编号 " + *copyOfId +
                    "）复制到本安装数据文件夹中的：已标记为本安装的。");
  }
  return lines;
}

}  // namespace lumora::config
