// A backup by hand, cut by a signal.
#include "backup/hand_backup.h"

#include <signal.h>

#include <cstdlib>

#include "backup/cli.h"
#include "backup/run_log.h"
#include "backup/scheduler.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

volatile sig_atomic_t gCutBy = 0;
constexpr int kCutting[] = {SIGHUP, SIGINT, SIGTERM};

extern "C" void noteCut(int signal) {
  if (gCutBy == 0) gCutBy = signal;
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
  }
  return "信号 " + std::to_string(signal);
}

int backupCutBy() { return gCutBy; }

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
