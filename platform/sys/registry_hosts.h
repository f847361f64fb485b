// The hosts of one installation: the file "hosts" in its registry store,
// one line for each server that runs, "<pid> <start> <boot> <machine>
// <store> <upload> <upload folder>": its process id, its start in clock
// ticks after the boot (as /proc/<pid>/stat gives it), the id of that boot,
// the machine's name, the store's folder and the upload folder it serves
// (each "<device>:<inode>"), and that folder's path. A server adds itself
// as it starts and takes itself out as it stops; whoever restarts the
// installation (config/Resetweb.sh through lumora-hosts, QuellinBackUp)
// signals only the entries that are still the servers they name on this
// machine and were written for this store, so neither another
// installation's server nor a process that took a listed id since. The
// list is read only as a regular file of the store, and only its first
// kMaxListBytes: what the file holds is trusted no further than a server
// of this store would have written it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::sys {

struct ListedHost {
  pid_t pid = 0;
  std::string start, boot, machine;
  // Empty in the entries of earlier versions, which count no more.
  std::string store, upload;
  std::filesystem::path uploadFolder;

  bool isWhole() const { return !start.empty() && !boot.empty() && !machine.empty() && !store.empty(); }
  bool operator==(const ListedHost&) const = default;
};

// A process as the store's lists name it: its id, its start in clock
// ticks after the boot, and the id of that boot.
struct HostProcess {
  pid_t pid = 0;
  std::string start, boot;
  bool operator==(const HostProcess&) const = default;
};
// This process.
HostProcess thisProcess();
// Whether the process (not one thread of it) runs on this machine in this
// boot with the start it gives.
bool runsNow(const HostProcess& p);

// A folder as "<device>:<inode>" (links followed), so that two names of
// one folder compare equal; empty when it cannot be read.
std::string folderIdentity(const std::filesystem::path& folder);
// The same of a status already read.
std::string identityOf(const struct stat& st);

// The identity of an upload folder not yet judged (a start names it by its
// path until its judgement has asked it).
inline constexpr std::string_view kUnjudgedFolder = "0:0";

// This process as the list of the store `registryRoot` names it, serving
// `uploadFolder`; both folders must exist. Without `askUploadFolder` the
// upload folder is named by its path alone (kUnjudgedFolder).
ListedHost thisHost(const std::filesystem::path& registryRoot, const std::filesystem::path& uploadFolder,
                    bool askUploadFolder = true);

// Whether the entry is whole, names a process (not one thread of it) that
// runs on this machine in this boot with the start it gives, and was
// written for the store whose identity is `store`.
bool isRunningHere(const ListedHost& host, const std::string& store);

// A host of the store serves another upload folder than the one that
// would be added: another path, and no other name of the same folder. One
// path counts as one folder whatever is at it, since the hosts open their
// files by path. An entry whose folder is not yet judged is one folder
// with its path alone; one added so is judged when it is refreshed, or by
// its path alone when asked (HostRecord::confirmByPath).
class UploadFolderConflict : public std::runtime_error {
 public:
  explicit UploadFolderConflict(std::filesystem::path served)
      : std::runtime_error("the store's running hosts serve the upload folder " + served.string()),
        served_(std::move(served)) {}
  const std::filesystem::path& served() const { return served_; }

 private:
  std::filesystem::path served_;
};

// The list of one registry store. A writer holds the list's lock, keeps
// the entries of this store that still run here (each once) and another
// machine's entries, and replaces the file by rename, so readers see the
// old list or the new one; a list that is damaged (no regular file, past
// the bound, lines no server writes) is rewritten so.
class HostsList {
 public:
  // The most of the list that is read; a few hundred hosts fit.
  static constexpr std::size_t kMaxListBytes = 256 * 1024;

  explicit HostsList(std::filesystem::path registryRoot);

  // Both throw std::runtime_error when the list cannot be written; add
  // throws UploadFolderConflict, adding nothing, when a running host of
  // the store serves another upload folder.
  void add(const ListedHost& host, bool byPathAlone = false);
  void remove(const ListedHost& host);

  // The listed hosts of this store that run on this machine now, each
  // once; none when there is no list or it cannot be read.
  std::vector<ListedHost> runningHere() const;

  std::filesystem::path file() const { return root_ / "hosts"; }

 private:
  void rewrite(const ListedHost& host, bool keep, bool byPathAlone = false);
  std::filesystem::path root_;
};

// Sends `signal` once to every listed host that runs on this machine;
// returns how many it reached.
int signalRunningHosts(const std::filesystem::path& registryRoot, int signal);

// This process in its installation's list from construction (which throws
// std::runtime_error or UploadFolderConflict when it cannot be listed) to
// destruction. Without `askUploadFolder` it is listed with its upload
// folder's path alone, no call made there, until refresh().
class HostRecord {
 public:
  HostRecord(std::filesystem::path registryRoot, const std::filesystem::path& uploadFolder,
             bool askUploadFolder = true);
  ~HostRecord();
  HostRecord(const HostRecord&) = delete;
  HostRecord& operator=(const HostRecord&) = delete;

  // Takes the entry out now (once); a failure leaves a dead entry, which the
  // next writer drops.
  void remove() noexcept;
  // Lists the entry again with the upload folder as it is now (one put in
  // place of the folder at its path since the start); throws as add.
  void refresh();
  // An entry listed without asking its upload folder, judged against the
  // running hosts by its path alone: another path is another folder.
  void confirmByPath();

 private:
  HostsList list_;
  std::filesystem::path uploadFolder_;
  ListedHost self_;
  std::atomic<bool> listed_{false};
  std::mutex m_;
};

}  // namespace lumora::sys
