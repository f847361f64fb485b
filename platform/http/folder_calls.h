// The file-system calls under way in the process, each counted in the
// folder where it waits: the static answers', the upload folder's, the
// letter-case listings', a body's reads and the pages' uploads all count
// here, so that a folder whose file server does not answer holds up only
// what lies in it. A call blocked in the kernel cannot be cut short; past
// kNotAnsweringAfter, what lies below its folder (or behind the link its
// road passed) is "not answering" at once, while every other answer goes on.
//
// Each thread keeps its calls in a slot of its own, written with atomics:
// an answer's steps take no lock that other answers take. Only once some
// call has waited past the bound (the host's watcher tells so through one
// atomic) does notAnswering() look the slots through under a lock.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora::http {

class SlowWork;

// How long a call may wait before its folder counts as not answering.
inline constexpr auto kNotAnsweringAfter = std::chrono::seconds(5);

// The calls one answer (or one page's file work) makes on this thread.
// While it lives the thread's slot names the folder of the call under way;
// one made inside another gives the outer's back when it ends.
class FolderCalls {
 public:
  FolderCalls();
  ~FolderCalls();
  FolderCalls(const FolderCalls&) = delete;
  FolderCalls& operator=(const FolderCalls&) = delete;
  // The next calls are made in `folder`; `mayBeSlow` when its changes are
  // not known to be told (a file system other machines write): then the
  // thread's word is said (MayWait), or on a page thread the call is made
  // inside an http::SlowWork.
  void in(std::string_view folder, bool mayBeSlow);
  // The next calls follow the link at `road` (the address's way up to and
  // including it): until this ends, an ask whose road passes it counts as
  // waiting with these calls, wherever the target's folders lie.
  void through(std::string_view road);

 private:
  struct Saved;
  std::unique_ptr<Saved> outer_;
  std::unique_ptr<SlowWork> slow_;
  bool counted_ = false;
};

// Whether a call made in a folder that holds `path`, or through a link on
// its road, has waited past the bound, or `path` lies in a folder closed
// until judged. Said in the log once a folder and minute. A call is judged
// anew by what came since it began: it counts only while the file system it
// waits on is still mounted where it was (a mount taken away, `umount -l`,
// leaves a plain folder at its path), and once another call there that had
// waited past the bound returned (its file server answers again), only when
// it has waited past the bound since.
bool notAnswering(std::string_view path);

// A folder closed until judged: the upload folder while a start (or a
// restart) judges it on a helper of its own. Until it is opened, what lies
// in it is not answering, as below a folder past the bound, and the later
// removals in it wait; one refused stays closed, its waiting removals
// dropped. Memory only: no call is made in the folder.
void closeUntilJudged(std::string folder);
void openJudged(std::string_view folder);
void refuseJudged(std::string_view folder);
// Whether `path` lies in a folder closed until judged.
bool closedUntilJudged(std::string_view path);
// The calls of a folder's own judgement, made on its helper while this
// lives there: for them no folder is closed.
class Judging {
 public:
  Judging();
  ~Judging();
  Judging(const Judging&) = delete;
  Judging& operator=(const Judging&) = delete;
};
// notAnswering() without the folders closed until judged: whether a call
// there has itself waited past the bound.
bool callWaitsPastTheBound(std::string_view path);

// The thread's word, told once before its first call that may wait long,
// while this lives (the host's busy mark of a socket thread).
class MayWait {
 public:
  explicit MayWait(const std::function<void()>& word);
  ~MayWait();
  MayWait(const MayWait&) = delete;
  MayWait& operator=(const MayWait&) = delete;

 private:
  const std::function<void()>* before_;
  bool marked_;
};

// Whether the kernel tells of the folder's changes (judged once a folder,
// the call counted in it): a file system only this machine writes. Judged
// again once the mount points change.
bool foldersChangesTold(const std::string& folder);

// The clock a call's wait is judged by (the tests move it on).
std::chrono::steady_clock::time_point callClockNow();

// The folder a call on `path` itself waits in (its open, status, listing):
// `path` where a file system is mounted there, since its own file server
// answers for it, else the folder that holds it. Known from the kernel's
// list of mounts, never by a call on `path`.
std::string folderOfCallOn(std::string_view path);

// The judgement foldersChangesTold makes, where it was made already (no
// call is made); none when it would have to ask the folder's file system.
std::optional<bool> foldersChangesToldKnown(const std::string& folder);

namespace detail {
// A tests' hook, run once by the next that reaches it.
struct OnceHook {
  std::atomic<bool> armed{false};
  std::mutex m;
  std::function<void()> hook;
  void arm(std::function<void()> h) {
    std::lock_guard lock(m);
    hook = std::move(h);
    armed.store(static_cast<bool>(hook));
  }
  void run() {
    if (!armed.load(std::memory_order_relaxed)) return;
    std::function<void()> h;
    {
      std::lock_guard lock(m);
      h = std::exchange(hook, {});
      armed.store(false);
    }
    if (h) h();
  }
};
// Whether a file system is mounted at `path`, by the list last read.
bool isMountPoint(std::string_view path);
// The mount points as last read.
std::vector<std::string> mountPoints();
// The device of the files of the mount that holds `path` (0: none known).
dev_t deviceHolding(std::string_view path);
// Reads the kernel's list of mounts (/proc/self/mountinfo) again, as the
// places' thread does whenever the kernel says it changed; true when it
// changed: every folder's told or untold judgement is made again.
bool readMounts();
// The watcher's look: counts the calls past the bound, for notAnswering().
void lookForLateCalls();
// A watcher looks (the host's socket threads' watcher): notAnswering() then
// trusts its word; without one it looks itself.
void watcherRuns(bool on);
// The tests' clock that tells how long a call has waited, moved on.
void moveClock(std::chrono::milliseconds by);
// The tests' file server that stops: the first call counted in `folder`
// runs `hold` first (the thread's word said before).
void holdFirstCallIn(std::string folder, std::function<void()> hold);

// A file system as mounted: the same mount keeps its key while it stays
// mounted where it is; 0 is none known.
using MountKey = std::uint64_t;
// The mount that holds `path` by the list last read, and its mount point.
MountKey mountHolding(std::string_view path, std::string* point = nullptr);
// Whether that mount's files are served from elsewhere (a network file
// system, a FUSE daemon), by its type: a file server that may stop answering.
bool servedFromAfar(MountKey key);
// A call that has waited past the bound (judged as notAnswering judges
// it), as one walk of the slots found it.
struct LateCall {
  std::string folder;    // where it waits
  MountKey mount = 0;    // the file system it waits on
  std::uintptr_t tag = 0;  // its thread's tag (tagCalls), 0: none
};
// Every late call, by one walk of the slots.
std::vector<LateCall> lateCalls();
// The calls of this thread carry `tag` from now on (a helper's own mark).
void tagCalls(std::uintptr_t tag);

// The host's test settings (README's "for the tests only"): said in the
// host's first lines, one line each that is set, before any call that may
// wait on it; nothing when none is.
std::vector<std::string> testSettingsSet();
// The seconds the file LUMORA_TEST_CLOCK_SHIFT_FILE names moves the host's
// clocks by: read only where the path names a regular file (judged on the
// descriptor opened, never waiting), and read again only when its
// modification time changes; anything else there is no setting, said in
// one line once.
class ShiftFile {
 public:
  explicit ShiftFile(std::string path);
  // The shift now (0 without one).
  double seconds();
  // How often the file was opened to be read (the tests' count).
  std::uint64_t reads() const;
  // The process's own, from the setting; null without it.
  static ShiftFile* process();

 private:
  std::string path_;
  std::mutex m_;
  bool known_ = false, said_ = false;
  ino_t ino_ = 0;
  off_t size_ = 0;
  timespec mtime_{};
  bool recent_ = false;  // changed so lately that a change within its time may not show
  double seconds_ = 0;
  std::atomic<std::uint64_t> reads_{0};
};
// How long a hold of LUMORA_TEST_HOLD_FOLDER waits for its pipe at most
// before it goes on, saying so in one line: longer than any test holds one
// (LUMORA_TEST_HOLD_WAIT_MS shortens it).
inline constexpr auto kHoldWaitsAtMost = std::chrono::minutes(5);
}  // namespace detail

}  // namespace lumora::http
