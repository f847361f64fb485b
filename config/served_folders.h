// The folders a host serves (its web folder and static roots) against the
// installation's private places: what the start refuses, what no address
// answers, and the word a start says of a stray "file" folder; judged by
// the places' rule (store_places.h), links resolved.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/registry_served.h"

namespace lumora::config {

struct ServedFolders {
  std::vector<std::filesystem::path> served;  // the web folder first, then the static roots
  std::filesystem::path data;                 // --data
  std::filesystem::path registryRoot;         // the store (LUMORA_REGISTRY_ROOT, else data/registry)
  std::filesystem::path uploads;              // the upload folder
  std::filesystem::path checkoutWeb;          // the source tree's own web folder
};

// The refusal of a start, in one line naming both folders and the setting
// that places the private one, when the data folder, the registry store
// (and the folder holding a store kept as its "registry" apart from the
// data folder) or the embedded-database folder the connection text names
// is, or lies inside, a served folder, or a served folder is or lies
// inside one of them; or when the upload folder is a served folder or holds one, or lies
// inside the checkout's own web folder. Links resolved.
std::optional<std::string> servedFolderRefusal(const ServedFolders& f, const std::string& connectText);
// Its judgement of the upload folder alone, which servedFolderRefusal
// leaves out while that folder is closed until judged (the host's
// judgement of the folder makes it).
std::optional<std::string> uploadFolderServedRefusal(const ServedFolders& f);

// The refusal of a start, in one line naming it, when a served folder lies
// inside a registry store, a data folder (this installation's, one its
// store's hosts record, or one another installation's store beside it
// records) or a folder holding any installation's place record: nothing
// there is public. A folder above a served folder that holds a store or a
// place beside it refuses nothing. Links resolved.
std::optional<std::string> servedRootRefusal(const ServedFolders& f);

// The installation's places no address answers: the data folder, the
// store, the system folder and the embedded-database folder. An archive
// closes no folder: its files are privateFilesOf.
std::vector<std::filesystem::path> privateFoldersOf(const ServedFolders& f, const std::string& connectText);

// The files no address answers wherever they lie, as the store records
// them (the host reads where each really lies, bounded): every archive the
// store's record names with its partial files, and the schedule's saved
// archive with its partial file.
std::vector<std::filesystem::path> privateFilesOf(const ServedFolders& f);

// The folders at the top of the web folder named "file" in any letter case
// that are not the upload folder, in one line saying that no address
// serves them and where uploads are kept; none when there is none. The
// upload folder where it really lies, when its host has read that
// (`uploadsReal`), is asked nothing more.
std::optional<std::string> strayFileFolderNotice(const ServedFolders& f,
                                                 const std::optional<std::filesystem::path>& uploadsReal = {});

// A folder a host of the installation serves, with that host's line of the
// store's list (platform/sys/registry_served.h); no line for the web
// folder of a store no host of this build has recorded in.
struct ServingFolder {
  std::filesystem::path folder;
  std::optional<sys::ServedEntry> host;
  // Who serves it, as a refusal names it.
  std::string whose() const;
};
// Every folder the hosts of the store at `registryRoot` serve, by the
// store's list; for a store without one, the web folder it records
// (`earlierWeb`, WebFolder), if any. Throws std::runtime_error when the
// list is there but cannot be read.
std::vector<ServingFolder> foldersServedBy(const std::filesystem::path& registryRoot,
                                           const std::optional<std::filesystem::path>& earlierWeb);
// The word a start says once when the archive path the backup's schedule
// saved (SysBackUp) lies, links resolved, in a folder the host serves: the
// backup refuses to write it there, and the step that mends it.
std::optional<std::string> savedArchiveNotice(const ServedFolders& f);

// The refusal of a write when that list cannot be read, in one line.
std::string unreadListText(const std::filesystem::path& registryRoot, const std::exception& e);

// For the set-up tool, before it saves a connection text: the refusal of
// the embedded-database folder it names when that folder is, holds or lies
// inside a folder any host of the store serves, as the start would refuse
// it.
std::optional<std::string> embeddedFolderServedRefusal(const std::filesystem::path& registryRoot,
                                                       const std::string& connectText);

}  // namespace lumora::config
