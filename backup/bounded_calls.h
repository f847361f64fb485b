// The tool's calls on folders that may lie on another machine's file
// server, as the process that does the work notes them for the process
// that watches it (backup/watcher.h): a slot in memory both share, which
// says which folder a call is on and counts the calls, so that the watcher
// can judge the one call under way by its own wait, never a run whose
// calls go on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::backup {
struct Installation;
}

namespace lumora::backup::bounded {

// The folders of a run, each named once; a call names its folder by this.
class Folder {
 public:
  Folder() = default;
  int id() const { return id_; }

 private:
  friend Folder folder(const std::filesystem::path& path);
  explicit Folder(int id) : id_(id) {}
  int id_ = 0;
};

// The folder as the watcher names it; nothing without a watcher.
Folder folder(const std::filesystem::path& path);

// A call, or a short run of calls that each return at once on a healthy
// disk, on a folder: noted before, and the slot given back as it was
// after. `at` (and `below` it) is the file or folder the call is on, for
// the tests' seam only.
class Call {
 public:
  explicit Call(Folder on, const std::filesystem::path& at = {}, std::string_view below = {});
  explicit Call(const std::filesystem::path& on) : Call(folder(on), on) {}
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

 private:
  std::uint32_t before_ = 0;
};

// The same for a caller told before and after each call (the database
// copy's file calls): enter gives what leave puts back.
std::uint32_t enter(Folder on, std::string_view at);
void leave(std::uint32_t before);

// The run moved on (a file read, a piece packed): the call noted now is a
// new one.
void moved();

// A file a run writes under a temporary name, until it is renamed in or
// removed: the watcher of a run cut in a call removes it where its folder
// answers, and names it where it does not.
class Partial {
 public:
  explicit Partial(const std::filesystem::path& file);
  ~Partial() { done(); }
  Partial(const Partial&) = delete;
  Partial& operator=(const Partial&) = delete;
  // Renamed in, or removed: no longer the run's partial file.
  void done();

 private:
  int index_ = -1;
};

// What a window runs, whose calls have a run's bound while it runs (立即备份,
// 还原); the tellers' bound again when it ends.
enum class Work : std::uint32_t { Own = 0, Backup = 1, Restore = 2 };
class RunOfTheWindow {
 public:
  explicit RunOfTheWindow(Work work);
  ~RunOfTheWindow();
  RunOfTheWindow(const RunOfTheWindow&) = delete;
  RunOfTheWindow& operator=(const RunOfTheWindow&) = delete;
};

// The run said its own words of its cut: the watcher says none of its own.
void saidItsCut();
// The archive is renamed in, whole: a signal now cuts nothing of it.
void archiveIsWhole();
bool archiveWasWhole();

// The installation the run is of, once it is known: the watcher records in
// its state and log what overran, and names the step. Its data folder is
// noted as the folder of the run's own files; its places, the saved
// archive's folder and `archive`'s (the one the flags name) are named.
void runOf(const Installation& where, const std::filesystem::path& archive = {});
// The same for the installation the store names, before any call on its
// folders; nothing when it names none.
void runOfStore(const std::filesystem::path& registryRoot, const std::filesystem::path& archive = {});

// The process the service is known by: the service itself, also in the
// child it makes a due run in (dueRunOf).
pid_t servicePid();
void dueRunOf(pid_t service);

// For the watcher: the shared slot, made before the work is forked.
struct Slot;
Slot* makeSlot();
struct Noted {
  std::uint32_t folder = 0;  // the folder of the call under way, or of the run's own files
  std::uint64_t calls = 0;   // counted at each call's start and end
  std::uint32_t depth = 0;   // calls under way, one inside another
  bool held = false;         // the tests' seam holds it
  Work work = Work::Own;
  bool said = false, whole = false;
};
Noted noted(const Slot& slot);
std::string folderName(const Slot& slot, std::uint32_t id);
// The folder of those noted that holds `path` (the longest), 0 for none.
std::uint32_t folderHolding(const Slot& slot, const std::filesystem::path& path);
// The run's data folder and store, empty until runOf.
std::filesystem::path systemFolderOf(const Slot& slot);
std::filesystem::path registryRootOf(const Slot& slot);
// The folder the tests' seam holds the call under way on, empty when it
// holds none.
std::string heldOn(const Slot& slot);
// The partial files the run had when it was cut.
std::vector<std::filesystem::path> partialsOf(const Slot& slot);

// Removes the file in a process of its own, waited for at most `millis`:
// whether it is gone. One that waits longer on its file server is left to
// end by itself, holding nothing of ours.
bool removedWithin(const std::filesystem::path& file, int millis);

// The tests' seam: LUMORA_TEST_HOLD_CALL names a folder or a file and
// LUMORA_TEST_HOLD_FIFO a FIFO. Each call on that path (or below it) made
// while the FIFO is there waits, the FIFO open, until it can read one
// byte of it; once its writer has closed it, or the run is cut, or one
// wait has lasted kHoldWaitSeconds, no call waits any more: the last is
// said in one line naming the settings passed over.
inline constexpr std::string_view kHoldFolderSetting = "LUMORA_TEST_HOLD_CALL";
inline constexpr std::string_view kHoldFifoSetting = "LUMORA_TEST_HOLD_FIFO";
inline constexpr int kHoldWaitSeconds = 60;

}  // namespace lumora::backup::bounded
