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
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "backup/archive.h"
#include "backup/engines.h"
#include "backup/run_lock.h"
#include "backup/run_log.h"
#include "config/quellin.h"
#include "platform/db/schema.h"
#include "platform/sys/clock.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "platform/value/vb.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

bool isInside(const fs::path& p, const fs::path& folder) {
  const fs::path a = fs::weakly_canonical(p), b = fs::weakly_canonical(folder);
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing slash
    if (ai == a.end() || *ai != *bi) return false;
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

// A backup file written under a temporary name and renamed in, so a failed
// or killed run leaves the previous one whole.
void backupOne(Engine& engine, const std::string& database, const fs::path& file, const Options& options) {
  fs::path temp = file.parent_path() / ("." + file.filename().string() + ".tmp");
  std::error_code ec;
  fs::remove(temp, ec);
  try {
    {
      const GrowthWatch watch(temp, options.moved);
      engine.backupTo(database, temp);
    }
    if (options.hook) options.hook("copied:" + database);
    ::chmod(temp.c_str(), 0600);
    syncPath(temp);
    fs::rename(temp, file);
    syncPath(file.parent_path());
  } catch (...) {
    fs::remove(temp, ec);
    throw;
  }
}

// A name a row holds, for a terminal, the log and the manifest: no control
// characters.
std::string printable(std::string_view raw) {
  std::string out;
  for (const char c : raw) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return out;
}

// What the databases list against what the upload folder holds.
struct ListedCheck {
  std::size_t listed = 0;
  std::vector<Manifest::Missing> missing;  // in name order, with their records
};

// The files the installation's databases list that the upload folder lacks,
// each with the records that list it. A name is found as stored, or in
// another letter case (the site serves either).
ListedCheck checkListed(const Installation& where, const std::vector<DatabaseName>& own,
                        const std::vector<fs::path>& files, const Options& options) {
  std::set<std::string> present, folded;
  for (const fs::path& f : files) {
    const std::string name = f.lexically_relative(where.uploadFolder).generic_string();
    present.insert(name);
    folded.insert(toLowerAscii(name));
  }
  std::string text;
  {
    const config::quellin component(where.registryRoot);
    text = component.ConnectString();
  }
  const auto engine = engineFor(text);
  std::set<std::string> listed;
  std::map<std::string, std::vector<std::string>> missing;
  for (const DatabaseName& d : own) {
    if (!engine->exists(d.database)) continue;
    db::ConnectionText t = db::ConnectionText::parse(text);
    t.database = d.database;
    std::vector<std::string> lacking;
    for (const std::string& name : options.listedUploads(t.str())) {
      listed.insert(name);
      if (!present.count(name) && !folded.count(toLowerAscii(name))) lacking.push_back(name);
    }
    for (const std::string& name : lacking) missing[name];
    if (options.listingRecords && !lacking.empty())
      for (auto& [name, records] : options.listingRecords(t.str(), lacking))
        for (std::string& r : records) missing[name].push_back(std::move(r));
  }
  ListedCheck out;
  out.listed = listed.size();
  for (const auto& [name, records] : missing) {
    // A picture many records show is named by a few of them.
    std::string said;
    for (std::size_t i = 0; i < records.size() && i < 3; ++i) said += (said.empty() ? "" : " / ") + printable(records[i]);
    if (records.size() > 3) said += " 等 " + std::to_string(records.size()) + " 个记录";
    out.missing.push_back({printable(name), said.empty() ? "?" : said});
  }
  return out;
}

// "a、b、c 等", or with their records "a：r；b：r 等": the first of the list.
std::string examplesOf(const std::vector<Manifest::Missing>& missing, bool withRecords) {
  std::string examples;
  for (std::size_t i = 0; i < missing.size() && i < 3; ++i)
    examples += (examples.empty() ? "" : withRecords ? "；" : "、") + missing[i].name +
                (withRecords ? "：" + missing[i].records : "");
  return examples + (missing.size() > 3 ? " 等" : "");
}

std::string countIn(const Installation& where, std::size_t n) {
  return "数据库列出的 " + std::to_string(n) + " 个文件不在上传文件夹 " + where.uploadFolder.string() + " 中";
}

}  // namespace

std::string lackedFilesText(const std::vector<Manifest::Missing>& missing) {
  return "这个备份文件缺少数据库列出的 " + std::to_string(missing.size()) +
         " 个文件（备份时它们已不在上传文件夹中），还原没有放回它们：" + examplesOf(missing, true) +
         "；全部列在备份文件的清单中。";
}

std::vector<DatabaseName> defaultDatabases() {
  return {{"LumoraOA", "QuellinOA.backup"}, {"LumoraOASample", "QuellinOASample.backup"}};
}

bool isRefusedTarget(const Installation& where, const fs::path& archive) {
  if (isInside(archive, where.uploadFolder) || isInside(archive, where.databaseFolder())) return true;
  return where.webFolder && isInside(archive, *where.webFolder);
}

Outcome runBackup(const Installation& where, const fs::path& archive, const Options& options) {
  if (archive.empty()) return {false, {std::string(kNoTarget)}, {}};
  if (isRefusedTarget(where, archive)) return {false, {std::string(kTargetRefused)}, {}};
  const sys::SystemClock clock;
  const Date now = options.now ? options.now() : clock.now();
  Outcome out;
  try {
    const BegunRun run = beginRun(where, options);
    if (!run.lock) return {false, {std::string(kBusy)}, {}};
    out.messages = run.settled.lines;
    // A backup now would pack a half-restored installation.
    if (run.settled.standing || run.settled.backupRefused) return out;
    // What the hosts serve, and only this installation's databases.
    if (const auto problem = uploadFolderProblem(where)) {
      out.messages.push_back(*problem + std::string(kNothingBackedUp));
      return out;
    }
    const OwnDatabases databases = ownDatabases(where, options.databases);
    if (!databases.foreign.empty()) {
      out.messages.push_back(foreignDatabasesText(databases.foreign) + std::string(kNothingBackedUp));
      return out;
    }
    if (const auto problem = backupPlacesProblem(where, archive, UploadsWalked::ByTheCaller)) {
      out.messages.push_back(*problem + std::string(kNothingBackedUp));
      return out;
    }

    // Every file is judged as the walk meets it: a folder of another
    // installation inside, at any depth, stops the backup.
    UploadWalk walked = walkUploads(where);
    if (walked.refusal) {
      out.messages.push_back(*walked.refusal + std::string(kNothingBackedUp));
      return out;
    }
    const std::vector<fs::path> uploads = std::move(walked.files);
    Manifest manifest;
    if (options.listedUploads) {
      ListedCheck check = checkListed(where, databases.own, uploads, options);
      // None of them there: another folder than the one the records were
      // made in, which no archive should pass for this installation's.
      if (!check.missing.empty() && check.missing.size() == check.listed) {
        out.messages.push_back(countIn(where, check.missing.size()) + "（例如 " + examplesOf(check.missing, false) +
                               "）" + uploadsMissingAdvice(where) + std::string(kNothingBackedUp));
        return out;
      }
      manifest.missing = std::move(check.missing);
    }

    manifest.time = vb::formatGeneral(now);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%d:%02d:%02d", now.hour, now.minute, now.second);
    manifest.description = "kv-backup at:" + vb::formatDateYMD(now) + "(" + clock + ")";
    const config::PlaceRecord owner = archiveOwner(where, archive);
    manifest.ownerStoreId = owner.owner.storeId;
    manifest.ownerStore = owner.owner.store.string();
    manifest.ownerArchive = owner.place.string();
    for (const DatabaseName& d : databases.own) {
      // A component for each database, read once and let go.
      std::string text;
      {
        const config::quellin component(where.registryRoot);
        text = component.ConnectString();
      }
      const auto engine = engineFor(text);
      manifest.engine = engine->name();
      const fs::path file = where.databaseFolder() / d.member;
      Manifest::Database entry{d.database, "", std::nullopt};
      if (!engine->exists(d.database)) {
        std::error_code ec;
        fs::remove(file, ec);  // an old backup would pass for this one
        manifest.databases.push_back(entry);
        continue;
      }
      backupOne(*engine, d.database, file, options);
      entry.member = "database/" + d.member;
      entry.schemaVersion = engine->schemaVersion(d.database);
      manifest.databases.push_back(entry);
    }

    // Every member is measured first: the manifest leads the archive, so
    // that a restore knows each member and its size before the first one.
    std::vector<std::pair<fs::path, std::string>> sources;
    for (const fs::path& f : uploads) {
      const std::string name = "Quellin/file/" + f.lexically_relative(where.uploadFolder).generic_string();
      if (!isKnownMember(name)) throw VbError(kFileError, "An upload file's name cannot be stored: " + f.string());
      sources.emplace_back(f, name);
    }
    for (const Manifest::Database& d : manifest.databases)
      if (!d.member.empty()) sources.emplace_back(where.systemFolder / d.member, d.member);
    std::error_code ec;
    if (fs::is_regular_file(where.keyFile(), ec)) sources.emplace_back(where.keyFile(), "registry/machine.key");
    for (const auto& [file, name] : sources) manifest.members.push_back(describeFile(file, name));

    ArchiveWriter writer(archive, where.systemFolder.filename().string());
    writer.onMoved(options.moved);
    writer.addText(std::string(kManifestMember), manifest.text());
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (options.hook) options.hook("archive:" + sources[i].second);
      writer.addFile(sources[i].first, sources[i].second, &manifest.members[i]);
    }
    writer.finish();
    if (manifest.missing.empty()) {
      out.ok = true;
      out.messages.emplace_back(kBackupDone);
      return out;
    }
    // Lost files stop no backup: the rest is packed, and what it lacks is
    // said wherever the administrator looks.
    out.incomplete = true;
    for (const Manifest::Missing& m : manifest.missing) out.details.push_back("缺少文件 " + m.name + "：" + m.records);
    out.messages.push_back(countIn(where, manifest.missing.size()) + "，备份文件中没有它们（例如 " +
                           examplesOf(manifest.missing, true) + "）；每个文件和列出它的记录都写在日志 " +
                           logFileOf(where).string() + " 和备份文件的清单中。");
    out.messages.emplace_back(kBackupIncomplete);
  } catch (const VbError& e) {
    out.messages.push_back(failureForm(e.number(), kBackupRoutine, e.what()));
  } catch (const std::exception& e) {
    out.messages.push_back(failureForm(kFileError, kBackupRoutine, e.what()));
  }
  return out;
}

int signalHosts(const fs::path& registryRoot) { return sys::signalRunningHosts(registryRoot, SIGHUP); }

}  // namespace lumora::backup
