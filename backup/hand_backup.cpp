// A backup by hand, cut by a signal.
#include "backup/hand_backup.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>

#include "backup/bounded_calls.h"
#include "backup/cli.h"
#include "backup/run_log.h"
#include "backup/scheduler.h"
#include "config/tool_command.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

volatile sig_atomic_t gCutBy = 0;
constexpr int kCutting[] = {SIGHUP, SIGINT, SIGTERM};

extern "C" void noteCut(int signal) {
  if (gCutBy == 0) gCutBy = signal;
  // A cut run says its words where it still can: its watcher may be gone.
  ::signal(SIGPIPE, SIG_IGN);
}

// While it lives the signals only note the cut: no SA_RESTART, so that a
// wait for a child (pg_dump) hears of it.
class CutBySignals {
 public:
  CutBySignals() {
    gCutBy = 0;
    struct sigaction a {};
    a.sa_handler = noteCut;
    sigemptyset(&a.sa_mask);
    sigset_t set;
    sigemptyset(&set);
    for (std::size_t i = 0; i < std::size(kCutting); ++i) {
      ::sigaction(kCutting[i], &a, &before_[i]);
      sigaddset(&set, kCutting[i]);
    }
    ::sigprocmask(SIG_UNBLOCK, &set, &mask_);
  }
  ~CutBySignals() {
    for (std::size_t i = 0; i < std::size(kCutting); ++i) ::sigaction(kCutting[i], &before_[i], nullptr);
    ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  CutBySignals(const CutBySignals&) = delete;
  CutBySignals& operator=(const CutBySignals&) = delete;

 private:
  struct sigaction before_[std::size(kCutting)] {};
  sigset_t mask_{};
};

}  // namespace

std::string signalName(int signal) {
  switch (signal) {
    case SIGHUP:
      return "SIGHUP（终端已关闭）";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGQUIT:
      return "SIGQUIT";
  }
  return "信号 " + std::to_string(signal);
}

int backupCutBy() { return gCutBy; }

void cutBy(int signal) {
  struct sigaction a {};
  a.sa_handler = noteCut;
  sigemptyset(&a.sa_mask);
  ::sigaction(signal, &a, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

std::string afterWholeText(int signal) {
  return signalName(signal) + " 在备份文件完整写好之后才到，备份文件保留，本程序随后按这个信号结束";
}

namespace {

// What the tool writes under a temporary name, and only that: a path read
// back from the state is removed only in such a form.
bool isPartialName(const fs::path& p) {
  const std::string name = p.filename().string();
  return p.is_absolute() && (name.ends_with(".tmp") || name.ends_with(".tmp-journal"));
}

}  // namespace

std::string leftPartialsText(const std::vector<fs::path>& left) {
  std::string names, words;
  for (const fs::path& p : left) {
    names += (names.empty() ? "" : "、") + p.string();
    words += " " + config::shellWord(p.string());
  }
  return config::commandStep("未完成的文件 " + names +
                                 " 没有删除（它所在的文件夹没有回应），下次备份或还原时本程序会删除它；"
                                 "要在那个文件夹恢复应答后自己删除，请运行",
                             "/bin/rm -f --" + words);
}

void recordLeftPartials(const Installation& where, const std::vector<fs::path>& left) {
  if (left.empty()) return;
  try {
    updateState(where, [&](SchedulerState& s) {
      for (const fs::path& p : left)
        if (std::find(s.partials.begin(), s.partials.end(), p.string()) == s.partials.end())
          s.partials.push_back(p.string());
    });
  } catch (const std::exception&) {
    // the line said names them: the state is the tellers' only
  }
}

std::optional<std::string> leftPartialsLine(const Installation& where) {
  std::vector<fs::path> left;
  for (const std::string& p : loadState(stateFileOf(where)).partials)
    if (isPartialName(p)) left.emplace_back(p);
  if (left.empty()) return std::nullopt;
  return "上次被中断的运行留下了未完成的文件：" + leftPartialsText(left);
}

void removeLeftPartials(const Installation& where) {
  const std::vector<std::string> recorded = loadState(stateFileOf(where)).partials;
  if (recorded.empty()) return;
  std::vector<std::string> gone;
  for (const std::string& p : recorded)
    if (!isPartialName(p) || bounded::removedWithin(p, 2000)) gone.push_back(p);
  if (gone.empty()) return;
  try {
    updateState(where, [&](SchedulerState& s) {
      std::erase_if(s.partials, [&](const std::string& p) { return std::find(gone.begin(), gone.end(), p) != gone.end(); });
    });
  } catch (const std::exception&) {
    // said again by the tellers, and tried again at the next run
  }
}

std::string cutText(int signal, const fs::path& archive) {
  return "手动备份被 " + signalName(signal) + " 中断：没有写出新的备份文件，未完成的 " + archive.string() +
         ".tmp 和数据库副本的临时文件已删除，原有的备份文件不变。";
}

HandBackup runHandBackup(const Installation& where, const fs::path& archive, const Options& options, const Date& at) {
  HandBackup run;
  const std::string unlogged = appendToLog(where, at, {std::string(kHandBackupBegins) + archive.string()});
  {
    const CutBySignals cut;
    Options byHand = options;
    byHand.road = ArchiveRoad::ByHand;  // its refusals' steps are backups by hand
    run.outcome = explainBusy(where, runBackup(where, archive, byHand), at);
    // The signal came once the archive was whole: it is kept and said so.
    if (const int signal = backupCutBy(); signal != 0 && bounded::archiveWasWhole() && !run.outcome.messages.empty())
      run.outcome.messages.back() += "（" + afterWholeText(signal) + "）";
    run.unlogged = logBackup(where, at, archive, run.outcome);
    keepUnreadRecord(where, run.outcome);
  }
  // Read once the default actions stand again: a signal since ends us.
  run.cutBy = backupCutBy();
  gCutBy = 0;
  if (run.unlogged.empty()) run.unlogged = unlogged;
  return run;
}

void endByCut(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace lumora::backup
