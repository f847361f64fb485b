// The places an installation writes (its registry store, its system folder
// with the schedule, state, pid and log files, the database copies and the
// restore's journal, its upload folder, its embedded databases' folder, its
// archive), judged where they really lie, links followed, by one judge
// (placeRefusal). A place is its owner's by the record at the place (the
// record at the top of the upload folder and of an embedded folder outside
// the data folder, the archive's manifest, the databases' marks,
// store_mark.h; the data folder's is its store): a record naming another store's id is that store's,
// whatever has become of the path it names. A place without a record is
// refused when it lies inside or holds another installation's data folder
// or record, or another store names it (the store this one was copied
// from, kCopyOfValue, while it is there). A file with other hard links is
// no installation's alone. A copy and its original moved away keep one id
// until one of them starts: the place they share tells them apart by the
// store its record names (whoOwns, a Twin).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/store_mark.h"

namespace lumora::config {

// The store this one was copied from (or the twin it found), whose places
// this one never writes while that store is there.
inline constexpr const char* kCopyOfValue = "CopyOf";
// That store's id when this one was copied from it.
inline constexpr const char* kCopyOfIdValue = "CopyOfID";

// The kinds of place an installation writes.
enum class PlaceKind { Store, System, Uploads, Embedded, Archive };

// One place the store names: where, and the files in it that must be this
// installation's alone (no other hard link).
struct Place {
  PlaceKind kind;
  std::filesystem::path path;
  std::vector<std::filesystem::path> files;
};

// Every place the store at `registryRoot` names, as its hosts and tools
// write them; empty when the store cannot be read.
std::vector<Place> placesOf(const std::filesystem::path& registryRoot);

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

// The one judge of whether the installation of the store at `registryRoot`
// may write `place`, with the record the place holds (nullopt: none, or
// read by the judge itself, as the upload folder's is).
std::optional<PlaceRefusal> placeRefusal(const std::filesystem::path& registryRoot, const Place& place,
                                         const std::optional<PlaceRecord>& recorded, PlaceReader reader);

// The first of the store's own files (registry store, machine key, system
// files, embedded databases and their journals) that has other hard links,
// in one line: no host or tool uses such an installation.
std::optional<std::string> linkedFilesRefusal(const std::filesystem::path& registryRoot);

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

// Records the store as the owner of the folder of the embedded databases
// a connection text names, where no record of another is (links resolved),
// then judges it: of two installations that start at once on one new
// folder, one has it. For a folder outside the data folder, which the
// store alone does not record. Throws std::runtime_error when the record
// cannot be written.
std::optional<PlaceRefusal> claimEmbeddedFolder(const std::filesystem::path& registryRoot,
                                                const std::string& connectString, PlaceReader reader);

}  // namespace lumora::config
