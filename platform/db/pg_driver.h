// The server engine behind "driver={postgresql}": pooled libpq connections
// whose database holds the system's text comparison, LIKE and oa_*
// functions. Used by the connection factory and the test fixtures only;
// no page includes this.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace lumora::db {

// A Connection to server/database of the text, from the process-wide pool.
// The first open of a database in a process brings its functions and
// operators up to date.
std::unique_ptr<Connection> openPgConnection(const ConnectionText& t);

namespace pg {

// A failed connection's verbose text (PQerrorMessage after a polled
// connection: each attempt's refusal in order): the SQLSTATE of each, and
// the words without the codes and the location lines, DETAIL and HINT kept.
struct Refusal {
  std::string words;
  std::vector<std::string> attemptStates;
};
Refusal readRefusal(std::string_view verboseText);

// Runs one statement on the server's maintenance database ("postgres"),
// outside a transaction: CREATE/DROP DATABASE for set-up and tests.
void runOnServer(const ConnectionText& server, const std::string& sql);

// A statement the server refused, apart from a refused connection: its
// SQLSTATE as the one attempt.
class StatementRefused : public DbError {
 public:
  using DbError::DbError;
};

// Runs one statement on the database the text names, outside a
// transaction, on a connection of its own (CREATE DATABASE over a
// maintenance database): a refused connection throws DbError, a refused
// statement StatementRefused.
void runOnDatabase(const ConnectionText& t, const std::string& sql);

// A lock not granted within lock_timeout.
inline constexpr const char* kLockNotGranted = "55P03";

// From the next connection this process opens on: each statement waits on
// another session's lock at most `bound` (0: no bound), and fails past it
// with the code kLockNotGranted (DbError::sqlState()). The tools' bound;
// the hosts set none.
void boundLockWaits(std::chrono::milliseconds bound);
std::chrono::milliseconds lockWaitBound();

// Whether a refused connection's words keep the names of the server, the
// user and the database (a tool that tells its own administrator), the
// password always masked; off, as the pages' reports need, they read ***.
void nameInRefusals(bool on);

// Runs one query with text parameters ($1, $2, ...) on the server's
// maintenance database and returns its rows as text (NULL as ""): the
// backup tool's look at databases that pages never open.
std::vector<std::vector<std::string>> queryOnServer(const ConnectionText& server,
                                                    const std::string& sql,
                                                    const std::vector<std::string>& params = {});

// Host, port, user and password of a connection text, as libpq and the
// server's command-line tools take them.
struct ServerLogin {
  std::string host, port, user, password;
};
ServerLogin loginOf(const ConnectionText& t);

// Closes the pool's idle connections to a database, so that it can be
// dropped or copied.
void closeIdle(const std::string& database);
// Closes the idle connections beyond the few a quiet server keeps; or only
// those that have lain idle past the linger (closeLingeringHandles).
void releaseIdle();
void closeLingering();

// Makes the template database `name` once per server: a fresh database is
// filled by `fill`, then renamed, so that concurrent test processes see
// either no template or a complete one. Returns name.
std::string ensureTemplate(const ConnectionText& server, const std::string& name,
                           const std::function<void(Connection&)>& fill);

// A page statement as the server is sent it: '?' numbered $1, $2, ...,
// IN lists of a column spelled out as equalities, LIKE ... ESCAPE through
// the pattern function.
std::string rewriteSql(std::string_view sql);

// Changes whenever the functions, operators or rendered types change.
int setupVersion();

// The test server named by LUMORA_TEST_DB=postgresql and LUMORA_TEST_PG
// ("host=H port=P user=U [password=W]"), as a connection text without a
// database; nullopt when the tests run on the embedded engine.
std::optional<ConnectionText> testServerFromEnvironment();

}  // namespace pg
}  // namespace lumora::db
