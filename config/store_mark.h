// The marks that tell which installation serves a database: each host
// writes its registry store's id (config::storeId) into config::
// kStoreMarkTable of the database it serves, with the time it last did so
// in the database server's own clock, at its start and then every
// kMarkRefreshSeconds. The hosts, the set-up tool and the backup tool judge
// a database by these marks before they use it; one server's LumoraOA and
// LumoraOASample are judged together, as one installation's pair.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace lumora::config {

inline constexpr int kMarkRefreshSeconds = 60;
// A mark refreshed this recently: the installation's hosts are running.
inline constexpr long long kMarkLiveSeconds = 300;
// A mark not refreshed for this long: the installation may be gone for
// good, and DbLinkSetup --take-over may take its databases.
inline constexpr long long kMarkGoneSeconds = 86400;
// The column of the refresh time; a mark without it (or with none) is one
// a host of an earlier build wrote.
inline constexpr const char* kMarkRefreshColumn = "RefreshTime";

struct StoreMark {
  std::string database;
  std::string storeId;
  // Seconds since its hosts refreshed it, by the database server's clock;
  // nullopt for a mark of an earlier build, which never refreshes.
  std::optional<long long> age;
};

// The databases a connection text's database is judged with: itself, and
// for LumoraOA or LumoraOASample its partner on the same server.
std::vector<std::string> judgedDatabases(const std::string& connectString);

// The marks of the judged databases that exist; a database that does not
// exist is never made. Throws (db::DbError) when a database cannot be read.
std::vector<StoreMark> readMarks(const std::string& connectString);

// The marks in the database a connection is open on, named `database`.
std::vector<StoreMark> marksIn(db::Connection& conn, const std::string& database);

// What the marks say to an installation whose store's id is `mine` about
// the database its connection text names.
struct MarkVerdict {
  enum class Kind {
    Free,     // unmarked, or marked by this installation
    Shared,   // the database is this installation's, its partner another's
    Foreign,  // the database or its partner is another installation's
  };
  Kind kind = Kind::Free;
  std::string database;          // the database the text names
  bool embedded = false;         // a file of the embedded engine
  bool own = false;              // it carries this installation's mark
  bool earlier = false;          // it carries only an earlier build's mark of another store
  std::vector<StoreMark> others;  // the marks of other installations
  // Whether every other mark may be taken over: none refreshed within
  // kMarkGoneSeconds.
  bool gone() const;
};
MarkVerdict judgeMarks(const std::string& connectString, const std::vector<StoreMark>& marks,
                       std::string_view mine);

// Who is told, so that the advice fits what the reader can do.
enum class MarkReader { CommandLine, Window, Host };
// The refusal of a Foreign verdict in one line, with what to do.
std::string foreignMarkText(const MarkVerdict& verdict, MarkReader reader);
// The line a host says once at start when its pair is shared.
std::string sharedPairText(const MarkVerdict& verdict);

// Makes `storeId` the database's only mark, refreshed now; a table of an
// earlier build, without the refresh column, gets the id alone.
void writeMark(db::Connection& conn, const std::string& storeId);

// A host's periodic refresh of its database's mark: the time of its own
// row set anew; a mark removed by hand is written again; a database
// another installation has marked since is left as it is.
enum class MarkRefresh { Refreshed, Rewritten, Another };
MarkRefresh refreshMark(db::Connection& conn, const std::string& storeId);

// Writes `mine` as the mark of every judged database that exists, in
// place of the marks of an installation gone for good. Throws a
// std::runtime_error with the refusal when a mark is another's that is
// not gone, or when nothing is marked.
void takeOverMarks(const std::string& connectString, const std::string& mine);

}  // namespace lumora::config
