// The places an installation writes (its upload folder, its embedded
// databases' folder, its archive, its system folder with the schedule,
// state and pid files), judged where they really lie, links followed: a
// place that another installation's store names is refused to it. The
// stores judged are the one this store was copied from (kCopyOfValue,
// runtime/setup/store_place.h) while it is there, and the owner the place
// records (the upload folder's record, the archive's manifest), which the
// database marks record alike (store_mark.h). A copy and its original
// moved away keep one id until one of them starts: the place they share
// tells them apart by the store its record names (whoOwns, a Twin).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "config/store_mark.h"

namespace lumora::config {

// The store this one was copied from (or the twin it found), whose places
// this one never writes while that store is there.
inline constexpr const char* kCopyOfValue = "CopyOf";

// A path as it really lies: absolute, normal, links followed as far as it
// exists.
std::filesystem::path realPlace(const std::filesystem::path& p);

// The folder of the embedded databases a connection text names, a
// relative one taken from `system`; empty for a server's text.
std::filesystem::path embeddedFolderOf(const std::string& connectString,
                                       const std::optional<std::filesystem::path>& system);

// What a place records of its owner, and where the place lay (links
// followed) when it was recorded: a record found at another place was
// copied or moved there with its place and names no owner of it.
struct PlaceRecord {
  PlaceOwner owner;
  std::filesystem::path place;
};

// Who reads a refusal, so that its advice fits what the reader can do.
enum class PlaceReader { Host, CommandLine, Window };

// A place refused: one line naming the place, whose it is and how to give
// this installation its own; `twin` when the store that uses it holds this
// store's own id.
struct PlaceRefusal {
  std::string line;
  bool twin = false;
  std::filesystem::path owner;  // that store's path
};

// The upload folder the hosts of the store at `registryRoot` would serve,
// refused while another installation's store names it or a folder of
// its, where each really lies.
std::optional<PlaceRefusal> uploadFolderRefusal(const std::filesystem::path& registryRoot,
                                                const std::filesystem::path& uploads, PlaceReader reader);
// The folder of the embedded databases a connection text names, judged
// against the store this one was copied from (the databases' marks tell
// the rest); nullopt for a server's text.
std::optional<PlaceRefusal> embeddedFolderRefusal(const std::filesystem::path& registryRoot,
                                                  const std::string& connectString, PlaceReader reader);
// An archive a backup of the store would write, with the owner the archive
// at that path records, if any.
std::optional<PlaceRefusal> archiveRefusal(const std::filesystem::path& registryRoot,
                                           const std::filesystem::path& archive,
                                           const std::optional<PlaceRecord>& recorded, PlaceReader reader);
// The system folder (syspath) where the backup tool writes its schedule,
// state and pid files and its database copies.
std::optional<PlaceRefusal> systemFolderRefusal(const std::filesystem::path& registryRoot,
                                                const std::filesystem::path& system);

// Whether `archive`, where it really lies, is the archive the store at
// `root` names or lies in one of its folders.
bool namesArchive(const std::filesystem::path& root, const std::filesystem::path& archive);

// Records the store as the owner of the upload folder its hosts serve: a
// file at the folder's top (sys::kPlaceOwnerName, never an upload), written
// only when it says something else. Throws std::runtime_error.
void recordUploadFolder(const std::filesystem::path& registryRoot, const std::filesystem::path& uploads);

}  // namespace lumora::config
