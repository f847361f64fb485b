#include "platform/http/later_removals.h"

#include "platform/http/folder_calls.h"
#include "platform/http/http_util.h"

#include <map>
#include <mutex>
#include <utility>

namespace lumora::http {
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

}  // namespace

// Memory only under the lock: no file call is made here.
void removeLater(std::string path) {
  std::lock_guard<std::mutex> lock(laterMutex());
  later().push_back(std::move(path));
  for (const auto& [id, wake] : wakes()) wake();
}

std::vector<std::string> takeLaterRemovals() {
  std::lock_guard<std::mutex> lock(laterMutex());
  std::vector<std::string> taken, waiting;
  for (std::string& path : later()) (closedUntilJudged(path) ? waiting : taken).push_back(std::move(path));
  later() = std::move(waiting);
  return taken;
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

void wakeLaterRemovals() {
  std::lock_guard<std::mutex> lock(laterMutex());
  if (later().empty()) return;
  for (const auto& [id, wake] : wakes()) wake();
}

void dropLaterRemovalsIn(std::string_view folder) {
  std::lock_guard<std::mutex> lock(laterMutex());
  std::erase_if(later(), [folder](const std::string& path) { return detail::isInside(path, folder); });
}

}  // namespace detail

}  // namespace lumora::http
