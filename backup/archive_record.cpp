// What the backup tool tells the hosts of the archives it writes.
#include "backup/core.h"
#include "platform/sys/archive_record.h"

#include <stdexcept>

namespace lumora::backup {
namespace fs = std::filesystem;

// Registers an archive path and the temporary names a run fills, before any of them is written.
// DatabaseCopy takes its temporary name from the same function, so the recorded and written names
// agree.
fs::path databaseCopyPartialOf(const fs::path& copy) {
  // Staying in the copy's folder lets a plain rename put it in place: QuellinOA.backup is filled
  // as .QuellinOA.backup.tmp.
  return copy.parent_path() / ("." + copy.filename().string() + ".tmp");
}

void recordArchive(const Installation& where, const fs::path& archive, const std::vector<DatabaseName>& databases) {
  if (archive.empty()) return;
  std::vector<fs::path> partials{sys::archivePartialOf(archive)};
  for (const DatabaseName& d : databases)
    partials.push_back(databaseCopyPartialOf(where.databaseFolder() / d.member));
  // A failed record must stop the run: runBackup calls this before making copies, and the rethrown
  // error ends it there.
  try {
    sys::ArchiveRecord(where.registryRoot).add(archive, partials);
  } catch (const std::exception& e) {
    throw std::runtime_error("无法在注册表存储中记下备份文件 " + archive.string() + "（" + e.what() +
                             "），没有写出它：本安装的Web服务器要知道它，才不会把它交给任何人。");
  }
}

}  // namespace lumora::backup
