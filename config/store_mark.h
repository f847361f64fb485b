// The marks that tell which installation serves a database: each host
// writes its registry store's id (config::storeId) and folder into config::
// kStoreMarkTable of the database it serves, with the time it last did so
// in the database server's own clock (universal time, so that hosts and
// tools in any zone read one age), at its start and then every
// kMarkRefreshSeconds. The hosts, the set-up tool and the backup tool judge
// a database by these marks before they use it; one server's LumoraOA and
// LumoraOASample are judged together, as one installation's pair.
//
// Other places an installation writes (its upload folder, its archive)
// record their owner as a mark records it (PlaceOwner), and are judged by
// whoOwns alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/sys/registry.h"

namespace lumora::config {

inline constexpr int kMarkRefreshSeconds = 60;
// A mark refreshed this recently: the installation's hosts are running.
inline constexpr long long kMarkLiveSeconds = 300;
// A mark not refreshed for this long: the installation may be gone for
// good, and DbLinkSetup --take-over may take its databases.
inline constexpr long long kMarkGoneSeconds = 86400;
// The columns of the refresh time: universal, and in the writing host's
// zone (all a mark of the build before had). A mark with neither is one a
// host of an earlier build wrote.
inline constexpr const char* kMarkRefreshColumn = "RefreshTime";
inline constexpr const char* kMarkUniversalColumn = "RefreshUtc";
inline constexpr const char* kPlaceColumn = "StorePlace";
inline constexpr const char* kMarkedInColumn = "MarkedIn";
// Local times of two zones lie at most this far apart (UTC-12 to UTC+14):
// a mark timed in its host's zone is at least its age by the reader's
// zone less this.
inline constexpr long long kZoneSpreadSeconds = 26 * 3600;

// A span of seconds as the refusals say it ("5 分钟").
std::string durationText(long long seconds);

// A registry store's path as places record it: absolute, normal, no final
// "/".
std::filesystem::path storePathOf(const std::filesystem::path& registryRoot);

// The registry store a place records as its owner: its id, and the path of
// the store (absolute, normal) where it lived when it wrote the record.
struct PlaceOwner {
  std::string storeId;
  std::filesystem::path store;
};

// What the owner a place records is to the store at `root`, whose id is
// `mine`; the id is compared first. Nobody: no owner. Another: another id,
// whatever has become of the path it names, even where that path holds
// this store now (an installation made anew where a moved one was). This:
// its own id, from the store itself (at its path or under another name of
// its folder) or from a path that no longer holds it (the store moved
// here). Twin: its own id from another folder holding a store of that id,
// which a copy and its original moved away both keep until one of them
// starts: the one that finds the other's record is the second to start. A
// store that cannot be read counts as holding the id.
enum class OwnerIs { Nobody, This, Another, Twin };
OwnerIs whoOwns(const PlaceOwner& owner, const std::filesystem::path& root, std::string_view mine);

// What a folder holds of a registry store (the one rule, in the store's
// own code).
using sys::FoundStore;
using sys::storeIn;

// Whether the store at `store` is the one at `root`, by path alone: the
// same path, or the same folder under another name.
bool isStoreAt(const std::filesystem::path& store, const std::filesystem::path& root);

struct StoreMark {
  std::string database;
  std::string storeId;
  // Seconds since its hosts refreshed it, by the database server's clock,
  // at least; nullopt for a mark of an earlier build, which never
  // refreshes.
  std::optional<long long> age;
  // Timed in its host's zone, as the build before universal time wrote it:
  // `age` is then the least it can be whatever the two zones (its age by
  // the reader's zone less kZoneSpreadSeconds), so that a mark refreshed
  // in any zone counts as fresh until its host, upgraded, writes it anew.
  bool zoned = false;
  // The store that wrote it; empty for a mark of a build before stores
  // recorded it.
  std::filesystem::path place;
};

// The databases a connection text's database is judged with: itself, and
// for LumoraOA or LumoraOASample its partner on the same server.
std::vector<std::string> judgedDatabases(const std::string& connectString);

// Whether a refused connection says the database is not there: the
// server's 3D000, or a pooler's "no such database" (one that lists only
// the databases it serves).
bool noSuchDatabase(const db::DbError& e);

// Whether the server refuses this role the database (28000: pg_hba.conf,
// 42501: no CONNECT): a partner of the pair refused so is one this role's
// hosts never serve, passed over by readMarks and by the backup tool.
bool refusedToThisRole(const db::DbError& e);

// Whether the database a connection text names is there: an embedded file
// asked without opening it (which would make it), a server's database by a
// connection to it (noSuchDatabase: not there). Throws db::DbError when the server
// cannot be asked or refuses the connection otherwise.
bool databaseExists(const std::string& connectString);

// Whether the database a connection text names holds what a host's
// preparation makes (its accounts): one no host has prepared holds none of
// an installation's data. Never makes it; throws db::DbError when it cannot
// be read.
bool databasePrepared(const std::string& connectString);

// The marks of the judged databases that exist; a database that does not
// exist is never made. Throws (db::DbError) when a database cannot be read.
std::vector<StoreMark> readMarks(const std::string& connectString);

// The marks in the database a connection is open on, named `database`; a
// mark written in a database of another name (a copy made on the server
// carries its source's) is none.
std::vector<StoreMark> marksIn(db::Connection& conn, const std::string& database);

// What the marks say to an installation whose store's id is `mine` about
// the database its connection text names.
struct MarkVerdict {
  enum class Kind {
    Free,     // unmarked, or marked by this installation
    Shared,   // the database is this installation's, its partner another's
    Foreign,  // the database or its partner is another installation's
    Twin,     // marked with this installation's id by a store in another folder (whoOwns)
  };
  Kind kind = Kind::Free;
  std::string database;          // the database the text names
  bool embedded = false;         // a file of the embedded engine
  bool own = false;              // it carries this installation's mark
  bool earlier = false;          // it carries only an earlier build's mark of another store
  std::vector<StoreMark> others;  // the marks of other installations (for Twin, the twin's)
  // The store judged for, whose own commands the advice prints (empty: the
  // program alone, run where the reader finds the store).
  std::filesystem::path store;
  // The command that takes the database over, when the one judged is not
  // the stored text's (empty: DbLinkSetup --take-over on the store).
  std::string takeOver;
  // Whether every other mark may be taken over: none refreshed within
  // kMarkGoneSeconds.
  bool gone() const;
};
// With `root` (the store of the id `mine`), a mark of `mine` that another
// folder's store wrote is judged by whoOwns: a Twin's mark is no longer
// this installation's.
MarkVerdict judgeMarks(const std::string& connectString, const std::vector<StoreMark>& marks,
                       std::string_view mine, const std::filesystem::path& root = {});

// Who is told, so that the advice fits what the reader can do.
enum class MarkReader { CommandLine, Window, Host };
// The refusal of a Foreign verdict in one line, with what to do.
std::string foreignMarkText(const MarkVerdict& verdict, MarkReader reader);
// The refusal of a Twin verdict in one line; a host says it took a new id.
std::string twinMarkText(const MarkVerdict& verdict, MarkReader reader);
// The line a host says once at start when its pair is shared.
std::string sharedPairText(const MarkVerdict& verdict);

// Makes `owner` the database's only mark, refreshed now, in `database`
// (the name the connection opened); a table of an earlier build gets the
// columns it has.
void writeMark(db::Connection& conn, const PlaceOwner& owner, const std::string& database);

// A host's periodic refresh of its database's mark: the time of its own
// row set anew; a mark removed by hand is written again; a database
// another installation has marked since is left as it is.
enum class MarkRefresh { Refreshed, Rewritten, Another };
MarkRefresh refreshMark(db::Connection& conn, const PlaceOwner& owner, const std::string& database);

// Writes `owner` as the mark of every judged database that exists, in
// place of the marks of an installation gone for good. Throws a
// std::runtime_error with the refusal when a mark is another's that is
// not gone, or when nothing is marked.
void takeOverMarks(const std::string& connectString, const PlaceOwner& owner);

}  // namespace lumora::config
