// The tool's calls on folders that may lie on another machine's file
// server, as the process that does the work notes them for the process
// that watches it (backup/watcher.h): a slot in memory both share, which
// says which folder a call is on and counts the calls, so that the watcher
// can tell a call that does not return from a run that goes on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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

// A call, or a short run of calls, on a folder: noted before, and the slot
// given back as it was after. Two stores each way; nothing more.
class Call {
 public:
  explicit Call(Folder on);
  explicit Call(const std::filesystem::path& on) : Call(folder(on)) {}
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

 private:
  std::uint32_t before_ = 0;
};

// The run moved on (a file read, a piece packed): the call noted now is a
// new one.
void moved();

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
  std::uint32_t folder = 0;  // 0: no call
  std::uint64_t calls = 0;
  bool held = false;  // the tests' seam holds it
};
Noted noted(const Slot& slot);
std::string folderName(const Slot& slot, std::uint32_t id);
// The folder of those noted that holds `path` (the longest), 0 for none.
std::uint32_t folderHolding(const Slot& slot, const std::filesystem::path& path);
// The run's data folder and store, empty until runOf.
std::filesystem::path systemFolderOf(const Slot& slot);
std::filesystem::path registryRootOf(const Slot& slot);

// The tests' seam: LUMORA_TEST_HOLD_CALL names a folder and
// LUMORA_TEST_HOLD_FIFO a FIFO; the first call on that folder made while
// the FIFO is there opens it and reads it to its end before it goes on,
// noted as held.
inline constexpr std::string_view kHoldFolderSetting = "LUMORA_TEST_HOLD_CALL";

}  // namespace lumora::backup::bounded
