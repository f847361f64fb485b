// Where an installation is: its registry store, and the folder that holds
// the store. The store records its own path (StorePlace); found at another
// path, it was moved or copied there. What it names inside the folder it
// recorded (syspath, the embedded databases' folder, the upload folder, the
// archive path SysBackUp) then follows it to the new folder; what it names
// outside stays as it was. A copy (the recorded store still there, with the
// same StoreID) becomes an installation of its own: a new StoreID, which
// marks every embedded database that really lies in its folder, no pid
// file of the original's backup service, and the original's store recorded
// (CopyOf, with its id CopyOfID, and the places it named, CopyOfPlaces),
// whose places it is judged against from then on, wherever that one goes.
// A move keeps its id. A clone at the same path on another machine looks
// like the store itself and is taken for it.
//
// Every place an installation writes is judged where it really lies
// (config/store_places.h). A copy and its original moved away keep one id;
// the place they share tells them apart by the store its record names, and
// the second to start there takes an id of its own (takeOwnStoreId).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/store_places.h"
#include "runtime/setup/namespace.h"

namespace lumora::runtime::setup {

// The store's value of its own path, under the component's key.
using config::kStorePlaceValue;

struct StorePlace {
  enum class Kind { Same, Moved, Copied };
  Kind kind = Kind::Same;
  std::filesystem::path from;      // the store's recorded path, when moved or copied
  std::vector<std::string> lines;  // what a start says of it, one line each
};

// The store's path as it is recorded: absolute, normal, no final "/".
std::filesystem::path storePath(const std::filesystem::path& registryRoot);

// Brings the store at `registryRoot` to where it is now, under the store's
// own lock, so that hosts starting at once take it once. A store that no
// start has written yet is left alone; one without a recorded path (an
// earlier version's) records where it is. A copy whose archive another
// installation's store names starts with an empty schedule; a link among
// its schedule, state and pid files that leads out of its folder goes.
// Databases copied into a copy's data folder from its original since are
// taken as its own (config::adoptCopiedDatabases), and a shared file with
// other hard links is said once (config::sharedFilesNotice), each in a
// line. Throws std::runtime_error, whose text says in one line what failed
// and what to do, when a value or a database of a copy cannot be written
// (the place is not recorded then, so the next start takes it again), or
// when a file of the installation has other hard links (nothing done), or
// when the store lies in another installation's place without recording
// that it was there first (config::movedInRefusal, worded for `reader`;
// nothing done).
StorePlace takeStorePlace(const std::filesystem::path& registryRoot,
                          config::PlaceReader reader = config::PlaceReader::CommandLine);

// The store at `registryRoot`, found using a place that the store `twin`
// of its own id `judgedId` uses, becomes an installation of its own: a new
// StoreID, which marks the embedded databases that really lie in its
// folder and the server's databases its connection text names that carry
// only its old id and not the twin's; `twin` recorded as CopyOf. Under the
// store's lock; a store whose id is no longer `judgedId` (another host of
// it took one meanwhile) keeps its id. Returns the id. Throws
// std::runtime_error as takeStorePlace does.
std::string takeOwnStoreId(const std::filesystem::path& registryRoot, const std::filesystem::path& twin,
                           const std::string& judgedId);

}  // namespace lumora::runtime::setup
