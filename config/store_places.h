// The places an installation writes (its registry store, its system folder
// with the schedule, state, pid and log files, the database copies and the
// restore's journal, its upload folder, its embedded databases' folder, its
// archive), judged where they really lie, links followed, by one judge
// (placeRefusal). A place is its owner's by the record at the place (the
// record at the top of the upload folder and of an embedded folder outside
// the data folder, the archive's manifest, the databases' marks,
// store_mark.h; the data folder's is its store): a record naming another
// store's id is that store's, whatever has become of the path it names. A
// place without a record is refused when it lies inside or holds another
// installation's data folder or record, or another store names it (the
// store this one was copied from, kCopyOfValue, while it is there, and the
// places it named when this one was copied, kCopyOfPlacesValue, wherever
// it is). A file with other hard links is no installation's alone. A copy
// and its original moved away keep one id until one of them starts: the
// place they share tells them apart by the store its record names
// (whoOwns, a Twin). A place is recorded only once its whole tree is
// judged (no depth or entry bound, links not followed); a start judges a
// place recorded so by its record, and its data folder a few folders
// down; what a backup packs or a restore replaces is judged at any depth
// (InnerPlaces). An installation whose store records the folder where it
// lies now, and whose upload folder records it from there, was there
// first: another's place around it came later and refuses nothing of it.
// Only a real store (storeIn) is a store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/store_mark.h"

namespace lumora::config {

// The store this one was copied from (or the twin it found), whose places
// this one never writes while that store is there.
inline constexpr const char* kCopyOfValue = "CopyOf";
// That store's id when this one was copied from it.
inline constexpr const char* kCopyOfIdValue = "CopyOfID";
// The places that store named when this one was copied from it, where
// they really lay: the original's still, wherever it has gone since and
// whether or not a file is there, until this store names places of its
// own (recordOriginalPlaces).
inline constexpr const char* kCopyOfPlacesValue = "CopyOfPlaces";
// The store's own path where it was recorded (runtime/setup/store_place.h).
inline constexpr const char* kStorePlaceValue = "StorePlace";
// The files with other hard links already told (sharedFilesNotice).
inline constexpr const char* kSharedFilesToldValue = "SharedFilesTold";

// The kinds of place an installation writes.
enum class PlaceKind { Store, System, Uploads, Embedded, Archive };

// One place the store names: where, the files in it that must be this
// installation's alone (no other hard link: a database, its journals, the
// registry store, the machine key), and the files whose other hard links
// are told once and refuse nothing (the backup tool's schedule, state, pid
// and log: what is written to one is written to them all).
struct Place {
  PlaceKind kind;
  std::filesystem::path path;
  std::vector<std::filesystem::path> files;
  std::vector<std::filesystem::path> shared = {};
};

// Every place the store at `registryRoot` names, as its hosts and tools
// write them; empty when the store cannot be read. The system folder is
// syspath; before a first start writes it, the data folder a host was
// given (`dataFolder`), else the folder holding the store when the store
// is that folder's "registry", else none: a store kept elsewhere
// (LUMORA_REGISTRY_ROOT) says nothing of where its data lies.
std::vector<Place> placesOf(const std::filesystem::path& registryRoot,
                            const std::filesystem::path& dataFolder = {});
// The system folder placesOf names; nullopt when it names none (or the
// store cannot be read).
std::optional<std::filesystem::path> systemFolderOf(const std::filesystem::path& registryRoot,
                                                    const std::filesystem::path& dataFolder = {});

// A path as it really lies: absolute, normal, links followed as far as it
// exists.
std::filesystem::path realPlace(const std::filesystem::path& p);
// The same, except for a path in a folder closed until judged (the upload
// folder while its host judges it: http::closedUntilJudged), which is
// taken as given, absolute and normal: no call is made there.
std::filesystem::path realPlaceUnlessClosed(const std::filesystem::path& p);
// Whether the path, absolute and normal, lies in a folder closed until judged.
bool closedUntilJudged(const std::filesystem::path& p);
// Whether the absolute path `p` is `folder` or lies below it, by its
// names alone.
bool isInside(const std::filesystem::path& p, const std::filesystem::path& folder);

// The folder of the embedded databases a connection text names, a
// relative one taken from `system`; empty for a server's text.
std::filesystem::path embeddedFolderOf(const std::string& connectString,
                                       const std::optional<std::filesystem::path>& system);

// What a place records of its owner, and where the place lay (links
// followed) when it was recorded: a record found at another place was
// copied or moved there with its place and names no owner of it.
// `whole`: written after the whole tree below the place was judged (an
// earlier build's judge looked a few folders down).
struct PlaceRecord {
  PlaceOwner owner;
  std::filesystem::path place;
  bool whole = false;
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

// The first of the store's own files (registry store, machine key,
// embedded databases and their journals) that has other hard links, in one
// line: no host or tool uses such an installation.
std::optional<std::string> linkedFilesRefusal(const std::filesystem::path& registryRoot);

// The store's shared files (Place::shared) that have other hard links and
// were not told before, one line each; each is told once, by the first
// program that sees it, until its links are gone (kSharedFilesToldValue).
std::vector<std::string> sharedFilesNotice(const std::filesystem::path& registryRoot);

// What a backup packs and a restore replaces below a place is judged at any
// depth: a folder that holds a registry store (storeIn) or, below
// the place's top, a place record (sys::kPlaceOwnerName) of another id is
// another installation's. Only files of those two names are read, so a walk
// of any size costs a name comparison a file, and no upload is judged by
// what it holds.
struct InnerPlace {
  std::filesystem::path folder;  // the folder that is another installation's
  std::filesystem::path file;    // the store or the record that says so
  std::string storeId;           // the id it records, when it can be read
};
class InnerPlaces {
 public:
  // For the installation of the store at `registryRoot`, below `top`.
  InnerPlaces(const std::filesystem::path& registryRoot, std::filesystem::path top);
  // Whether a walk must hand the file to anothers(): its name is one of the two.
  static bool isJudged(std::string_view path);
  // The folder the file at `file` (below the top) makes another's, if it does.
  std::optional<InnerPlace> anothers(const std::filesystem::path& file) const;
  // The refusal of such a folder, in one line naming it, for a backup or a
  // restore of the place `label` (its kind and path as a refusal names them).
  static std::string refusalOf(const InnerPlace& found, const std::string& label);

 private:
  std::filesystem::path ownReal_, top_;
  std::string mine_;
};
// While one lives, the whole tree below a place is walked once for a store
// in this process: a start judges its upload folder as given, again once
// its store is in place, and records it, paying one walk.
class WholeTreesJudgedOnce {
 public:
  WholeTreesJudgedOnce();
  ~WholeTreesJudgedOnce();
  WholeTreesJudgedOnce(const WholeTreesJudgedOnce&) = delete;
  WholeTreesJudgedOnce& operator=(const WholeTreesJudgedOnce&) = delete;
};

// The folders below `place` that the last walk of its whole tree in this
// process (for the store at `registryRoot`) could not read and passed over;
// nullopt when none walked it whole.
std::optional<std::vector<std::filesystem::path>> passedOverIn(const std::filesystem::path& registryRoot,
                                                               const std::filesystem::path& place);

// A place as a refusal names it ("上传文件夹 /srv/files").
std::string placeLabel(PlaceKind kind, const std::filesystem::path& place);

// Records in the store at `registryRoot`, copied from the store at
// `original` (or split from it as its twin), the places that one names now
// (kCopyOfPlacesValue), with whether each folder held its record.
void recordOriginalPlaces(const std::filesystem::path& registryRoot, const std::filesystem::path& original);

// The embedded databases a connection text names that lie in the copy's
// own data folder, with no other hard link and only the mark of the store
// it was copied from (kCopyOfIdValue): copied into the folder after the
// copy, as the way out of a refusal says, they are marked as this
// installation's, as those copied along with the folder were at its first
// start. Returns a line for each. Throws (db::DbError) when one cannot be
// read or marked.
std::vector<std::string> adoptCopiedDatabases(const std::filesystem::path& registryRoot,
                                              const std::string& connectString);

// The upload folder the hosts of the store at `registryRoot` would serve,
// refused while another installation's store names it or a folder of
// its, where each really lies.
// Until its record says its whole tree was judged, the whole tree below
// it is (links not followed, no depth or entry bound); a folder that cannot
// be read is passed over and told in `told`, one line each.
std::optional<PlaceRefusal> uploadFolderRefusal(const std::filesystem::path& registryRoot,
                                                const std::filesystem::path& uploads, PlaceReader reader,
                                                std::vector<std::string>* told = nullptr);
// The folder of the embedded databases a connection text names, judged
// against the store this one was copied from (the databases' marks tell
// the rest); nullopt for a server's text.
std::optional<PlaceRefusal> embeddedFolderRefusal(const std::filesystem::path& registryRoot,
                                                  const std::string& connectString, PlaceReader reader);
// The same folder about to be recorded as the store's (DbLinkSetup
// --folder, a host's first claim): judged with its whole tree, as
// uploadFolderRefusal judges an upload folder.
std::optional<PlaceRefusal> newEmbeddedFolderRefusal(const std::filesystem::path& registryRoot,
                                                     const std::string& connectString, PlaceReader reader,
                                                     std::vector<std::string>* told = nullptr);
// The folder of an archive about to be recorded as the schedule's
// (--auto, the window): another installation anywhere in its whole tree.
std::optional<PlaceRefusal> archiveFolderRefusal(const std::filesystem::path& registryRoot,
                                                 const std::filesystem::path& archive,
                                                 std::vector<std::string>* told = nullptr);
// The folder that holds the store (its data folder), lying in another
// installation's data folder or recorded place: refused to a store that
// does not record that it was there first (moved or copied there, or made
// there new), before anything records it there.
std::optional<PlaceRefusal> movedInRefusal(const std::filesystem::path& registryRoot, PlaceReader reader);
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
// only when it says something else, and only once the folder's whole tree
// is judged (uploadFolderRefusal). Throws std::runtime_error, with the
// refusal's line when the judge refuses.
void recordUploadFolder(const std::filesystem::path& registryRoot, const std::filesystem::path& uploads,
                        std::vector<std::string>* told = nullptr);
// A host's renewal of the record at a folder it serves (its upload
// folder, an outside embedded folder), as it renews its database's mark:
// its own record's time set to now; one removed by hand written again; one
// of another installation (taken over) left as it is. Throws
// std::runtime_error when the record cannot be written.
enum class PlaceRenewal { Renewed, Rewritten, Another };
PlaceRenewal renewPlaceRecord(const std::filesystem::path& registryRoot, const std::filesystem::path& folder);

// After the store at `registryRoot` took a new id in place of `oldId` (a
// twin split from the installation it shares its places with): the
// records it wrote under the old id at its own upload and embedded
// folders, naming its own path, name the new one. Throws
// std::runtime_error when one cannot be written.
void renewOwnRecords(const std::filesystem::path& registryRoot, const std::string& oldId);

// Records the store as the owner of the folder of the embedded databases
// a connection text names, where no record of another is (links resolved),
// then judges it: of two installations that start at once on one new
// folder, one has it. For a folder outside the data folder, which the
// store alone does not record. Throws std::runtime_error when the record
// cannot be written.
// claimed only once its whole tree is judged (newEmbeddedFolderRefusal).
std::optional<PlaceRefusal> claimEmbeddedFolder(const std::filesystem::path& registryRoot,
                                                const std::string& connectString, PlaceReader reader,
                                                std::vector<std::string>* told = nullptr);
// The same before a database is first opened in that folder, when it lies
// outside the data folder: made when missing, so that it holds the record
// and no host of another installation serving a folder that holds it
// answers its files. Nothing for a store without its id yet (its hosts'
// first start makes the id, then claims the folder). Throws
// std::runtime_error when the folder cannot be made or the record written.
std::optional<PlaceRefusal> claimOutsideEmbeddedFolder(const std::filesystem::path& registryRoot,
                                                       const std::filesystem::path& dataFolder,
                                                       const std::string& connectString, PlaceReader reader,
                                                       std::vector<std::string>* told = nullptr);

}  // namespace lumora::config
