// The automatic backup's scheduler: its state, its due times, what is told
// of it, and the waiting service's loop.
#include "backup/scheduler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "backup/bounded_calls.h"
#include "backup/cli.h"
#include "backup/judged_file.h"
#include "backup/run_log.h"
#include "backup/upload_walk.h"
#include "config/passed_over.h"
#include "config/quellin.h"
#include "config/tool_command.h"
#include "platform/sys/account_files.h"
#include "platform/sys/registry.h"
#include "platform/value/vb.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

std::optional<Date> parsed(const std::string& text) { return text.empty() ? std::nullopt : Date::parse(text); }

constexpr std::pair<SchedulerState::Result, std::string_view> kResultWords[] = {
    {SchedulerState::Result::Done, "done"},
    {SchedulerState::Result::Incomplete, "incomplete"},
    {SchedulerState::Result::Failed, "failed"}};

// The reasons a state keeps of one run; the log has them all.
constexpr std::size_t kStateReasons = 50;

// The state's lines: "key value", one a line; earlier builds ignore the
// keys they do not know. False for a line that no build writes.
bool readLine(SchedulerState& s, const std::string& key, const std::string& value) {
  if (key.empty() || !std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
  if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return false;
  ServiceAccount& a = s.account;
  bool ok = true;
  const auto date = [&](std::optional<Date>& d) {
    d = parsed(value);
    ok = d.has_value();
  };
  const auto number = [&](std::optional<long long>& n) {
    char* end = nullptr;
    n = std::strtoll(value.c_str(), &end, 10);
    ok = !value.empty() && end && *end == '\0';
  };
  if (key == "saved") date(s.savedAt);
  if (key == "last") date(s.lastRun);
  if (key == "result") {
    ok = false;
    for (const auto& [result, word] : kResultWords)
      if (value == word) {
        s.result = result;
        ok = true;
      }
  }
  if (key == "reason") s.reasons.push_back(value);
  if (key == "running") date(s.running);
  if (key == "unlogged") s.unlogged = value;
  if (key == "asked") s.asked = value;
  if (key == "makeup") date(s.makeUp);
  if (key == "clockback") date(s.clockBack);
  if (key == "unit") s.unitFor = value;
  if (key == "unanswered") s.unanswered = value;
  if (key == "partial") s.partials.push_back(value);
  if (key == "starting") {
    // "<pid> <steady seconds> <time>"
    std::istringstream words(value);
    long long pid = 0, steady = 0;
    std::string at;
    ok = static_cast<bool>(words >> pid >> steady) && pid > 0 && pid < (1LL << 31);
    std::getline(words >> std::ws, at);
    s.starting = {ok ? static_cast<pid_t>(pid) : 0, steady, Date::parse(at)};
    ok = ok && s.starting.at.has_value();
  }
  if (key == "service") {
    std::optional<long long> pid;
    number(pid);
    a.pid = ok && *pid > 0 && *pid < (1LL << 31) ? static_cast<pid_t>(*pid) : 0;
    ok = ok && a.pid > 0;
  }
  if (key == "build") a.build = value;
  if (key == "program") a.program = value;
  if (key == "up") date(a.up);
  if (key == "seen") date(a.seen);
  if (key == "begun") date(a.begun);
  if (key == "moved") date(a.moved);
  if (key == "heard") a.heard = value;
  if (key == "boot") a.boot = value;
  if (key == "folder") a.folder = value;
  if (key == "folderid") a.folderId = value;
  if (key == "ended") date(a.ended);
  if (key == "seensteady") number(a.seenSteady);
  if (key == "movedsteady") number(a.movedSteady);
  return ok;
}

// A reason kept in the state, cut to a length the bound allows (at a
// character's start); the log has it whole.
constexpr std::size_t kReasonBytes = 2000;
std::string capped(const std::string& line) {
  if (line.size() <= kReasonBytes) return line;
  std::size_t end = kReasonBytes;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return line.substr(0, end) + "……";
}

std::string stateText(const SchedulerState& s) {
  std::string out;
  const auto line = [&](std::string_view key, const std::string& value) {
    for (const std::string& l : logLines(value)) out += std::string(key) + " " + l + "\n";
  };
  const auto date = [&](std::string_view key, const std::optional<Date>& d) {
    if (d) line(key, vb::formatGeneral(*d));
  };
  date("saved", s.savedAt);
  date("last", s.lastRun);
  for (const auto& [result, word] : kResultWords)
    if (s.result == result) line("result", std::string(word));
  for (const std::string& r : s.reasons) line("reason", capped(r));
  date("running", s.running);
  line("unlogged", s.unlogged);
  line("asked", s.asked);
  date("makeup", s.makeUp);
  date("clockback", s.clockBack);
  line("unit", s.unitFor);
  line("unanswered", s.unanswered);
  for (const std::string& p : s.partials) line("partial", p);
  if (s.starting.pid > 0 && s.starting.at)
    line("starting", std::to_string(s.starting.pid) + " " + std::to_string(s.starting.steady) + " " +
                         vb::formatGeneral(*s.starting.at));
  const ServiceAccount& a = s.account;
  if (a.pid > 0) {
    line("service", std::to_string(a.pid));
    line("build", a.build);
    line("program", a.program);
    date("up", a.up);
    date("seen", a.seen);
    line("doing", s.running ? "running" : "waiting");
    date("begun", a.begun);
    date("moved", a.moved);
    line("heard", a.heard);
    line("boot", a.boot);
    line("folder", a.folder);
    line("folderid", a.folderId);
    date("ended", a.ended);
    if (a.seenSteady) line("seensteady", std::to_string(*a.seenSteady));
    if (a.movedSteady) line("movedsteady", std::to_string(*a.movedSteady));
  }
  return out;
}

}  // namespace

fs::path stateFileOf(const Installation& where) { return where.systemFolder / "QuellinBackUp.state"; }

LoadedState readState(const fs::path& file, const std::string& autoCommand) {
  constexpr std::string_view what = "自动备份的状态文件";
  // What its service's next save puts in its place, the schedule and its
  // next run kept; a folder it cannot replace.
  std::error_code ec;
  const std::string step =
      fs::is_directory(fs::symlink_status(file, ec))
          ? config::commandStep("请移走这个文件夹；然后要让本版本的自动备份服务按保存的调度备份，请运行", autoCommand)
          : config::commandStep("本安装的自动备份服务会写出新的状态文件，保存的调度和下次备份不变；要启动它，请运行",
                                autoCommand);
  const JudgedFile judged = readJudged(file, kStateBytes, what, step);
  LoadedState out;
  if (judged.kind == JudgedFile::Kind::Refused) {
    out.problem = judged.problem;
    return out;
  }
  std::istringstream in(judged.text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const auto sp = line.find(' ');
    if (sp == std::string::npos || !readLine(out.state, line.substr(0, sp), line.substr(sp + 1))) {
      out.state = SchedulerState{};
      out.problem = std::string(what) + " " + file.string() + " 的第 " + std::to_string(number) +
                    " 行不是本程序写出的内容：本程序不读它。" + std::string(step);
      return out;
    }
  }
  return out;
}

SchedulerState loadState(const fs::path& file) { return readState(file, {}).state; }

void saveState(const fs::path& file, const SchedulerState& s) {
  const fs::path temp = file.string() + ".tmp";
  const std::string text = stateText(s);
  const auto unwritten = [&](int error) {
    return std::runtime_error("无法写入状态文件 " + file.string() + "：" + std::strerror(error));
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw unwritten(errno);
  sys::giveNewFileToAccount(temp, 0644, fd);
  const ssize_t n = ::write(fd, text.data(), text.size());
  int error = n < 0 ? errno : n != static_cast<ssize_t>(text.size()) ? ENOSPC : 0;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
  if (error == 0) return;
  ::unlink(temp.c_str());
  throw unwritten(error);
}

SchedulerState updateState(const Installation& where, const std::function<void(SchedulerState&)>& change) {
  const fs::path file = stateFileOf(where);
  // Held only while the state is read, changed and written.
  const fs::path lockFile = file.string() + ".lock";
  const bool made = ::access(lockFile.c_str(), F_OK) != 0;
  const int lock = openRegular(lockFile, O_RDWR | O_CREAT, 0644);
  if (lock >= 0 && made) sys::giveNewFileToAccount(lockFile, 0644, lock);
  if (lock < 0 && (errno == EINVAL || errno == ELOOP))
    throw std::runtime_error("状态锁文件 " + lockFile.string() + " 不是普通文件：本程序不用它。" +
                             autoStep(where, "请删除它；然后"));
  if (lock >= 0)
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
  SchedulerState s = loadState(file);
  change(s);
  try {
    saveState(file, s);
  } catch (...) {
    if (lock >= 0) ::close(lock);
    throw;
  }
  if (lock >= 0) ::close(lock);
  return s;
}

std::optional<std::string> lastRunProblem(const Installation& where, const SchedulerState& state,
                                          std::size_t reasons, NextTry next) {
  using R = SchedulerState::Result;
  if (!state.lastRun) return std::nullopt;
  const bool failed = state.result == R::Failed || state.result == R::Incomplete;
  if (!failed && state.unlogged.empty()) return std::nullopt;
  const std::string when = vb::formatGeneral(*state.lastRun);
  if (!failed) return "上次自动备份（" + when + "）已完成，但它的经过没有写入日志：\n" + state.unlogged;
  std::string text = state.result == R::Failed
                         ? "上次自动备份（" + when + "）没有完成，没有写出新的备份文件："
                         : "上次自动备份（" + when + "）写出的备份文件不完整：";
  for (std::size_t i = 0; i < state.reasons.size() && i < reasons; ++i) text += "\n" + state.reasons[i];
  if (state.reasons.size() > reasons) text += "\n……";
  if (!state.unlogged.empty()) text += "\n" + state.unlogged;
  const std::string log = "每次备份的经过记在日志 " + logFileOf(where).string() + " 中。";
  switch (next) {
    case NextTry::Serves:
      return text + "\n下次到期时自动备份将再运行；" + log;
    case NextTry::NoService:
      return text + "\n" + config::commandStep(std::string(kNotServing) + "要启动它，请运行", autoCommand(where)) +
             "\n" + log;
    case NextTry::Told:
      break;
  }
  return text + "\n" + log;
}

std::optional<Date> dueTime(const XmlElement& schedule, const SchedulerState& state) {
  const auto savedNext = parsed(GetXmlAttribute(&schedule, "NextActionDateTime", ""));
  if (!savedNext) return std::nullopt;
  if (!state.lastRun) {
    // A saved next run before the save is the mark of a schedule without runs.
    if (state.savedAt && *savedNext < *state.savedAt) return std::nullopt;
    return savedNext;
  }
  ScheduleRecord r = ReadScheduleXml(&schedule, *state.lastRun);
  r.LastActionDateTime = *state.lastRun;
  r.NextActionDateTime = std::max(*savedNext, *state.lastRun);
  if (*savedNext > *state.lastRun) return savedNext;  // the saved run is still to come
  const auto next = nextRun(r);
  if (!next || *next <= *state.lastRun) return std::nullopt;
  return next;
}

std::optional<Date> clockMovedBackFrom(const SchedulerState& state, const Date& now) {
  std::optional<Date> from;
  for (const auto& d : {state.lastRun, state.savedAt, state.account.seen})
    if (d && *d > now && (!from || *d > *from)) from = d;
  // Only a record the next run is counted from says so.
  if (!(state.lastRun && *state.lastRun > now) && !(!state.lastRun && state.savedAt && *state.savedAt > now))
    return std::nullopt;
  return from;
}

std::optional<Date> dueTime(const XmlElement& schedule, const SchedulerState& state, const Date& now) {
  // Once the service found the step, the runs recorded at the clock's
  // wrong times count no more for the next, until one is made.
  const bool found = state.clockBack && *state.clockBack <= now;
  if (!found && !clockMovedBackFrom(state, now)) return dueTime(schedule, state);
  if (!parsed(GetXmlAttribute(&schedule, "NextActionDateTime", ""))) return std::nullopt;
  // The schedule's first run at or after the moment the service found the
  // step (or now, before it has), so that one due since is not passed by.
  const Date from = found ? *state.clockBack : now;
  ScheduleRecord r = ReadScheduleXml(&schedule, now);
  r.NextActionDateTime = dateOfSeconds(secondsOf(from) - 1);
  const auto next = nextRun(r);
  if (!next || *next < from) return std::nullopt;
  return next;
}

Date lastRunAfter(const XmlElement& schedule, const Date& due, const Date& now) {
  Date last = due;
  ScheduleRecord r = ReadScheduleXml(&schedule, now);
  for (int i = 0; i < 100000; ++i) {
    r.NextActionDateTime = last;
    const auto next = nextRun(r);
    if (!next || *next > now || *next <= last) break;
    last = *next;
  }
  return last;
}

std::string noServiceReason(const SchedulerState& state, const Date& due) {
  const ServiceAccount& a = state.account;
  if (a.pid > 0 && a.up && *a.up <= due && a.ended && *a.ended >= due) return std::string(kServiceStoppedThen);
  return std::string(kNoServiceThen);
}

std::optional<MissedRun> missedRun(const XmlElement& schedule, const SchedulerState& state, const Date& now,
                                   bool serviceRuns, const std::optional<Date>& cutInLog) {
  if (serviceRuns) return std::nullopt;
  if (state.running) return MissedRun{*state.running, std::string(kRunCut)};
  // A service that wrote no mark (an earlier build's) leaves the log's
  // line of the run it began.
  if (cutInLog && (!state.lastRun || *cutInLog > *state.lastRun)) return MissedRun{*cutInLog, std::string(kRunCut)};
  // No automatic backup was started: nothing was due.
  if (schedule.name != "schedule" || !state.savedAt) return std::nullopt;
  const auto due = dueTime(schedule, state);
  if (!due || now < *due || *due < *state.savedAt) return std::nullopt;
  return MissedRun{*due, noServiceReason(state, *due)};
}

void recordMissedRun(const XmlElement& schedule, SchedulerState& state, const MissedRun& missed, const Date& now) {
  state.lastRun = schedule.name == "schedule" ? lastRunAfter(schedule, missed.due, now) : missed.due;
  state.result = SchedulerState::Result::Failed;
  state.reasons = {missed.reason};
  // Each run told as what happened to it: the one missed, then those due after it.
  if (*state.lastRun > missed.due)
    state.reasons = {"自动备份（" + vb::formatGeneral(missed.due) + "）：" + missed.reason,
                     "其后到期的自动备份（至 " + vb::formatGeneral(*state.lastRun) + "）也没有运行"};
  state.running.reset();
  state.unlogged.clear();
}

std::string missedRunLine(const MissedRun& missed) {
  return "自动备份（" + vb::formatGeneral(missed.due) + "）没有完成，没有写出新的备份文件：" + missed.reason;
}

namespace {

// What the backup judges first, before it writes anything, for the archive
// the service writes: a refusal of its places, or an archive folder it
// cannot write. The checks are the backup's own.
std::optional<std::string> runRefusal(const Installation& where) {
  const fs::path archive = chosenArchive(where);
  if (auto refused = targetRefusal(where, archive)) return refused;
  if (auto problem = archivePathProblem(where, archive)) return problem;
  if (auto problem = uploadFolderProblem(where)) return problem;
  // The named database, looked at as the run looks at it first.
  try {
    if (auto refused = lookAtDatabases(where, tellersPair()).refusal) return refused;
  } catch (const VbError&) {
    // no text to look by: the run fails on the store, in its own words
  }
  if (auto problem = backupPlacesProblem(where, archive, UploadsWalked::ByTheCaller)) return problem;
  if (auto problem = unreadUploadsProblem(where)) return problem;
  // Judged for the account the service runs as (root's tools start it as
  // the installation's).
  return archiveFolderProblem(archive);
}

// The first of the schedule's files that is not what the tool writes.
// `remove`: the step after such a file, which names the archive's folder.
std::optional<std::string> unreadableFile(const Installation& where, const LoadedState& read,
                                          const XmlElement& schedule, const std::string& remove) {
  if (read.problem) return read.problem;
  if (auto p = notRegular(stateFileOf(where).string() + ".lock", "自动备份的状态锁文件", remove)) return p;
  if (auto p = notRegular(pidFileOf(where), "自动备份服务的进程文件", remove)) return p;
  std::error_code ec;
  if (schedule.name != "schedule" && fs::symlink_status(where.scheduleFile(), ec).type() != fs::file_type::not_found) {
    const std::string msg = GetXmlAttribute(&schedule, "msg", "");
    if (GetXmlAttribute(&schedule, "id", "") == kRefusedScheduleId) return msg;
    return "调度文件 " + where.scheduleFile().string() + " 无法读取（" + msg +
           "）：请在窗口中重新设定调度，再按“自动备份”。";
  }
  return std::nullopt;
}

}  // namespace

namespace {

// The state as told: read from the data folder, with what serves and a
// missed run counted in. Its steps (for a file that is not what the tool
// writes) look at the archive's folder; without them, nothing but the
// data folder is looked at.
enum class Steps { Said, Unsaid };
Told stateTold(const Installation& where, const Date& now, const XmlElement& schedule, Steps steps) {
  using R = SchedulerState::Result;
  Told told;
  const bool said = steps == Steps::Said;
  const LoadedState read = readState(stateFileOf(where), said ? autoCommand(where) : std::string());
  // Nothing read of a file that is not ours is told as the schedule's.
  if (const auto unreadable = unreadableFile(where, read, schedule, said ? autoStep(where, "请删除它；然后") : "")) {
    told.unreadable = unreadable;
    told.problems = {*unreadable};
    told.result = R::Failed;
    return told;
  }
  told.state = read.state;
  SchedulerState& state = told.state;
  told.serving = judgeServing(where, state, now, thisBuild());
  if (!told.serving.holds()) {
    told.missed = missedRun(schedule, state, now, false, unendedRunInLog(where));
    if (told.missed) recordMissedRun(schedule, state, *told.missed, now);
  }
  return told;
}

}  // namespace

Told tellSchedule(const Installation& where, const Date& now, std::size_t reasons) {
  using R = SchedulerState::Result;
  const XmlElement schedule = LoadXmlFile(where.scheduleFile());
  // One ended at a folder that did not answer names no step that looks there.
  const bool unanswered = !loadState(stateFileOf(where)).unanswered.empty();
  Told told = stateTold(where, now, schedule, unanswered ? Steps::Unsaid : Steps::Said);
  if (told.unreadable) return told;
  SchedulerState& state = told.state;
  const Serving& serving = told.serving;
  // A due run ended at a folder that did not answer is told at once, its
  // step with it: the tellers do not wait on that folder again.
  if (!state.unanswered.empty() && state.result == R::Failed && state.lastRun) {
    told.due = schedule.name == "schedule" ? dueTime(schedule, state, now) : std::nullopt;
    if (const auto last = lastRunProblem(where, state, reasons, NextTry::Told)) told.problems.push_back(*last);
    told.result = R::Failed;
    return told;
  }
  const std::string problem = servingProblem(where, serving, state, schedule, now);
  const auto due = schedule.name == "schedule" ? dueTime(schedule, state, now) : std::nullopt;
  told.due = due;
  // A run under way or held up, or a due time that passed under a service
  // that does not serve, is not the next run: the next is the one after it.
  const bool serves = serving.kind == Serving::Kind::Serves && problem.empty();
  const std::optional<Date> passed = state.running ? state.running : !serves && due && *due <= now ? due : std::nullopt;
  if (passed && schedule.name == "schedule") {
    SchedulerState after = state;
    after.lastRun = lastRunAfter(schedule, *passed, now);
    told.due = dueTime(schedule, after, now);
  }
  if (!problem.empty()) {
    told.problems.push_back(problem);
    told.result = R::Failed;
  }
  const bool lastFailed = state.lastRun && (state.result == R::Failed || state.result == R::Incomplete);
  // No service: no run will be made, told at once, with the step that starts one.
  if (!serving.holds() && told.due && !lastFailed) {
    // Started with an archive it would take: one whose folder is gone it refuses.
    const auto instead = archiveInstead(where);
    told.problems.push_back(config::commandStep(
        std::string(kNotServing) + "要启动它" + (instead ? "（定时备份的备份文件改为 " + instead->string() + "）" : "") +
            "，请运行",
        autoCommand(where)));
    told.result = R::Failed;
  }
  const NextTry next = !problem.empty() ? NextTry::Told : serving.serves() ? NextTry::Serves : NextTry::NoService;
  if (const auto last = lastRunProblem(where, state, reasons, next)) {
    told.problems.push_back(*last);
    if (told.result != R::Failed && lastFailed) told.result = state.result;
  }
  // A reboot would look for the service in a unit given another store.
  if (const auto unit = movedUnitProblem(where, state)) {
    told.problems.push_back(*unit);
    told.result = R::Failed;
  }
  // A run the backup would refuse before it writes anything is no run to wait for.
  if (told.due)
    if (const auto refused = runRefusal(where)) {
      told.problems.push_back("到期时的自动备份（" + vb::formatGeneral(*told.due) + "）不会进行：" + *refused);
      told.result = R::Failed;
    }
  return told;
}

void keepUnreadRecord(const Installation& where, const Outcome& outcome) {
  if (!outcome.unread) return;
  try {
    config::recordBackupUnread(where.registryRoot, where.uploadFolder, *outcome.unread);
  } catch (const std::runtime_error&) {
    // the run's own lines name what it could not read
  }
}

std::string noteCompletedBackup(const Installation& where, const Date& at) {
  using R = SchedulerState::Result;
  std::error_code ec;
  if (!fs::exists(stateFileOf(where), ec)) return "";  // no automatic backup to tell of
  // Only the state is judged: a finished backup waits on no other folder.
  const Told telling = stateTold(where, at, LoadXmlFile(where.scheduleFile()), Steps::Unsaid);
  // A state that is no state is told as such, never taken for one ended.
  if (telling.unreadable) return "";
  const SchedulerState& told = telling.state;
  if (told.result != R::Failed && told.result != R::Incomplete && told.unlogged.empty()) return "";
  // A run only the telling counted in reaches the log before its end does.
  if (telling.missed) appendToLog(where, at, {missedRunLine(*telling.missed)});
  std::optional<Date> ended;
  try {
    updateState(where, [&](SchedulerState& s) {
      // What the telling counted in (a missed run) is made by this backup.
      s.lastRun = told.lastRun;
      s.running = told.running;
      ended = s.lastRun;
      s.result = R::Done;
      s.reasons.clear();
      s.unlogged.clear();
      s.unanswered.clear();
    });
  } catch (const std::exception& e) {
    // The backup stands whatever the state says; the next run tells anew.
    return e.what();
  }
  if (ended)
    appendToLog(where, at,
                {"备份已完成：上次自动备份（" + vb::formatGeneral(*ended) + "）的问题不再提示，日志中保留它的经过。"});
  return "";
}

std::optional<std::string> archivePathProblem(const Installation& where, const fs::path& archive) {
  const std::string step =
      "请为本安装另选备份文件（命令行：QuellinBackUp 的 --auto 后写备份文件的路径；窗口：在“备份目录”中另选）。";
  std::error_code ec;
  // What lies at the path itself was judged by targetRefusal, asked first:
  // the nearest thing on the path above it that is there must be a folder.
  for (fs::path p = archive.parent_path(); !p.empty(); p = p.parent_path()) {
    const fs::file_status st = fs::status(p, ec);
    if (st.type() == fs::file_type::not_found) {
      if (p == p.parent_path()) break;
      continue;
    }
    if (st.type() == fs::file_type::directory || ec) break;
    return "备份文件 " + archive.string() + " 的路径中 " + p.string() + " 是文件，不是文件夹：本程序无法在那里写备份。" +
           step;
  }
  return std::nullopt;
}

void startAutomaticBackup(const Installation& where, const XmlElement& schedule, const fs::path& archive,
                          const Date& now) {
  // Saved, it would never run, while the administrator believes it does.
  if (!dueTime(schedule, SchedulerState::startedAt(now))) throw std::runtime_error(std::string(kNoRunLeft));
  if (const auto problem = archivePathProblem(where, archive)) throw std::runtime_error(*problem);
  if (const auto problem = backupPlacesProblem(where, archive)) throw std::runtime_error(*problem);
  // What the schedule before it left untold is judged by that schedule.
  const XmlElement before = LoadXmlFile(where.scheduleFile());
  SchedulerState told = loadState(stateFileOf(where));
  const auto missed = missedRun(before, told, now, runningServiceOf(where) > 0, unendedRunInLog(where));
  if (missed) recordMissedRun(before, told, *missed, now);
  const std::string unlogged = missed ? appendToLog(where, now, {missedRunLine(*missed)}) : "";
  // The state first: a schedule is never saved that its state does not start.
  updateState(where, [&](SchedulerState& s) {
    SchedulerState fresh = SchedulerState::startedAt(now);
    // A new schedule mends no run: what failed stays told until one completes.
    if (lastRunProblem(where, told)) {
      fresh.lastRun = told.lastRun;
      fresh.result = told.result;
      fresh.reasons = told.reasons;
      fresh.unlogged = told.unlogged;
      fresh.unanswered = told.unanswered;
    }
    if (missed) fresh.unlogged = unlogged;
    // A run a replaced service cut, or one missed, is made up by the next
    // service, as --auto has it made up.
    fresh.makeUp = s.makeUp ? s.makeUp : missed ? std::optional<Date>(missed->due) : std::nullopt;
    fresh.account = s.account;
    fresh.asked = s.asked;
    fresh.starting = s.starting;
    fresh.unitFor = s.unitFor;
    s = fresh;
  });
  SaveXmlFile(where.scheduleFile(), schedule);
  recordArchive(where, archive);
  sys::RegistryStore(where.registryRoot)
      .write(std::string(config::kQuellinKey) + std::string(kSysBackUpValue), archive.string());
}

Scheduler::Scheduler(Installation where, std::function<Date()> now, std::function<Outcome()> run,
                     std::function<std::string(const std::string&)> log, std::function<Steady()> steady)
    : where_(std::move(where)),
      now_(std::move(now)),
      run_(std::move(run)),
      log_(std::move(log)),
      steady_(std::move(steady)) {
  schedule_ = LoadXmlFile(where_.scheduleFile());
  state_ = loadState(stateFileOf(where_));
}

void Scheduler::account(SchedulerState& s, const Date& now, const Steady& steady) const {
  if (!self_) return;
  ServiceAccount& a = s.account;
  const bool mine = a.pid == bounded::servicePid();
  if (!mine) a = ServiceAccount{};
  a.pid = bounded::servicePid();
  a.build = self_->first;
  a.program = self_->second;
  a.up = up_;
  a.seen = now;
  a.boot = steady.boot;
  a.seenSteady = steady.seconds;
  a.folder = where_.systemFolder.string();
  a.folderId = folderId_;
  if (byUnit_) s.unitFor = folderId_;
  if (s.starting.pid == a.pid) s.starting = {};
}

void Scheduler::save(const std::function<void(SchedulerState&)>& change) {
  const std::lock_guard<std::mutex> held(saving_);
  // A folder no longer the one it serves (moved, or another put in its
  // place) is written nothing.
  if (here_ && !here_()) {
    change(state_);
    return;
  }
  try {
    state_ = updateState(where_, change);
    unwritableSaid_ = false;
    return;
  } catch (const std::exception& e) {
    change(state_);
    if (unwritableSaid_) return;
    unwritableSaid_ = true;
    // The tellers read this line, so that they give this reason, not a hang.
    log_("自动备份服务（进程 " + std::to_string(bounded::servicePid()) + "）" + e.what() +
         "：它照常按调度备份，但 QuellinBackUp --next-run 和窗口看不到它在做什么。");
  }
}

void Scheduler::keepAccount(std::string build, std::string program, std::string folderId) {
  self_.emplace(std::move(build), std::move(program));
  folderId_ = std::move(folderId);
  up_ = now_();
  keepUp(true);
}

void Scheduler::ended() {
  if (!self_) return;
  const Date at = now_();
  const Steady steady = steady_();
  save([&](SchedulerState& s) {
    account(s, at, steady);
    s.account.ended = at;
  });
}

void Scheduler::keepUp(bool now) {
  if (!self_) return;
  const Date at = now_();
  const Steady steady = steady_();
  if (!now && keptAt_ && steady.seconds - *keptAt_ < kKeepUpSeconds && steady.seconds >= *keptAt_) return;
  keptAt_ = steady.seconds;
  activeAt_ = at;
  save([&](SchedulerState& s) {
    account(s, at, steady);
    // A reload a tool asked for, answered once the schedule was read again.
    if (!answer_.empty()) s.account.heard = answer_;
  });
}

void Scheduler::moved() {
  if (!self_) return;
  const Date at = now_();
  const Steady steady = steady_();
  {
    const std::lock_guard<std::mutex> held(saving_);
    activeAt_ = at;
    if (movedAt_ && steady.seconds - *movedAt_ < kRenewSeconds && steady.seconds >= *movedAt_) return;
    movedAt_ = steady.seconds;
  }
  save([&](SchedulerState& s) {
    account(s, at, steady);
    s.account.moved = at;
    s.account.movedSteady = steady.seconds;
  });
}

void Scheduler::reload() {
  schedule_ = LoadXmlFile(where_.scheduleFile());
  state_ = loadState(stateFileOf(where_));
  toldNoRun_ = false;
  if (state_.makeUp) makeUp_ = state_.makeUp;
  answer_ = state_.asked;
  keepUp(true);
}

std::optional<Date> Scheduler::due() const {
  if (schedule_.name != "schedule") return std::nullopt;
  if (makeUp_) return makeUp_;
  return dueTime(schedule_, state_, now_());
}

void Scheduler::tellMissedRun() {
  const Date now = now_();
  // A run that a tool recorded when it ended the service before.
  if (state_.makeUp) {
    makeUp_ = state_.makeUp;
    return;
  }
  // This service alone runs now: a mark that stands is a run cut short.
  const auto missed = missedRun(schedule_, state_, now, false, unendedRunInLog(where_));
  if (!missed) return;
  const std::string unlogged = log_(missedRunLine(*missed));
  save([&](SchedulerState& s) {
    recordMissedRun(schedule_, s, *missed, now);
    s.unlogged = unlogged;
  });
  makeUp_ = missed->due;
}

Scheduler::Tick Scheduler::tick() {
  // A record later than the clock: it moved back. Said once; the next run
  // is the schedule's first from now.
  if (const Date at = now_(); const auto from = clockMovedBackFrom(state_, at))
    if (!state_.clockBack || *state_.clockBack > at) {
      save([&](SchedulerState& s) { s.clockBack = at; });
      const auto next = dueTime(schedule_, state_, at);
      log_("系统时钟被调回了：自动备份的状态记着 " + vb::formatGeneral(*from) + "，晚于现在的时间 " +
           vb::formatGeneral(at) + "；下次自动备份按调度从现在算起：" +
           (next ? vb::formatGeneral(*next) : std::string(kNoRunLeft)) + "。");
    }
  const auto due = this->due();
  if (!due) {
    if (!toldNoRun_) log_("自动备份：" + std::string(kNoRunLeft));
    toldNoRun_ = true;
    return Tick::NoRunLeft;
  }
  const Date now = now_();
  if (!makeUp_ && now < *due) return Tick::Waiting;
  std::string unlogged;
  const auto log = [&](const std::string& line) {
    if (std::string why = log_(line); !why.empty() && unlogged.empty()) unlogged = std::move(why);
  };
  // Due long before this tick came: the service was stopped, hung or asleep
  // at the due time, or a run before held it. Said, then made now.
  if (!makeUp_ && secondsBetween(*due, now) > kStallSeconds) {
    const bool busy = activeAt_ && *activeAt_ >= *due;
    std::string line = "自动备份（" + vb::formatGeneral(*due) + "）没有按时运行：" +
                       (busy ? std::string("那时上一次自动备份还在进行")
                             : "那时本安装的自动备份服务停住、挂起或系统休眠了" +
                                   (activeAt_ ? "（它上次更新状态在 " + vb::formatGeneral(*activeAt_) + "）"
                                              : std::string()));
    const Date skipped = lastRunAfter(schedule_, *due, now);
    if (skipped > *due) line += "；其间到期的自动备份（至 " + vb::formatGeneral(skipped) + "）不再一一补做";
    log(line + "；现在补做一次。");
  }
  makeUp_.reset();
  // Marked as begun: a service that ends mid-run leaves the run to be told.
  const Steady begun = steady_();
  movedAt_ = begun.seconds;
  activeAt_ = now;
  save([&](SchedulerState& s) {
    s.running = *due;
    s.makeUp.reset();
    account(s, now, begun);
    s.account.begun = now;
    s.account.moved = now;
    s.account.movedSteady = begun.seconds;
  });
  log(std::string(kRunBegins) + vb::formatGeneral(*due));
  // A run that fails in a way no step caught is a failed run like any
  // other: said, kept in the state, and tried again at the next due time.
  Outcome o;
  try {
    o = run_();
  } catch (const std::exception& e) {
    o = Outcome{false, {e.what()}, {}};
  }
  for (const std::string& d : o.details) log(d);
  for (const std::string& m : o.messages) log(m);
  using R = SchedulerState::Result;
  const Date lastRun = lastRunAfter(schedule_, *due, now);
  const R result = o.ok ? R::Done : o.incomplete ? R::Incomplete : R::Failed;
  // Why, in the state the tool and the window read, what it says first:
  // the run is not taken for done, and the next due time tries again.
  std::vector<std::string> reasons;
  if (!o.ok)
    for (const auto* lines : {&o.messages, &o.details})
      for (const std::string& l : *lines)
        for (std::string& line : logLines(l))
          if (reasons.size() < kStateReasons) reasons.push_back(std::move(line));
  // The log is whole before the state says the run ended: who reads the
  // state finds the run's every line.
  if (!o.ok) {
    SchedulerState after = state_;
    after.lastRun = lastRun;
    const auto next = dueTime(schedule_, after, now_());
    log(std::string(o.incomplete ? "自动备份写出的备份文件不完整" : "自动备份没有完成，没有写出新的备份文件") +
        "；下次：" + (next ? vb::formatGeneral(*next) : std::string(kNoRunLeft)));
  }
  const Date end = now_();
  const Steady ended = steady_();
  keptAt_ = ended.seconds;
  activeAt_ = end;
  save([&](SchedulerState& s) {
    s.lastRun = lastRun;
    s.result = result;
    s.reasons = reasons;
    s.running.reset();
    s.clockBack.reset();
    s.unanswered = o.unanswered;
    s.unlogged = unlogged;
    account(s, end, ended);
    s.account.begun.reset();
    s.account.moved.reset();
    s.account.movedSteady.reset();
  });
  return Tick::Ran;
}

int runService(Scheduler& scheduler, const std::function<Date()>& now, int pollMillis,
               const std::function<void()>& waiting, const std::function<bool()>& serves) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  const auto endAsked = [&] {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1);
  };
  for (;;) {
    // Asked to end (while it was stopped, say): no run is begun first.
    if (endAsked()) {
      scheduler.ended();
      return 0;
    }
    if (serves && !serves()) return 1;
    scheduler.tick();
    scheduler.keepUp();
    long long waitMs = pollMillis;
    if (const auto due = scheduler.due()) {
      const long long left = (secondsOf(*due) - secondsOf(now())) * 1000;
      if (left > 0 && left < waitMs) waitMs = left;
    }
    if (waitMs < 10) waitMs = 10;
    if (waiting) waiting();
    timespec ts{static_cast<time_t>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000000L};
    const int sig = sigtimedwait(&set, nullptr, &ts);
    if (sig == SIGHUP) scheduler.reload();
    if (sig == SIGTERM || sig == SIGINT) {
      scheduler.ended();
      return 0;
    }
  }
}

}  // namespace lumora::backup
