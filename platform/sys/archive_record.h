// The archives of an installation as its hosts know them: the file
// "archives" of its registry store names every archive its backup tool
// writes or its schedule names, with the partial files each is written as,
// where they really lie. The tool records them before it makes the first
// of them; the hosts answer none of them, wherever it lies, and read the
// record again whenever it is replaced. One line an archive:
// "<seconds since 1970>\t<archive>\t<partial file>...", each path escaped
// as the store's files are. What the file holds is trusted no further than
// the tool would write it: it only ever closes files.
#pragma once

#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

namespace lumora::sys {

// The first member of every archive the backup tool writes, below the
// system folder's name ("Quellin/QuellinBackUp.manifest").
inline constexpr std::string_view kArchiveManifestMember = "QuellinBackUp.manifest";

// The file an archive is written as, beside it, before it is renamed in.
std::filesystem::path archivePartialOf(const std::filesystem::path& archive);

class ArchiveRecord {
 public:
  static constexpr std::string_view kFileName = "archives";
  // An entry whose files are all gone stays this long after it was
  // recorded: it is recorded before its files are made, and another run
  // may write the record meanwhile.
  static constexpr std::time_t kKeptWhileUnmade = 24 * 60 * 60;
  // The most of the record that is read.
  static constexpr std::size_t kMaxBytes = 1 << 20;

  explicit ArchiveRecord(std::filesystem::path registryRoot);

  // Records the archive and its partial files (where they really lie), in
  // place of an entry of the same archive; drops the entries none of whose
  // files is there any more, unless recorded less than kKeptWhileUnmade
  // from `now`. Throws std::runtime_error when the record cannot be written.
  void add(const std::filesystem::path& archive, const std::vector<std::filesystem::path>& partials,
           std::time_t now = std::time(nullptr));
  // Every file the record names; none when there is no record or it is
  // not a regular file of the store.
  std::vector<std::filesystem::path> files() const;

  std::filesystem::path file() const { return root_ / std::string(kFileName); }

 private:
  std::filesystem::path root_;
};

}  // namespace lumora::sys
