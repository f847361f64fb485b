#include "platform/http/later_removals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/http/folder_calls.h"
#include "platform/http/http_util.h"
#include "platform/sys/registry.h"

namespace lumora::http {
namespace fs = std::filesystem;
namespace {

std::mutex& laterMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::string>& later() {
  static std::vector<std::string> paths;
  return paths;
}

std::map<int, std::function<void()>>& wakes() {
  static std::map<int, std::function<void()>> w;
  return w;
}

// Memory only under the lock: no file call is made here.
void handOn(std::string path) {
  std::lock_guard<std::mutex> lock(laterMutex());
  later().push_back(std::move(path));
  for (const auto& [id, wake] : wakes()) wake();
}

// The record and what changed since it was last written. Its thread is the
// only one that reads or writes the record, so that neither a page nor the
// places' thread waits on the store.
struct Keeper {
  std::mutex m;
  std::condition_variable cv;
  fs::path record, uploads;             // empty: nothing is kept
  std::map<std::string, bool> changes;  // a name below uploads: still to be removed, or gone
  bool load = false;                    // the record's names are to be handed on again
  std::uint64_t asked = 0, done = 0;
  bool running = false;
  bool failing = false;  // said once, until a write succeeds again
};

Keeper& keeper() {
  // Never destroyed: its thread may outlive the process's statics.
  static auto* k = new Keeper;
  return *k;
}

// The name of `path` below the upload folder, as the record keeps it.
std::optional<std::string> nameBelow(const fs::path& uploads, std::string_view path) {
  if (uploads.empty()) return std::nullopt;
  const fs::path rel = fs::path(path).lexically_normal().lexically_relative(uploads);
  if (rel.empty() || rel.is_absolute()) return std::nullopt;
  for (const fs::path& part : rel)
    if (part.empty() || part == "." || part == "..") return std::nullopt;
  return rel.generic_string();
}

void note(std::string_view path, bool pending) {
  Keeper& k = keeper();
  std::lock_guard lock(k.m);
  const std::optional<std::string> name = nameBelow(k.uploads, path);
  if (k.record.empty() || !name) return;
  k.changes[*name] = pending;
  ++k.asked;
  k.cv.notify_all();
}

std::set<std::string> readRecord(const fs::path& record) {
  std::set<std::string> names;
  std::ifstream in(record, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.insert(sys::unescapeStoreText(line));
  return names;
}

// Applies the changes to the record under its lock; the names it held
// before them, when asked to load.
std::vector<std::string> writeRecord(const fs::path& record, const std::map<std::string, bool>& changes, bool load) {
  const sys::FileLock lock(record.parent_path() / (record.filename().string() + ".lock"));
  const std::set<std::string> before = readRecord(record);
  std::set<std::string> names = before;
  for (const auto& [name, pending] : changes) {
    if (pending) {
      names.insert(name);
    } else {
      names.erase(name);
    }
  }
  if (names != before) {
    std::ostringstream text;
    for (const std::string& name : names) text << sys::escapeStoreText(name) << '\n';
    if (names.empty()) {
      ::unlink(record.c_str());
    } else {
      sys::replaceStoreFile(record, text.str());
    }
  }
  return load ? std::vector<std::string>(before.begin(), before.end()) : std::vector<std::string>{};
}

void keep() {
  Keeper& k = keeper();
  std::unique_lock lock(k.m);
  for (;;) {
    k.cv.wait(lock, [&] { return k.done != k.asked; });
    const std::uint64_t upTo = k.asked;
    const fs::path record = k.record, uploads = k.uploads;
    const bool load = std::exchange(k.load, false);
    std::map<std::string, bool> changes = std::exchange(k.changes, {});
    lock.unlock();
    std::vector<std::string> found;
    std::optional<std::string> failed;
    if (!record.empty()) {
      try {
        found = writeRecord(record, changes, load);
      } catch (const std::exception& e) {
        failed = e.what();
      }
    }
    // Each as it was recorded, checked again: a line that would leave the
    // upload folder is no removal of ours.
    for (const std::string& name : found)
      if (nameBelow(uploads, (uploads / name).string()) == name) handOn((uploads / name).string());
    lock.lock();
    if (failed) {
      // Written with the next change; what changed since stands.
      for (auto& [name, pending] : changes) k.changes.try_emplace(name, pending);
      if (!k.failing) detail::logError("the removals handed on could not be kept in " + record.string() + ": " + *failed);
    }
    k.failing = failed.has_value();
    k.done = upTo;
    k.cv.notify_all();
  }
}

}  // namespace

void removeLater(std::string path) {
  note(path, true);
  handOn(std::move(path));
}

std::vector<std::string> takeLaterRemovals() {
  std::lock_guard<std::mutex> lock(laterMutex());
  std::vector<std::string> taken, waiting;
  for (std::string& path : later()) (closedUntilJudged(path) ? waiting : taken).push_back(std::move(path));
  later() = std::move(waiting);
  return taken;
}

int removeWhole(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  struct stat st {};
  if ((errno != EISDIR && errno != EPERM) || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return errno;
  std::error_code ec;
  fs::remove_all(path, ec);
  return ec && ec != std::errc::no_such_file_or_directory ? ec.value() : 0;
}

void removedLater(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) note(p, false);
}

void keepLaterRemovals(fs::path record, fs::path uploads) {
  uploads = uploads.lexically_normal();
  if (!uploads.has_filename()) uploads = uploads.parent_path();
  Keeper& k = keeper();
  std::lock_guard lock(k.m);
  k.record = std::move(record);
  k.uploads = std::move(uploads);
  k.load = true;
  ++k.asked;
  if (!k.running) {
    std::thread(keep).detach();
    k.running = true;
  }
  k.cv.notify_all();
}

namespace detail {

int wakeOnRemovals(std::function<void()> wake) {
  static int next = 0;
  std::lock_guard<std::mutex> lock(laterMutex());
  wakes().emplace(++next, std::move(wake));
  return next;
}

void stopWakingOnRemovals(int id) {
  std::lock_guard<std::mutex> lock(laterMutex());
  wakes().erase(id);
}

void awaitLaterRemovalsKept() {
  Keeper& k = keeper();
  std::unique_lock lock(k.m);
  const std::uint64_t asked = k.asked;
  k.cv.wait(lock, [&] { return !k.running || k.done >= asked; });
}

void forgetLaterRemovals() {
  awaitLaterRemovalsKept();
  {
    Keeper& k = keeper();
    std::lock_guard lock(k.m);
    k.record.clear();
    k.uploads.clear();
    k.changes.clear();
  }
  std::lock_guard<std::mutex> lock(laterMutex());
  later().clear();
}

void wakeLaterRemovals() {
  std::lock_guard<std::mutex> lock(laterMutex());
  if (later().empty()) return;
  for (const auto& [id, wake] : wakes()) wake();
}

void dropLaterRemovalsIn(std::string_view folder) {
  std::vector<std::string> dropped;
  {
    std::lock_guard<std::mutex> lock(laterMutex());
    std::erase_if(later(), [&](std::string& path) {
      if (!detail::isInside(path, folder)) return false;
      dropped.push_back(std::move(path));
      return true;
    });
  }
  // Nor kept for a later start, which might find another folder there.
  removedLater(dropped);
}

}  // namespace detail

}  // namespace lumora::http
