// The letter-case-blind listing of the folders the host serves from (the
// upload folder, the web folders): one listing a folder for the whole
// process, of the folder's names and little more, read from the folder
// once. The kernel tells of every change made on this machine (the host's
// own new and removed files, another program's), and the listing follows
// those; it reads the folder again only when the folder changed in a way
// nothing told of (lost word), and on a file system other machines write
// (network, FUSE: judged once by its type) whenever its time moved. Page threads
// that ask while it is being read wait for that one reading.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::http {

// The entry of `folder` whose name equals `name` without regard to letter
// case, as the folder spells it (of two spellings, the smaller); none when
// the folder holds none or is no folder.
std::optional<std::string> caselessEntry(const std::filesystem::path& folder, std::string_view name);

// What the process keeps of one folder's listing: whether it holds one,
// how many names, how many bytes they take, and how often it has read the
// folder since it holds it (the benches and the tests).
struct FolderListing {
  bool held = false;
  std::size_t names = 0, bytes = 0;
  std::uint64_t reads = 0;
};
FolderListing folderListing(const std::filesystem::path& folder);

// Lets the process's listing of the folder go, and its memory with it;
// the next name asked reads the folder again.
void forgetListing(const std::filesystem::path& folder);

// For a task that asks about many names of a folder once (the upgrade's
// picture repair): while it lives, the process's listing of the folder
// serves the task; one made for it is let go at its end, with its memory,
// so that the task leaves the process no larger. One held before stays.
class ListingForATask {
 public:
  explicit ListingForATask(std::filesystem::path folder);
  ~ListingForATask();
  ListingForATask(const ListingForATask&) = delete;
  ListingForATask& operator=(const ListingForATask&) = delete;

 private:
  std::filesystem::path folder_;
  bool heldBefore_ = false;
};

namespace detail {
// The tests' folder on a file system whose changes the kernel does not
// tell (one that another machine shares): listings made while off follow
// the folder by its modification time alone.
void watchFolders(bool on);
// The tests' folder on a file system other machines write: listings made
// while on take every moved folder time as a change nothing told.
void judgeFoldersShared(bool on);
// The tests' changes another machine makes: names starting with the
// prefix are never told (empty: every change is).
void untoldNames(std::string prefix);
// The tests' change between a lookup's status of its folder, read by the
// path, and the folder's open to read it: run once, by the next lookup
// that reads a folder.
void betweenStatusAndOpen(std::function<void()> hook);
// The tests' change just before the open of a reading through a
// descriptor: run once, by the next such reading.
void beforeAReadingsOpen(std::function<void()> hook);
// Whether the kernel tells of every change of the folder, as the listings
// judge it (watches to be had, a file system only this machine writes):
// what is kept of a folder beside its listing follows it only then.
bool changesAreTold(const std::filesystem::path& folder);
// For a judgement through descriptors: which of `names` (bit i for the
// i-th) the folder open at `dirFd` holds, spelled exactly, by the process's
// listing of that folder (read through the descriptor when it is not held
// or is stale; `st` is the folder's status, just read through it, and
// `path` where it was reached). None when the folder cannot be read, and
// none with `unsettled` set when no reading of it was of the status `st`
// (a folder swapped at its path on a file server whose descriptors follow
// the path): its names are then unknown.
std::optional<std::uint32_t> heldEntries(int dirFd, const struct stat& st, std::string_view path,
                                         std::initializer_list<std::string_view> names, bool* unsettled = nullptr);
}  // namespace detail

}  // namespace lumora::http
