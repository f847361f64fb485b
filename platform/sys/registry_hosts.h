// The hosts of one installation: the file "hosts" in its registry store,
// one line for each server that runs, "<pid> <start> <boot> <machine>": its
// process id, its start in clock ticks after the boot (as /proc/<pid>/stat
// gives it), the id of that boot and the machine's name. A server adds
// itself as it starts and takes itself out as it stops; whoever restarts
// the installation (config/Resetweb.sh, QuellinBackUp) signals only the
// entries that are still the servers they name on this machine, so neither
// another installation's server nor a process that took a listed id since.
// A line of a bare id, as lists of older versions have, names a Lumora
// server started before the list was written.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace lumora::sys {

struct ListedHost {
  pid_t pid = 0;
  std::string start, boot, machine;  // all empty for a bare id

  bool isBareId() const { return start.empty(); }
  bool operator==(const ListedHost&) const = default;
};

// This process as the list names it.
ListedHost thisHost();

// Whether the entry names a process that runs on this machine now and is the
// server it was written for: the same start in this boot, or, for a bare id,
// a Lumora server started by the second the list was last written
// (`listWritten`, seconds of the wall clock).
bool isRunningHere(const ListedHost& host, long long listWritten);

// The list of one registry store. A writer holds the list's lock, drops the
// entries of this machine that no longer run (a bare id that does run is
// written out as a whole entry) and replaces the file by rename, so readers
// see the old list or the new one.
class HostsList {
 public:
  explicit HostsList(std::filesystem::path registryRoot);

  // Both throw std::runtime_error when the list cannot be written.
  void add(const ListedHost& host);
  void remove(const ListedHost& host);

  // The listed hosts that run on this machine now; none when there is no
  // list or it cannot be read.
  std::vector<ListedHost> runningHere() const;

  std::filesystem::path file() const { return root_ / "hosts"; }

 private:
  void rewrite(const ListedHost& host, bool keep);
  std::filesystem::path root_;
};

// Sends `signal` to every listed host that runs on this machine; returns how
// many it reached.
int signalRunningHosts(const std::filesystem::path& registryRoot, int signal);

// This process in its installation's list from construction (which throws
// std::runtime_error when the list cannot be written) to destruction.
class HostRecord {
 public:
  explicit HostRecord(std::filesystem::path registryRoot);
  ~HostRecord();
  HostRecord(const HostRecord&) = delete;
  HostRecord& operator=(const HostRecord&) = delete;

  // Takes the entry out now (once); a failure leaves a dead entry, which the
  // next writer drops.
  void remove() noexcept;

 private:
  HostsList list_;
  ListedHost self_;
  std::atomic<bool> listed_{false};
};

}  // namespace lumora::sys
