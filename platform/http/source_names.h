// An earlier site's server-side source copied into a served folder (its
// pages, global.asa, include files, configuration): what the original
// server ran or kept, and never sent, is no static file either.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::http {

// Whether the path's name ends, in any letter case, in .asp, .asa, .inc,
// .cdx or .config.
bool isServerSideSource(std::string_view path);

// Says the first such file asked in each served folder, once.
class SourceNotices {
 public:
  explicit SourceNotices(const std::vector<std::filesystem::path>& roots);
  // `file`: where the judge found it (below a served folder, links resolved).
  void asked(const std::filesystem::path& file);
  // Every served folder said: nothing more to look up.
  bool allSaid() const { return unsaid_.load(std::memory_order_relaxed) == 0; }

 private:
  std::vector<std::string> roots_;  // where they really lie
  std::mutex m_;
  std::vector<bool> said_;
  std::atomic<std::size_t> unsaid_{0};
};

}  // namespace lumora::http
