#include "platform/http/later_removals.h"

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

}  // namespace

// Memory only under the lock: no file call is made here.
void removeLater(std::string path) {
  std::lock_guard<std::mutex> lock(laterMutex());
  later().push_back(std::move(path));
}

std::vector<std::string> takeLaterRemovals() {
  std::lock_guard<std::mutex> lock(laterMutex());
  return std::exchange(later(), {});
}

}  // namespace lumora::http
