// The installation's folders and the backup sequence.
#include "backup/core.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "backup/archive.h"
#include "backup/bounded_calls.h"
#include "backup/engines.h"
#include "backup/hand_backup.h"
#include "backup/judged_file.h"
#include "backup/run_lock.h"
#include "backup/run_log.h"
#include "backup/upload_pack.h"
#include "backup/upload_walk.h"
#include "backup/watcher.h"
#include "config/dblinksetup_core.h"
#include "config/lock_wait.h"
#include "config/quellin.h"
#include "config/served_folders.h"
#include "platform/db/schema.h"
#include "platform/sys/account_files.h"
#include "platform/sys/clock.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "platform/sys/registry_restarts.h"
#include "config/tool_command.h"
#include "platform/db/db.h"
#include "platform/value/vb.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// Where a path really lies; a folder that cannot be resolved (one on its
// way this account may not enter) counts by its path as written.
fs::path realOrWritten(const fs::path& p) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(p, ec);
  if (!ec) return real;
  real = fs::absolute(p, ec);
  return (ec ? p : real).lexically_normal();
}

// The folder an archive is written in ("." for a bare name).
fs::path archiveFolderOf(const fs::path& archive) {
  return archive.has_parent_path() ? archive.parent_path() : fs::path(".");
}

bool isInside(const fs::path& p, const fs::path& folder) {
  const fs::path a = realOrWritten(p), b = realOrWritten(folder);
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing slash
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// A real path inside a folder as its record names it, nothing of the
// folder looked at.
bool isInsideRecorded(const fs::path& real, const fs::path& recorded) {
  const fs::path folder = recorded.lexically_normal();
  auto at = real.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++at) {
    if (part->empty()) continue;  // a trailing slash
    if (at == real.end() || *at != *part) return false;
  }
  return true;
}

std::string failureForm(long number, std::string_view routine, std::string_view description) {
  return std::to_string(number) + " " + std::string(routine) + " " + std::string(description);
}

// While a database is copied, its copy growing is the run's work moving:
// the engine's copy is one step (or another program's) that says nothing
// until it ends.
class GrowthWatch {
 public:
  GrowthWatch(fs::path file, std::function<void()> moved) : file_(std::move(file)), moved_(std::move(moved)) {
    if (!moved_) return;
    moved_();
    watcher_ = std::thread([this] {
      // The run's own thread hears of a cut.
      sigset_t set;
      sigemptyset(&set);
      for (const int sig : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&set, sig);
      ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
      std::uintmax_t seen = 0;
      std::unique_lock<std::mutex> held(m_);
      while (!done_.wait_for(held, std::chrono::seconds(1), [this] { return stop_; })) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file_, ec);
        if (!ec && size > seen) {
          seen = size;
          moved_();
        }
      }
    });
  }
  ~GrowthWatch() {
    if (!watcher_.joinable()) return;
    {
      const std::lock_guard<std::mutex> held(m_);
      stop_ = true;
    }
    done_.notify_all();
    watcher_.join();
    moved_();
  }
  GrowthWatch(const GrowthWatch&) = delete;
  GrowthWatch& operator=(const GrowthWatch&) = delete;

 private:
  fs::path file_;
  std::function<void()> moved_;
  std::mutex m_;
  std::condition_variable done_;
  bool stop_ = false;
  std::thread watcher_;
};

// Thrown at the run's next step once a hand backup was cut.
class RunCut : public std::runtime_error {
 public:
  RunCut() : std::runtime_error("cut") {}
};

void checkCut() {
  if (backupCutBy() != 0) throw RunCut();
}

// A database's copy that was not made or placed, for the tool's line: its
// own file not written (the file and the system's error), or the engine's
// or the server's words; whether the previous copy stands.
class CopyFailure : public std::runtime_error {
 public:
  CopyFailure(std::string database, fs::path copy, const std::string& words, fs::path file = {}, int error = 0,
              bool copyKept = true)
      : std::runtime_error(words), database_(std::move(database)), copy_(std::move(copy)), file_(std::move(file)),
        error_(error), copyKept_(copyKept) {}
  // The line, with what was kept beside `archive`.
  std::string said(const fs::path& archive) const {
    std::error_code ec;
    std::string kept;
    if (copyKept_ && fs::exists(fs::symlink_status(copy_, ec))) kept = "原有的数据库副本 " + copy_.string() + " 不变，";
    if (fs::exists(fs::symlink_status(archive, ec))) kept += "原有的备份文件 " + archive.string() + " 不变，";
    kept += "数据库和上传文件夹都没有改动。";
    const std::string ended = "：备份没有完成，没有写出新的备份文件，";
    if (error_ != 0)
      return "无法写入数据库 " + database_ + " 的备份副本 " + file_.string() + "（" + reasonInWords(error_) + "）" + ended +
             (copyKept_ ? "未完成的副本已删除，" : "") + kept;
    return "数据库 " + database_ + " 的备份副本没有做成（" + sys::oneLine(what()) + "）" + ended + kept;
  }

 private:
  std::string database_;
  fs::path copy_, file_;
  int error_;
  bool copyKept_;
};

// A database's backup file written under a temporary name, with a view of
// what it holds, and renamed in once the run has judged what it names, so
// that a failed or killed run leaves the previous one whole.
class DatabaseCopy {
 public:
  DatabaseCopy(Engine& engine, const std::string& database, fs::path file, const Options& options)
      : database_(database), file_(std::move(file)),
        temp_(databaseCopyPartialOf(file_)), partial_(temp_) {
    // The embedded engine writes a journal beside its copy while it fills it.
    if (engine.name() == "sqlite") journal_.emplace(temp_.string() + "-journal");
    std::error_code ec;
    {
      const bounded::Call call(file_.parent_path());
      fs::remove(temp_, ec);
    }
    try {
      {
        const GrowthWatch watch(temp_, options.moved);
        view_ = engine.backupViewed(database, temp_);
      }
      if (options.hook) options.hook("copied:" + database);
    } catch (...) {
      view_.reset();
      {
        const bounded::Call call(file_.parent_path());
        fs::remove(temp_, ec);
      }
      // Told in the tool's words: the copy's own file, or the engine's.
      try {
        throw;
      } catch (const CopyUnwritten& e) {
        throw CopyFailure(database_, file_, e.what(), e.file(), e.error());
      } catch (const std::exception& e) {
        throw CopyFailure(database_, file_, e.what());
      }
    }
  }
  ~DatabaseCopy() {
    std::error_code ec;
    if (placed_) return;
    const bounded::Call call(file_.parent_path());
    fs::remove(temp_, ec);
  }
  DatabaseCopy(const DatabaseCopy&) = delete;
  DatabaseCopy& operator=(const DatabaseCopy&) = delete;
  const std::string& database() const { return database_; }
  db::Connection& view() { return view_->connection(); }
  void place() {
    // Each write of the copy's own fails in the tool's words.
    const auto written = [&](const fs::path& file, const std::function<void()>& write) {
      try {
        write();
      } catch (const std::system_error& e) {
        throw CopyFailure(database_, file_, e.what(), file, e.code().value(), !placed_);
      }
    };
    const bounded::Folder at = bounded::folder(file_.parent_path());
    written(temp_, [&] {
      const bounded::Call call(at, temp_);
      ::chmod(temp_.c_str(), 0600);
      sys::giveToAccount(temp_, 0600);
      syncPath(temp_);
    });
    written(file_, [&] {
      const bounded::Call call(at, temp_);
      fs::rename(temp_, file_);
    });
    placed_ = true;
    partial_.done();
    journal_.reset();
    written(file_.parent_path(), [&] {
      const bounded::Call call(at, file_);
      syncPath(file_.parent_path());
    });
  }

 private:
  std::string database_;
  fs::path file_, temp_;
  // The copy's own file and its engine's journal beside it, for a watcher
  // that must remove what a run cut in a call could not.
  bounded::Partial partial_;
  std::optional<bounded::Partial> journal_;
  std::unique_ptr<CopyView> view_;
  bool placed_ = false;
};

// A name a row holds, for a terminal, the log and the manifest: no control
// characters.
std::string printable(std::string_view raw) {
  std::string out;
  for (const char c : raw) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return out;
}

// The names the database copies list, folded as the hosts fold letter
// case, in order: which of them the upload files are.
class ListedNames {
 public:
  struct Name {
    std::string folded;
    const ListedIn* in;
    const std::string* name;  // as stored
    bool found = false;
  };
  explicit ListedNames(const std::vector<ListedIn>& listed) {
    for (const ListedIn& in : listed)
      for (const std::string& n : in.names) names_.push_back({toLowerAscii(n), &in, &n});
    std::sort(names_.begin(), names_.end(), [](const Name& a, const Name& b) { return a.folded < b.folded; });
    std::set<std::string_view> distinct;
    for (const Name& n : names_) distinct.insert(*n.name);
    distinct_ = distinct.size();
  }
  // The listed names that the upload file `name` is.
  std::pair<std::vector<Name>::iterator, std::vector<Name>::iterator> named(std::string_view name) {
    const std::string folded = toLowerAscii(name);
    return std::equal_range(names_.begin(), names_.end(), Name{folded, nullptr, nullptr},
                            [](const Name& a, const Name& b) { return a.folded < b.folded; });
  }
  void found(std::string_view name) {
    if (names_.empty()) return;
    for (auto [it, end] = named(name); it != end; ++it) it->found = true;
  }
  std::vector<const Name*> lacking() const {
    std::vector<const Name*> out;
    for (const Name& n : names_)
      if (!n.found) out.push_back(&n);
    return out;
  }
  std::size_t distinct() const { return distinct_; }

 private:
  std::vector<Name> names_;
  std::size_t distinct_ = 0;
};

// The records that list each of the names, asked of the databases that
// list them, said as a lacking file is named: by name as stored.
std::map<std::string, std::string> recordsOf(const std::vector<const ListedNames::Name*>& names,
                                             const Options& options) {
  std::map<std::string, std::vector<std::string>> records;
  std::map<const ListedIn*, std::vector<std::string>> byDatabase;
  for (const ListedNames::Name* n : names) {
    records[*n->name];
    byDatabase[n->in].push_back(*n->name);
  }
  if (options.listingRecords)
    for (const auto& [in, asked] : byDatabase)
      for (auto& [name, rs] : options.listingRecords(*in->conn, in->database, asked))
        for (std::string& r : rs) records[name].push_back(std::move(r));
  std::map<std::string, std::string> out;
  for (const auto& [name, rs] : records) out[name] = recordsSaid(rs);
  return out;
}

std::vector<Manifest::Missing> missingOf(const std::map<std::string, std::string>& records) {
  std::vector<Manifest::Missing> out;
  for (const auto& [name, said] : records) out.push_back({printable(name), said});
  return out;
}

// The first three of a list, each as `say` gives it, joined by `between`;
// " 等" after them when there are more.
template <class Item, class Say>
std::string firstFew(const std::vector<Item>& items, std::string_view between, Say say) {
  std::string out;
  for (std::size_t i = 0; i < items.size() && i < 3; ++i) out.append(i ? between : "").append(say(items[i]));
  return out + (items.size() > 3 ? " 等" : "");
}

// "a、b、c 等", or with their records "a：r；b：r 等": the first of the list.
std::string examplesOf(const std::vector<Manifest::Missing>& missing, bool withRecords) {
  return firstFew(missing, withRecords ? "；" : "、", [&](const Manifest::Missing& m) {
    return withRecords ? m.name + "：" + m.records : m.name;
  });
}

std::string countIn(const Installation& where, std::size_t n) {
  return "数据库列出的 " + std::to_string(n) + " 个文件不在上传文件夹 " + where.uploadFolder.string() + " 中";
}

// The refusal of a folder that lacks every listed file: another folder
// than the one the records were made in, which no archive should pass for
// this installation's.
std::string everyListedMissing(const Installation& where, const std::vector<Manifest::Missing>& missing) {
  return countIn(where, missing.size()) + "（例如 " + examplesOf(missing, false) + "）" + uploadsMissingAdvice(where, kNothingBackedUp);
}

// The links (and what is neither file nor folder) a run passed over.
std::string linksText(const Installation& where, const std::vector<std::string>& links) {
  return "备份读取上传文件夹 " + where.uploadFolder.string() + " 时，有 " + std::to_string(links.size()) +
         " 个不是普通文件（符号链接等），备份跳过了它们，没有读取链接指向的文件：" +
         firstFew(links, "、", printable) + "。";
}

// What changed after the manifest was written, as the end member names it.
std::string changedText(const Installation& where, const std::vector<Changes::Entry>& changed) {
  const std::string examples = firstFew(changed, "、", [](const Changes::Entry& e) {
    return std::string(uploadNameOf(e.member)) + "（" + std::string(Changes::said(e.why)) + "）";
  });
  return "备份写好清单之后，上传文件夹 " + where.uploadFolder.string() + " 中有 " + std::to_string(changed.size()) +
         " 个文件被换掉或改动：" + examples + "；备份文件末尾的 " +
         std::string(kChangesMember) + " 列出了它们，还原不会放回它们。";
}

// What went while the run read the upload folder, counted.
std::string goneText(const Installation& where, const std::vector<fs::path>& gone, bool noneListed) {
  const std::string examples = firstFew(gone, "、", [&](const fs::path& f) {
    return printable(f.lexically_relative(where.uploadFolder).generic_string());
  });
  return "备份读取上传文件夹 " + where.uploadFolder.string() + " 时，有 " + std::to_string(gone.size()) +
         " 个文件或文件夹已不在（读取前被删除或移走）：" + examples +
         "，备份中没有它们" + (noneListed ? "；数据库副本没有列出它们。" : "。");
}

// The failure of a run over the database the connection text names, `why`
// it cannot be packed; where the hosts kept another database at their last
// restart, that they serve it, with the way to go back to it.
std::string namedDatabaseText(const Installation& where, const std::string& named, const std::string& why) {
  std::string line = "注册表存储中连接字符串指定的数据库 " + named + " " + why + "，备份不能包含它：没有备份任何内容。";
  std::set<std::string> kept;
  for (const sys::RestartOutcome& o : sys::RestartRecords(where.registryRoot).outcomes())
    if (!o.took && !o.database.empty() && toLowerAscii(o.database) != toLowerAscii(named)) kept.insert(o.database);
  if (kept.empty()) return line;
  std::string served;
  for (const std::string& d : kept) served += (served.empty() ? "" : "、") + d;
  line += "本安装的Web服务器没有改用这个连接字符串，仍在使用数据库 " + served + "（见注册表存储中的 restarts 记录）。\r\n";
  // One database served: the switch's own way back to it.
  if (kept.size() == 1)
    if (auto back = config::dblink::wayBackTo(*kept.begin(), where.registryRoot)) return line + *back;
  return line + config::commandStep("要在 DbLinkSetup 的窗口中把连接改回Web服务器使用的数据库 " + served + "，请运行",
                                    "DbLinkSetup", where.registryRoot, "");
}

// The connection text with another database.
std::string textOf(const std::string& connectString, const std::string& database) {
  db::ConnectionText t = db::ConnectionText::parse(connectString);
  t.database = database;
  return t.str();
}

// Why the named database cannot be packed: it is not there, does not
// answer or hold our schema; nullopt when it can.
std::optional<std::string> namedDatabaseProblem(const Installation& where, Engine& engine, const std::string& named) {
  try {
    if (!engine.exists(named)) return namedDatabaseText(where, named, "不存在");
    if (!engine.schemaVersion(named))
      return namedDatabaseText(where, named, "中没有本系统的数据表（没有 OA_SchemaVersion）");
  } catch (const std::exception& e) {
    return namedDatabaseText(where, named, "无法连接或读取（" + sys::oneLine(e.what()) + "）");
  }
  return std::nullopt;
}

}  // namespace

std::string recordsSaid(const std::vector<std::string>& records) {
  // A picture many records show is named by a few of them.
  std::string said;
  for (std::size_t i = 0; i < records.size() && i < 3; ++i)
    said += (said.empty() ? "" : " / ") + printable(records[i]);
  if (records.size() > 3) said += " 等 " + std::to_string(records.size()) + " 个记录";
  return said.empty() ? "?" : said;
}

std::string lackedFilesText(const std::vector<Manifest::Missing>& missing) {
  return "这个备份文件缺少数据库列出的 " + std::to_string(missing.size()) +
         " 个文件（备份时它们已不在上传文件夹中），还原没有放回它们：" + examplesOf(missing, true) +
         "；全部列在备份文件的清单或它末尾的变动记录中。";
}

LookedDatabases lookAtDatabases(const Installation& where, const std::vector<DatabaseName>& pair) {
  LookedDatabases looked;
  {
    const config::quellin component(where.registryRoot);
    looked.text = component.ConnectString();
  }
  looked.named = db::ConnectionText::parse(looked.text).database;
  if (looked.named.empty() && !pair.empty()) looked.named = pair.front().database;
  try {
    looked.found = ownDatabases(where, pair);
  } catch (const DatabaseUnread& e) {
    // The one that failed is named: the pair's other database is not the
    // one the connection text names.
    looked.refusal = e.database() == looked.named
                         ? namedDatabaseText(where, looked.named, "无法连接或读取（" + sys::oneLine(e.what()) + "）")
                         : "数据库 " + e.database() + "（连接字符串指定的数据库 " + looked.named +
                               " 的配对数据库）无法连接或读取（" + sys::oneLine(e.what()) +
                               "），备份不能包含它：" + std::string(kNothingBackedUp);
    return looked;
  } catch (const std::exception& e) {
    looked.refusal = namedDatabaseText(where, looked.named, "无法连接或读取（" + sys::oneLine(e.what()) + "）");
    return looked;
  }
  if (!looked.found.foreign.empty()) {
    looked.refusal = thenSaid(foreignDatabasesText(looked.found.foreign), kNothingBackedUp);
    return looked;
  }
  // One engine for every database of the run.
  looked.engine = engineFor(looked.text);
  looked.refusal = namedDatabaseProblem(where, *looked.engine, looked.named);
  return looked;
}

std::vector<DatabaseName> defaultDatabases() {
  return {{"LumoraOA", "QuellinOA.backup"}, {"LumoraOASample", "QuellinOASample.backup"}};
}

namespace {

// Where a link leads, links followed to the end (a dangling one to the path
// it names), absolute; nullopt for a loop.
std::optional<fs::path> linkEnd(const fs::path& link) {
  fs::path p = link;
  std::error_code ec;
  for (int hops = 0; hops < 40; ++hops) {
    if (!fs::is_symlink(fs::symlink_status(p, ec))) {
      const fs::path real = fs::weakly_canonical(p, ec);
      return ec ? fs::absolute(p, ec).lexically_normal() : real;
    }
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) return std::nullopt;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return std::nullopt;
}

// An archive at a link to a file, or to nothing, would be renamed over the
// link while the file it leads to kept its old content: refused, with the
// step that names that file itself where the backup would take it. A link
// to anything else is archiveKindRefusal's.
std::optional<std::string> linkRefusal(const Installation& where, const fs::path& archive, ArchiveRoad road) {
  struct stat own {}, led {};
  if (::lstat(archive.c_str(), &own) != 0 || !S_ISLNK(own.st_mode)) return std::nullopt;
  const bool leads = ::stat(archive.c_str(), &led) == 0;
  if (leads && !S_ISREG(led.st_mode)) return std::nullopt;
  const auto end = linkEnd(archive);
  const std::string said = "备份文件 " + archive.string() + " 是符号链接，指向" +
                           (end ? " " + end->string() : std::string("的路径绕成了圈")) + (leads ? "" : "（它不存在）") +
                           "：备份会换掉这个链接，不会写进它指向的文件，所以没有写入任何内容。";
  if (!end || !archiveTaken(where, *end))
    return said + "请为本安装另选备份文件（命令行：QuellinBackUp 的 --backup 或 --auto 后写备份文件的路径；窗口：在“备份目录”中另选）。";
  const std::string file = config::shellWord(end->string());
  if (road == ArchiveRoad::ByHand)
    return config::commandStep(said + "要把这次备份写到链接指向的文件 " + end->string() + "，请运行",
                               toolCommand(where, "--backup " + file));
  return config::commandStep(said + "要让定时备份写到链接指向的文件 " + end->string() + " 并按保存的调度运行，请运行",
                             toolCommand(where, "--auto " + file));
}

}  // namespace

std::optional<std::string> targetRefusal(const Installation& where, const fs::path& archive, ArchiveRoad road) {
  // Where the archive lies decides what it may be: one whose place cannot
  // be told is refused, never guessed.
  std::error_code unresolved;
  std::optional<bounded::Call> onArchive(std::in_place, archive.parent_path());
  static_cast<void>(fs::weakly_canonical(archive, unresolved));
  if (unresolved)
    return archiveFolderRefusal(archive, archiveFolderOf(archive), unresolved.message());
  if (auto link = linkRefusal(where, archive, road)) return link;
  if (auto kind = archiveKindRefusal(archive)) return kind;
  onArchive.reset();
  if (isInside(archive, where.uploadFolder) || isInside(archive, where.databaseFolder()))
    return std::string(kTargetRefused);
  // Every folder any host of the installation serves, stopped ones' too:
  // they serve it again when they come back.
  std::vector<config::ServingFolder> served;
  try {
    served = config::foldersServedBy(where.registryRoot, where.webFolder);
  } catch (const std::runtime_error& e) {
    return config::unreadListText(where.registryRoot, e);
  }
  // Judged by the paths the store records, the hosts' real paths: a served
  // folder whose file server stopped holds no backup up that needs nothing
  // of it.
  const fs::path real = realOrWritten(archive);
  for (const config::ServingFolder& s : served)
    if (isInsideRecorded(real, s.folder))
      return "备份文件 " + archive.string() + " 位于" + s.whose() + "提供网页的文件夹 " + s.folder.string() +
             " 之中，任何人都能从网上取走它，没有写入任何内容：请把备份文件放到Web服务器提供的文件夹以外"
             "（那台服务器若已不再提供这个文件夹，用它现在的文件夹启动它一次，这个记录就会换掉）。";
  return std::nullopt;
}

std::optional<std::string> archiveKindRefusal(const fs::path& archive) {
  // The archive is renamed over what lies there: only a file may.
  const bounded::Call call(archive.parent_path());
  struct stat own {};
  if (::lstat(archive.c_str(), &own) != 0 || S_ISREG(own.st_mode)) return std::nullopt;
  const std::string refused =
      "，不是文件：本程序无法把备份写成它，没有写入任何内容。请为本安装另选备份文件（命令行：QuellinBackUp 的 --backup "
      "或 --auto 后写备份文件的路径；窗口：在“备份目录”中另选）。";
  if (!S_ISLNK(own.st_mode)) return "备份文件 " + archive.string() + " 是" + kindOf(own) + refused;
  struct stat led {};
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(archive, ec);
  const std::string to = ec ? std::string() : " " + target.string();
  if (::stat(archive.c_str(), &led) != 0 || S_ISREG(led.st_mode)) return std::nullopt;
  return "备份文件 " + archive.string() + " 是符号链接，指向的" + to + " 是" + kindOf(led) + refused;
}

std::string archiveFolderRefusal(const fs::path& archive, const fs::path& folder, const std::string& why) {
  const std::string account = sys::installationAccountName();
  return "本安装的账户 " + account + " 无法写入备份文件 " + archive.string() + " 所在的文件夹 " + folder.string() + "（" +
         why + "），备份不会写出：请让账户 " + account +
         " 可以进入并写入这个文件夹，或为本安装另选备份文件（命令行：QuellinBackUp 的 --auto 后写路径；窗口：在“备份目录”中另选）。";
}

std::string reasonInWords(int error) {
  switch (error) {
    case ENOSPC:
      return "磁盘已满";
    case EDQUOT:
      return "磁盘配额已用完";
    case EROFS:
      return "只读文件系统";
    case EACCES:
    case EPERM:
      return "没有权限";
    case ENOENT:
      return "不存在";
    case ENOTDIR:
      return "路径中有一段不是文件夹";
    case EIO:
      return "输入/输出错误";
  }
  return std::strerror(error);
}

std::optional<std::string> archiveFolderProblem(const fs::path& archive) {
  const fs::path folder = archiveFolderOf(archive);
  const bounded::Call call(archive.parent_path());
  errno = 0;
  if (sys::accountMayWrite(folder)) return std::nullopt;
  return archiveFolderRefusal(archive, folder, reasonInWords(errno != 0 ? errno : EACCES));
}

std::string archiveWriteFailure(const fs::path& archive, const fs::path& file, int error) {
  std::error_code kept;
  return "无法写入备份文件 " + file.string() + "（" + reasonInWords(error) + "）：备份没有完成，没有写出新的备份文件，未完成的 " +
         sys::archivePartialOf(archive).string() + " 已删除，" +
         (fs::exists(fs::symlink_status(archive, kept)) ? "原有的备份文件 " + archive.string() + " 不变。"
                                                   : std::string("数据库和上传文件夹都没有改动。"));
}

Outcome runBackup(const Installation& where, const fs::path& archive, const Options& options) {
  if (archive.empty()) return {false, {std::string(kNoTarget)}, {}};
  if (auto refused = targetRefusal(where, archive, options.road)) return {false, {std::move(*refused)}, {}};
  const sys::SystemClock clock;
  const Date now = options.now ? options.now() : clock.now();
  Outcome out;
  // A run cut by a signal says so, whatever its step failed with.
  const auto failed = [&](long number, const char* what) {
    if (const int signal = backupCutBy()) out.messages.push_back(cutText(signal, archive));
    else out.messages.push_back(failureForm(number, kBackupRoutine, what));
  };
  try {
    // Every statement of the run, and pg_dump, waits on another session's
    // lock at most the run's bound.
    const config::LockWaitBound lockBound(kRunCallSeconds);
    const BegunRun run = beginRun(where, options);
    if (!run.lock) return {false, {run.refusal}, {}};
    out.messages = run.settled.lines;
    // A backup now would pack a half-restored installation.
    if (run.settled.standing || run.settled.backupRefused) return out;
    // What the hosts serve, and only this installation's databases.
    if (const auto problem = uploadFolderProblem(where, kNothingBackedUp)) {
      out.messages.push_back(*problem);
      return out;
    }
    // The database the connection text names is in the archive, or no
    // archive is written.
    const LookedDatabases looked = lookAtDatabases(where, options.databases);
    if (looked.refusal) {
      out.messages.push_back(*looked.refusal);
      return out;
    }
    const std::string& named = looked.named;
    const OwnDatabases& databases = looked.found;
    const auto& engine = looked.engine;
    if (const auto problem = backupPlacesProblem(where, archive, UploadsWalked::ByTheCaller)) {
      out.messages.push_back(thenSaid(*problem, kNothingBackedUp));
      return out;
    }
    // A folder this run cannot write in is said before any copy is made.
    if (const fs::path folder = archiveFolderOf(archive); ::access(folder.c_str(), W_OK | X_OK) != 0) {
      out.messages.push_back(archiveFolderRefusal(archive, folder, reasonInWords(errno)));
      return out;
    }

    Manifest manifest;
    manifest.time = vb::formatGeneral(now);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%d:%02d:%02d", now.hour, now.minute, now.second);
    manifest.description = "kv-backup at:" + vb::formatDateYMD(now) + "(" + clock + ")";
    const config::PlaceRecord owner = archiveOwner(where, archive);
    manifest.ownerStoreId = owner.owner.storeId;
    manifest.ownerStore = owner.owner.store.string();
    manifest.ownerArchive = owner.place.string();
    // The hosts answer none of what this run writes, wherever it lies.
    recordArchive(where, archive, databases.own);
    // The databases first: what the upload folder lacks is judged by what
    // their copies name, never by the live databases.
    std::vector<std::unique_ptr<DatabaseCopy>> copies;
    for (const DatabaseName& d : databases.own) {
      checkCut();
      manifest.engine = engine->name();
      const fs::path file = where.databaseFolder() / d.member;
      Manifest::Database entry{d.database, "", std::nullopt};
      // The pair's other database may be absent; the named one was judged
      // above, and one gone since fails its copy.
      if (d.database != named && !engine->exists(d.database)) {
        std::error_code ec;
        fs::remove(file, ec);  // an old backup would pass for this one
        manifest.databases.push_back(entry);
        continue;
      }
      copies.push_back(std::make_unique<DatabaseCopy>(*engine, d.database, file, options));
      entry.member = "database/" + d.member;
      entry.schemaVersion = engine->schemaVersion(d.database);
      manifest.databases.push_back(entry);
    }
    // A partner the server refuses this role is absent from the archive, as
    // one that is not there; its old copy would pass for this backup's.
    for (const OwnDatabases::PassedOver& p : databases.passedOver) {
      std::error_code ec;
      fs::remove(where.databaseFolder() / p.name.member, ec);
      manifest.databases.push_back({p.name.database, "", std::nullopt});
    }
    std::vector<ListedIn> listed;
    if (options.listedUploads)
      for (const auto& c : copies)
        listed.push_back({c->database(), &c->view(),
                          config::toldLockWaits(textOf(looked.text, c->database()),
                                                [&] { return options.listedUploads(c->view(), c->database()); })});

    // Every file is judged as the walk meets it: a folder of another
    // installation inside, at any depth, stops the backup.
    checkCut();
    // Each phase tells its work as it goes: a folder listed, a file
    // opened, a piece read or packed. The service renews its state by it.
    const auto worked = [&] {
      checkCut();
      bounded::moved();
      if (options.moved) options.moved();
    };
    UploadWalk walked = walkUploads(where, [&](const fs::path&) { worked(); });
    if (walked.refusal) {
      out.messages.push_back(thenSaid(*walked.refusal, kNothingBackedUp));
      return out;
    }
    std::vector<Unread> unread;
    for (const fs::path& f : walked.unreadable) unread.push_back({f, true});
    std::vector<fs::path> goneWhileRead = std::move(walked.gone);
    std::vector<std::string> links = std::move(walked.links);
    // Every member is measured first: the manifest leads the archive, so
    // that a restore knows each member and its size before the first one.
    // A file gone by the time it is read is left out.
    std::optional<UploadFolder> folder;
    MeasuredUploads measured;
    if (!walked.files.empty()) {
      folder.emplace(where.uploadFolder);
      measured = measureUploads(
          *folder, std::move(walked.files),
          [&](const std::string& name) {
            worked();
            if (!isKnownMember(uploadMember(name)))
              throw VbError(kFileError,
                            "An upload file's name cannot be stored: " + (where.uploadFolder / name).string());
          },
          [&](const std::string& name) {
            if (options.hook) options.hook("read:" + uploadMember(name));
            worked();
          });
    }
    goneWhileRead.insert(goneWhileRead.end(), measured.gone.begin(), measured.gone.end());
    links.insert(links.end(), measured.links.begin(), measured.links.end());
    unread.insert(unread.end(), measured.unread.begin(), measured.unread.end());
    // Kept where the tellers read it until a run reads it.
    out.unread.emplace();
    for (const Unread& u : unread) out.unread->push_back(u.path);
    // What it cannot read stops the run only where a record names a file.
    if (const auto line = unreadListedLine(where, unread, listed, options, kNothingBackedUp)) {
      out.messages.push_back(*line);
      return out;
    }
    for (const std::string& line : passedOverLines(unread)) out.details.push_back(line);
    ListedNames names(listed);
    for (const Measured& m : measured.files) names.found(m.name);
    if (options.listedUploads) {
      manifest.missing = missingOf(recordsOf(names.lacking(), options));
      if (!manifest.missing.empty() && manifest.missing.size() == names.distinct()) {
        out.messages.push_back(everyListedMissing(where, manifest.missing));
        return out;
      }
    }

    for (const auto& c : copies) {
      checkCut();
      c->place();
    }
    std::vector<fs::path> ours;  // beside the manifest's members
    for (const Manifest::Database& d : manifest.databases)
      if (!d.member.empty()) {
        manifest.members.push_back(describeFile(where.systemFolder / d.member, d.member, worked));
        ours.push_back(where.systemFolder / d.member);
      }
    std::error_code ec;
    if (fs::is_regular_file(where.keyFile(), ec)) {
      manifest.members.push_back(describeFile(where.keyFile(), "registry/machine.key", worked));
      ours.push_back(where.keyFile());
    }

    // The restore reads no member past its bound: such an archive is not written.
    const auto tooLarge = [&](const fs::path& file, std::uint64_t size) {
      out.messages.push_back(file.string() + " 有 " + std::to_string(size) + " 字节，还原只能读取不超过 " +
                             std::to_string(options.maxMemberBytes) + " 字节的成员：" + std::string(kNothingBackedUp));
    };
    for (const Measured& m : measured.files)
      if (m.size > options.maxMemberBytes) {
        tooLarge(where.uploadFolder / m.name, m.size);
        return out;
      }
    for (std::size_t i = 0; i < ours.size(); ++i)
      if (manifest.members[i].size > options.maxMemberBytes) {
        tooLarge(ours[i], manifest.members[i].size);
        return out;
      }

    // No archive is written, nor said complete, unless the named
    // database's line names a member it holds.
    const auto entry = std::find_if(manifest.databases.begin(), manifest.databases.end(),
                                    [&](const Manifest::Database& d) { return d.name == named; });
    if (entry == manifest.databases.end() || entry->member.empty() ||
        std::none_of(manifest.members.begin(), manifest.members.end(),
                     [&](const MemberInfo& m) { return m.name == entry->member; })) {
      out.messages.push_back(namedDatabaseText(where, named, "不在备份文件中"));
      return out;
    }
    // Written once: what went or changed after the manifest is named at
    // the archive's end, never packed again.
    ArchiveWriter writer(archive, where.systemFolder.filename().string());
    writer.onMoved(worked);
    if (options.hook) options.hook("archive");
    {
      const std::string head = manifest.head(), tail = manifest.tail();
      std::string members;
      for (const MemberInfo& m : manifest.members) Manifest::addMemberLine(members, m.sha256, m.size, m.name);
      std::uint64_t size = head.size() + members.size() + tail.size();
      uploadLines(measured.files, [&](std::string_view line) { size += line.size(); });
      writer.beginMember(std::string(kManifestMember), size);
      writer.addData(head);
      std::string piece;
      uploadLines(measured.files, [&](std::string_view line) {
        piece += line;
        if (piece.size() < (64 << 10)) return;
        writer.addData(piece);
        piece.clear();
      });
      writer.addData(piece);
      writer.addData(members);
      writer.addData(tail);
    }
    std::vector<Unpacked> unpacked;
    if (folder)
      unpacked = packUploads(writer, *folder, measured.files, [&](const Measured& m) {
        checkCut();
        if (options.hook) options.hook("archive:" + uploadMember(m.name));
      });
    for (std::size_t i = 0; i < ours.size(); ++i) {
      checkCut();
      if (options.hook) options.hook("archive:" + manifest.members[i].name);
      writer.addFile(ours[i], manifest.members[i].name, &manifest.members[i]);
    }
    Changes changes;
    std::vector<const ListedNames::Name*> lackingNow;
    for (const Unpacked& u : unpacked) {
      const Measured& m = measured.files[u.index];
      if (u.why == Changes::Why::Gone) goneWhileRead.push_back(where.uploadFolder / m.name);
      if (u.why == Changes::Why::Link) links.push_back(m.name);
      changes.entries.push_back({uploadMember(m.name), u.why, ""});
      if (!names.distinct()) continue;
      for (auto [it, end] = names.named(m.name); it != end; ++it) lackingNow.push_back(&*it);
    }
    // Those a record lists are lacking files too, with their records.
    const std::map<std::string, std::string> recordsNow = recordsOf(lackingNow, options);
    for (Changes::Entry& e : changes.entries) {
      if (lackingNow.empty()) break;
      for (auto [it, end] = names.named(uploadNameOf(e.member)); it != end; ++it)
        if (const auto r = recordsNow.find(*it->name); r != recordsNow.end())
          e.records += (e.records.empty() ? "" : " / ") + r->second;
    }
    if (!changes.entries.empty()) {
      checkCut();
      writer.addText(std::string(kChangesMember), changes.text());
    }
    checkCut();
    writer.finish();
    std::vector<Manifest::Missing> lacking = std::move(manifest.missing);
    for (Manifest::Missing& m : missingOf(recordsNow)) lacking.push_back(std::move(m));
    std::vector<Changes::Entry> changed;
    for (const Changes::Entry& e : changes.entries)
      if (e.why != Changes::Why::Gone && e.why != Changes::Why::Link) changed.push_back(e);
    if (!links.empty()) {
      std::sort(links.begin(), links.end(), inUploadOrder);
      out.details.push_back(linksText(where, links));
    }
    if (!changed.empty()) out.details.push_back(changedText(where, changed));
    if (!goneWhileRead.empty()) {
      std::sort(goneWhileRead.begin(), goneWhileRead.end());
      out.details.push_back(goneText(where, goneWhileRead, lacking.empty()));
    }
    // What the run left out by the server's refusal is said with its end.
    for (const OwnDatabases::PassedOver& p : databases.passedOver)
      out.messages.push_back(passedOverText(databases, p, "备份"));
    if (lacking.empty()) {
      out.ok = true;
      out.messages.emplace_back(kBackupDone);
      return out;
    }
    // Lost files stop no backup: the rest is packed, and what it lacks is
    // said wherever the administrator looks.
    out.incomplete = true;
    for (const Manifest::Missing& m : lacking) out.details.push_back("缺少文件 " + m.name + "：" + m.records);
    out.messages.push_back(countIn(where, lacking.size()) + "，备份文件中没有它们（例如 " +
                           examplesOf(lacking, true) + "）；每个文件和列出它的记录都写在日志 " +
                           logFileOf(where).string() + " 中，也写在备份文件的清单或它末尾的变动记录中。");
    out.messages.emplace_back(kBackupIncomplete);
  } catch (const CopyFailure& e) {
    if (const int signal = backupCutBy()) out.messages.push_back(cutText(signal, archive));
    else out.messages.push_back(e.said(archive));
  } catch (const ArchiveUnwritten& e) {
    if (const int signal = backupCutBy()) out.messages.push_back(cutText(signal, archive));
    else out.messages.push_back(archiveWriteFailure(archive, e.file(), e.error()));
  } catch (const VbError& e) {
    failed(e.number(), e.what());
  } catch (const std::exception& e) {
    failed(kFileError, e.what());
  }
  return out;
}

int signalHosts(const fs::path& registryRoot) { return sys::signalRunningHosts(registryRoot, SIGHUP); }

}  // namespace lumora::backup
