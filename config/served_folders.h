// The folders a host serves (its web folder and static roots) against the
// installation's private places: what the start refuses, what no address
// answers, and the word a start says of a stray "file" folder; judged by
// the places' rule (store_places.h), links resolved.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The installation's places no address answers: the data folder, the
// store, the system folder and the embedded-database folder. An archive
// closes no folder: its files are privateFilesOf.
std::vector<std::filesystem::path> privateFoldersOf(const ServedFolders& f, const std::string& connectText);

// The files no address answers wherever they lie, where they really lie:
// every archive the store's record names with its partial files, and the
// schedule's saved archive with its partial file.
std::vector<std::filesystem::path> privateFilesOf(const ServedFolders& f);

// The folders at the top of the web folder named "file" in any letter case
// that are not the upload folder, in one line saying that no address
// serves them and where uploads are kept; none when there is none.
std::optional<std::string> strayFileFolderNotice(const ServedFolders& f);

// For the set-up tool, before it saves a connection text: the refusal of
// the embedded-database folder it names when that folder is, holds or lies
// inside the web folder the store's hosts record, as the start would
// refuse it.
std::optional<std::string> embeddedFolderServedRefusal(const std::filesystem::path& registryRoot,
                                                       const std::string& connectText);

}  // namespace lumora::config
