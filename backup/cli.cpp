// The command-line mode of QuellinBackUp.
#include "backup/cli.h"

#include <ostream>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <mutex>
#include <sstream>

#include "backup/bounded_calls.h"
#include "backup/hand_backup.h"
#include "backup/judged_file.h"
#include "backup/restore_journal.h"
#include "backup/run_log.h"
#include "backup/scheduler.h"
#include "backup/watcher.h"
#include "config/quellin.h"
#include "platform/sys/clock.h"
#include "platform/sys/local_files.h"
#include "platform/value/vb.h"
#include "platform/sys/registry.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// The message boxes break lines with "\r\n"; a terminal wants "\n".
std::string asLines(std::string_view message) {
  std::string out;
  for (const char c : message)
    if (c != '\r') out += c;
  while (!out.empty() && out.front() == '\n') out.erase(0, 1);
  return out;
}

int report(const Outcome& o, std::ostream& out, std::ostream& err) {
  for (const std::string& d : o.details) err << asLines(d) << "\n";
  for (const std::string& m : o.messages) (o.ok ? out : err) << asLines(m) << "\n";
  return o.ok ? kExitDone : o.incomplete ? kExitIncomplete : kExitFailed;
}

}  // namespace

std::string usageText() {
  return "usage: QuellinBackUp                          (the backup window)\n"
         "       QuellinBackUp --backup [ARCHIVE]         back up now (default: the saved path)\n"
         "       QuellinBackUp --restore ARCHIVE --yes    restore the whole system from ARCHIVE\n"
         "       QuellinBackUp --auto [ARCHIVE]           serve the saved schedule, its next run kept, by this\n"
         "                                                build's service\n"
         "       QuellinBackUp --next-run                 the time of the next automatic backup (status 1, or 3,\n"
         "                                                when the last one failed or lacked files, or this\n"
         "                                                build's service does not serve the schedule)\n"
         "       QuellinBackUp --service                  wait for the schedule and run its backups\n";
}

namespace {

// The text of the clock file LUMORA_BACKUP_CLOCK names; nullopt, said once
// in one line, for one that is no small regular file (a FIFO would hold
// every read), which is read as no setting.
std::optional<std::string> clockFileText(const std::string& path) {
  const JudgedFile read =
      readJudged(path, 4096, "设置 LUMORA_BACKUP_CLOCK 指定的时钟文件", "按没有这个设置计时（系统时钟）。");
  if (read.kind != JudgedFile::Kind::Refused) return read.text;
  static std::once_flag said;
  std::call_once(said, [&] { std::cerr << read.problem << std::endl; });
  return std::nullopt;
}

}  // namespace

std::function<Date()> toolClock() {
  // A file that holds the time stands in for the clock (the tests' own).
  if (const char* file = std::getenv("LUMORA_BACKUP_CLOCK"); file && *file) {
    const std::string path = file;
    return [path] {
      const auto text = clockFileText(path);
      const auto d = text ? Date::parse(text->substr(0, text->find('\n'))) : std::nullopt;
      return d ? *d : sys::SystemClock().now();
    };
  }
  return [] { return sys::SystemClock().now(); };
}

Steady toolSteady() {
  const char* file = std::getenv("LUMORA_BACKUP_CLOCK");
  if (const auto text = file && *file ? clockFileText(file) : std::nullopt) {
    std::istringstream in(*text);
    std::string wall;
    std::getline(in, wall);
    Steady s{0, "test"};
    bool given = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("steady ", 0) == 0) {
        s.seconds = std::atoll(line.c_str() + 7);
        given = true;
      }
      if (line.rfind("boot ", 0) == 0) s.boot = line.substr(5);
    }
    if (!given) s.seconds = secondsOf(Date::parse(wall).value_or(sys::SystemClock().now()));
    return s;
  }
  // Asked at every file and piece a run reads: the boot, which no process
  // outlives, is read once.
  static const std::string boot = sys::bootId();
  timespec ts{};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return {static_cast<long long>(ts.tv_sec), boot};
}

fs::path chosenArchive(const Installation& where) {
  const auto saved =
      sys::RegistryStore(where.registryRoot).read(std::string(config::kQuellinKey) + std::string(kSysBackUpValue));
  return saved && !saved->empty() ? fs::path(*saved) : where.defaultArchive();
}

namespace {

std::vector<std::string> legacyReport(const Installation& where) {
  std::vector<std::string> lines;
  const auto aside = leftoverAsideCopies(where);
  if (aside.empty()) return lines;
  lines.push_back("上次还原未正常结束，被替换的文件保存在：");
  for (const fs::path& p : aside) lines.push_back(withSize(p));
  return lines;
}

}  // namespace

std::optional<std::string> startProblem(const fs::path& registryRoot) {
  const auto store = config::storeProblem(registryRoot);
  if (store && store->kind == config::StoreProblem::Kind::Unreadable) return config::describe(*store);
  Installation where;
  try {
    where = locateInstallation(registryRoot);
  } catch (const VbError&) {
    return std::nullopt;
  }
  // Another installation's store or system folder: nothing of this run
  // lands there, not its lock, its log or a test of the folder.
  if (auto refused = storeAndSystemProblem(where)) return refused;
  const auto problem = config::folderProblem(where.systemFolder, config::MakeFolder::No);
  // A key that a cut-short restore set aside is put back by the settling
  // every run starts with.
  if (!problem) return store && !restoreMayMendKey(where) ? std::optional(config::describe(*store)) : std::nullopt;
  const std::string folder = where.systemFolder.string();
  switch (problem->kind) {
    case config::FolderProblem::Kind::NotAFolder:
      return "注册表存储中 syspath 指定的系统文件夹 " + folder + " 是文件，不是文件夹：请确认 syspath 指向本安装的数据文件夹。";
    case config::FolderProblem::Kind::Missing:
      return "注册表存储中 syspath 指定的系统文件夹 " + folder + " 不存在：请确认 syspath 指向本安装的数据文件夹。";
    case config::FolderProblem::Kind::NotWritable:
      break;
  }
  return "无法写入注册表存储中 syspath 指定的系统文件夹 " + folder + "（" + problem->why +
         "）：请让本程序的账户可以写入它。";
}

std::vector<std::string> leftoverReport(const Installation& where, const Options& options) {
  std::vector<std::string> lines = settleInterruptedRestore(where, options).lines;
  for (const std::string& line : legacyReport(where)) lines.push_back(line);
  return lines;
}

namespace {

}  // namespace

Outcome explainBusy(const Installation& where, Outcome o, const Date& now, std::string_view act) {
  const auto busy = std::find(o.messages.begin(), o.messages.end(), std::string(kBusy));
  if (busy == o.messages.end()) return o;
  if (std::string held = heldRunText(where, now, act); !held.empty()) o.messages.insert(busy + 1, std::move(held));
  return o;
}

namespace {

int serviceMode(const Installation& where, const Options& options, std::ostream& err) {
  const auto now = toolClock();
  // Signals wait for the loop from the first moment: a reload asked while
  // it starts is read then, never the end of it.
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  // An earlier build's service, locked or not, is ended, not run beside;
  // one of this build is not run twice.
  std::string replaced;
  const SchedulerState state = loadState(stateFileOf(where));
  const Serving serving = judgeServing(where, state, now(), thisBuild());
  if (serving.holds()) {
    using K = Serving::Kind;
    if (serving.kind != K::NoAccount && serving.kind != K::OtherBuild) {
      err << "本安装的自动备份服务已在运行（进程 " << serving.pid << "）。";
      const std::string problem = servingProblem(where, serving, state, LoadXmlFile(where.scheduleFile()), now());
      err << (problem.empty() ? "" : asLines(problem)) << "\n";
      return kExitFailed;
    }
    const Ended how = endService(serving.pid, now);
    if (!how.ended) {
      err << "本安装的自动备份服务（进程 " << serving.pid << "）运行的是本程序的早先版本，无法结束它。\n";
      return kExitFailed;
    }
    if (const std::string why = recordEndedService(where, serving, how, now(), "QuellinBackUp --service");
        !why.empty())
      err << why << "\n";
    replaced = replacedServiceLine(serving.pid, serving);
  }
  // One service an installation: two would run each backup twice.
  std::optional<ServiceLock> held;
  noteServiceStarting(where, ::getpid(), toolSteady(), now());
  try {
    held.emplace(where);
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return kExitFailed;
  }
  ServiceLock& lock = *held;
  if (!lock.held()) {
    err << "本安装的自动备份服务已在运行（进程 " << lock.holder() << "）。\n";
    return kExitFailed;
  }
  if (options.hook) options.hook("held");
  // Its words go to the log in the data folder, and to standard error,
  // which systemd keeps in its journal.
  // Nothing of it lands in a folder that is no longer the one it locked.
  const auto here = [&] { return !lock.folderLeft(); };
  const auto log = [&](const std::string& line) {
    err << asLines(line) << std::endl;
    return here() ? appendToLog(where, now(), {line}) : std::string();
  };
  Scheduler* self = nullptr;
  Scheduler scheduler(
      where, now,
      [&] {
        Options o = options;
        o.now = now;
        o.moved = [&] { self->moved(); };
        // The upload and web folders as the store names them now (the
        // hosts record them at each start, and a folder moved to another
        // disk is named anew while the service waits); the data folder is
        // the one it locked.
        Installation now = where;
        try {
          now = locateInstallation(where.registryRoot);
        } catch (const VbError&) {
          // syspath gone from the store: the places it started with
        }
        now.systemFolder = where.systemFolder;
        // In a child the service watches: a folder that does not answer
        // ends the run, not the service.
        Outcome ran = watchedDueRun(now, [&] { return runBackup(now, chosenArchive(now), o); });
        keepUnreadRecord(now, ran);
        return ran;
      },
      log);
  self = &scheduler;
  scheduler.writeOnlyWhile(here);
  // systemd's unit runs it (it gives each of its services an invocation id;
  // "自动备份" and --auto start theirs detached, without one).
  if (const char* unit = std::getenv("INVOCATION_ID"); unit && *unit && !std::getenv("LUMORA_BACKUP_DETACHED"))
    scheduler.ranByTheUnit();
  if (!replaced.empty()) log(replaced);
  // A due run that no service made is told first, then made up; then its
  // account says it serves, which the tool that started it waits for.
  scheduler.tellMissedRun();
  std::error_code ec;
  scheduler.keepAccount(thisBuild(), fs::read_symlink("/proc/self/exe", ec).string(), lock.identity());
  const auto due = scheduler.due();
  log(std::string(kServiceStarted) + "（进程 " + std::to_string(::getpid()) + "），下次备份：" +
      (due ? vb::formatGeneral(*due) : std::string(kNoRunLeft)));
  // Started by "自动备份": what it said so far went to the tool that waits
  // for it, which reads until we let go.
  if (const char* detached = std::getenv("LUMORA_BACKUP_DETACHED"); detached && *detached) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, 2);
    ::unsetenv("LUMORA_BACKUP_DETACHED");
  }
  // It serves the folder it locked while that lies where it started:
  // moved or gone, it says so where the folder went, and ends.
  const auto serves = [&] {
    const auto left = lock.folderLeft();
    if (!left) {
      lock.keepPidFile();
      return true;
    }
    err << asLines(*left) << std::endl;
    if (const fs::path there = lock.folderNow(); !there.empty()) {
      Installation moved = where;
      moved.systemFolder = there;
      appendToLog(moved, now(), {*left});
    }
    return false;
  };
  return runService(
      scheduler, now, std::getenv("LUMORA_BACKUP_CLOCK") ? 50 : 60000,
      [&] {
        if (options.hook) options.hook("waiting");
      },
      serves);
}

int commandLineMode(const std::vector<std::string>& args, const fs::path& registryRoot, std::ostream& out,
                    std::ostream& err, const Options& options, const fs::path& executable) {
  std::string mode;
  std::optional<std::string> path;
  bool yes = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--next-run" || a == "--service") && mode.empty()) {
      mode = a;
    } else if ((a == "--backup" || a == "--restore" || a == "--auto") && mode.empty()) {
      mode = a;
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) path = args[++i];
    } else if (a == "--yes") {
      yes = true;
    } else if (a == "--help" || a == "-h") {
      out << usageText();
      return kExitDone;
    } else {
      err << "QuellinBackUp: unknown flag " << a << "\n" << usageText();
      return kExitUsage;
    }
  }
  if (mode.empty() || (mode == "--restore" && !yes)) {
    err << usageText();
    return kExitUsage;
  }
  // Run by root, what it writes there stays the installation's account's.
  config::writeAsTheInstallation(registryRoot);
  bounded::runOfStore(registryRoot, path ? fs::path(*path) : fs::path());
  if (const auto problem = startProblem(registryRoot)) {
    err << *problem << "\n";
    return kExitFailed;
  }
  Installation where;
  try {
    where = locateInstallation(registryRoot);
  } catch (const VbError& e) {
    err << e.number() << " " << (mode == "--backup" ? kBackupRoutine : kRestoreRoutine) << " " << e.what() << "\n";
    return kExitFailed;
  }
  // A due run that met a folder that did not answer is told at once,
  // before the settling asks the database folder, which may be that one.
  // So are the partial files a cut run left there.
  const auto partialsLeft = [&] {
    if (const auto line = leftPartialsLine(where)) err << asLines(*line) << "\n";
  };
  if (mode == "--next-run" && !loadState(stateFileOf(where)).unanswered.empty()) {
    const Told told = tellSchedule(where, toolClock()());
    for (const std::string& problem : told.problems) err << asLines(problem) << "\n";
    if (told.result == SchedulerState::Result::Failed) {
      partialsLeft();
      return kExitFailed;
    }
  }
  // A backup or a restore that starts settles first itself, and says so
  // with its outcome.
  const fs::path backupTarget = path ? fs::path(*path) : chosenArchive(where);
  const bool settlesItself =
      (mode == "--backup" && !backupTarget.empty() && !targetRefusal(where, backupTarget)) ||
      (mode == "--restore" && path && !path->empty());
  for (const std::string& line : settlesItself ? legacyReport(where) : leftoverReport(where, options))
    err << asLines(line) << "\n";
  if (mode == "--service") return serviceMode(where, options, err);
  if (mode == "--next-run") {
    const Told told = tellSchedule(where, toolClock()());
    if (told.unreadable) {
      err << asLines(*told.unreadable) << "\n";
      return kExitFailed;
    }
    if (told.due) out << vb::formatGeneral(*told.due) << "\n";
    // The run no one watched is told where the administrator looks next.
    for (const std::string& problem : told.problems) err << asLines(problem) << "\n";
    partialsLeft();
    if (!told.due) {
      err << kNoRunLeft << "\n";
      return kExitFailed;
    }
    using R = SchedulerState::Result;
    return told.result == R::Failed ? kExitFailed : told.result == R::Incomplete ? kExitIncomplete : kExitDone;
  }
  if (mode == "--auto") {
    const fs::path archive = path ? fs::path(*path) : chosenArchive(where);
    if (archive.empty()) {
      err << kNoTarget << "\n";
      return kExitFailed;
    }
    if (const auto refused = targetRefusal(where, archive)) {
      err << *refused << "\n";
      return kExitFailed;
    }
    ServiceStart served;
    try {
      std::error_code ec;
      // The saved schedule and its next run stay: an upgrade's --auto costs no due run.
      served = serveAutomaticBackup(where, nullptr, archive, toolClock(),
                                    executable.empty() ? fs::read_symlink("/proc/self/exe", ec) : executable,
                                    options.hook);
    } catch (const std::exception& e) {
      err << e.what() << "\n";
      return kExitFailed;
    }
    if (!served.notice.empty()) err << served.notice << "\n";
    partialsLeft();
    if (!served.problem.empty()) {
      err << asLines(served.problem) << "\n";
      return kExitFailed;
    }
    if (served.due) out << vb::formatGeneral(*served.due) << "\n";
    return kExitDone;
  }
  if (mode == "--backup") {
    const Date at = options.now ? options.now() : toolClock()();
    const HandBackup run = runHandBackup(where, backupTarget, options, at);
    const Outcome& o = run.outcome;
    const std::string unnoted = o.ok ? noteCompletedBackup(where, at) : "";
    const int status = report(o, out, err);
    // Said, but the backup's own status stands.
    if (!run.unlogged.empty()) err << run.unlogged << "\n";
    if (!unnoted.empty()) err << unnoted << "\n";
    if (run.cutBy != 0) {
      out.flush();
      err.flush();
      bounded::saidItsCut();
      endByCut(run.cutBy);
    }
    return status;
  }
  if (!path || path->empty()) {
    err << kNoSource << "\n";
    return kExitFailed;
  }
  const Outcome restored = runRestore(where, *path, [&](std::string_view s) { out << s << std::endl; }, options);
  return report(explainBusy(where, restored, toolClock()(), "还原"), out, err);
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, const fs::path& registryRoot, std::ostream& out,
                   std::ostream& err, const Options& options, const fs::path& executable) {
  // What no step caught ends the run in one line, never an abort.
  try {
    return commandLineMode(args, registryRoot, out, err, options, executable);
  } catch (const std::exception& e) {
    err << "QuellinBackUp: " << asLines(e.what()) << "\n";
  } catch (...) {
    err << "QuellinBackUp: 发生了未知的错误，操作没有完成。\n";
  }
  return kExitFailed;
}

}  // namespace lumora::backup
