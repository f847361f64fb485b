// An earlier site's server-side source copied into a served folder (its
// pages, global.asa, include files, configuration): what the original
// server ran or kept, and never sent, is no static file either.
#pragma once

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

 private:
  std::vector<std::string> roots_;  // where they really lie
  std::mutex m_;
  std::vector<bool> said_;
};

}  // namespace lumora::http
