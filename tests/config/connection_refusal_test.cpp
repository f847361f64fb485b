// A failed connection's verbose text, attempt by attempt, and how the
// set-up tool judges it: the password by any attempt, the rest by the
// attempt that went furthest in the server's order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/dblinksetup_core.h"
#include "config/store_mark.h"
#include "platform/db/db.h"
#include "platform/db/pg_driver.h"

namespace lumora::config::dblink {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One attempt's refusal as libpq writes it: its line, an optional DETAIL
// line, and the location line in the client's language.
struct Attempt {
  // The five-character SQLSTATE. verbose() writes it between the severity and the message; the
  // tests expect readRefusal() to hand it back in attemptStates and to leave it out of words.
  std::string state;
  std::string message;
};

// Both the label and the spacing vary: the French line has spaces around its colons, even inside
// "auth.c : 334". A reader that looked for "LOCATION:" or for "auth.c:334" would miss some of
// these.
const std::vector<std::string> kLocationLines = {
    "LOCATION:  auth_failed, auth.c:334",
    "EMPLACEMENT : auth_failed, auth.c : 334",
    "ORT:  auth_failed, auth.c:334",
    "位置:  auth_failed, auth.c:334",
};

const Attempt kPasswordRefused{"28P01", "password authentication failed for user \"u\""};
const Attempt kNoEntry{"28000", "no pg_hba.conf entry for host \"h\", user \"u\", database \"d\", no encryption"};
const Attempt kNoDatabase{"3D000", "database \"d\" does not exist"};
const Attempt kNoConnect{"42501", "permission denied for database \"d\""};
const Attempt kNotAccepting{"55000", "database \"d\" is not currently accepting connections"};
// Shares 28000 with kNoEntry, so the code alone cannot tell the two apart; both are judged Role.
const Attempt kNoLogin{"28000", "role \"u\" is not permitted to log in"};
const Attempt kTooMany{"53300", "too many connections for database \"d\""};

// Joins the attempts in order, each with the same detail and location. kPasswordRefused gives "...
// failed: FATAL:  28P01: password authentication failed ...", then the DETAIL line if there is
// one, then the location line.
std::string verbose(const std::vector<Attempt>& attempts, const std::string& detail, const std::string& location) {
  std::string out;
  for (const Attempt& a : attempts) {
    out += "connection to server at \"h\", port 5432 failed: FATAL:  " + a.state + ": " + a.message + "\n";
    // An empty detail adds no line at all, not a blank one.
    if (!detail.empty()) out += detail + "\n";
    out += location + "\n";
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<Attempt> attempts;
  LookRefusal judged;
};

// Several pairs appear in both orders, so a verdict that just took the first or the last attempt
// would fail: 3D000 with 28000 is NoDatabase either way round. In the last row 53300 keeps the
// verdict at Other, though 28000 alone would give Role.
const std::vector<Case> kCases = {
    {"one, password", {kPasswordRefused}, LookRefusal::Password},
    {"one, pg_hba", {kNoEntry}, LookRefusal::Role},
    {"ssl password then plain pg_hba", {kPasswordRefused, kNoEntry}, LookRefusal::Password},
    {"ssl pg_hba then plain password", {kNoEntry, kPasswordRefused}, LookRefusal::Password},
    {"three, password in the middle", {kNoEntry, kPasswordRefused, kNoEntry}, LookRefusal::Password},
    {"three, password last", {kNoEntry, kNoEntry, kPasswordRefused}, LookRefusal::Password},
    {"no database", {kNoDatabase}, LookRefusal::NoDatabase},
    {"ssl no database then plain pg_hba", {kNoDatabase, kNoEntry}, LookRefusal::NoDatabase},
    {"ssl pg_hba then plain no database", {kNoEntry, kNoDatabase}, LookRefusal::NoDatabase},
    {"no connect", {kNoConnect}, LookRefusal::Role},
    {"ssl no connect then plain pg_hba", {kNoConnect, kNoEntry}, LookRefusal::Role},
    {"not accepting", {kNotAccepting}, LookRefusal::Role},
    {"no login", {kNoLogin}, LookRefusal::Role},
    {"connection limit", {kTooMany}, LookRefusal::Other},
    {"ssl connection limit then plain pg_hba", {kTooMany, kNoEntry}, LookRefusal::Other},
};

TEST(ConnectionRefusal, EachAttemptsCodeIsKeptAndThePasswordJudgedByAny) {
  for (const Case& c : kCases)
    for (const std::string detail : {"", "DETAIL:  Connection matched pg_hba.conf line 3: \"host d u 0/0 md5\""})
      for (const std::string& location : kLocationLines) {
        SCOPED_TRACE(std::string(c.name) + " / " + location + (detail.empty() ? "" : " / DETAIL"));
        const db::pg::Refusal r = db::pg::readRefusal(verbose(c.attempts, detail, location));
        std::vector<std::string> states;
        for (const Attempt& a : c.attempts) states.push_back(a.state);
        // Order and repeats count: pg_hba, password, pg_hba must come back as 28000, 28P01, 28000.
        EXPECT_EQ(r.attemptStates, states);
        for (const Attempt& a : c.attempts) {
          // The two spaces after "FATAL:" stay; only the code, its colon and one space go, so
          // "FATAL:  3D000: database" becomes "FATAL:  database".
          EXPECT_THAT(r.words, HasSubstr("FATAL:  " + a.message));
          EXPECT_THAT(r.words, Not(HasSubstr(a.state + ":")));
        }
        EXPECT_THAT(r.words, Not(HasSubstr("auth.c")));
        if (!detail.empty()) EXPECT_THAT(r.words, HasSubstr(detail));
        // By now the words no longer hold the codes, so judgeLook() depends on the states passed
        // beside them.
        const db::DbError e(db::kProviderError, r.words, r.attemptStates);
        EXPECT_EQ(judgeLook(e), c.judged);
      }
}

// Each text misses the location form by one detail: words before or after it, a space in the
// function name, a .h file, no line number, or a letter after the digits.
TEST(ConnectionRefusal, OnlyTheLocationLineGoes) {
  // Lines that look like one but are the server's words, a DETAIL or a HINT.
  for (const std::string kept : {"HINT:  see auth.c:334 for why", "DETAIL:  auth_failed, auth.c:334 was reached",
                                 "LOCATION:  auth failed, auth.c:334", "LOCATION:  auth_failed, auth.h:334",
                                 "LOCATION:  auth_failed, auth.c:", "LOCATION:  auth_failed, auth.c:33x"}) {
    SCOPED_TRACE(kept);
    EXPECT_THAT(db::pg::readRefusal(kept + "\n").words, HasSubstr(kept));
  }
}

// The text has colons and a port number but no SQLSTATE, so nothing in it may be taken for one.
TEST(ConnectionRefusal, AFailureWithoutCodesIsNoRefusal) {
  const db::pg::Refusal r =
      db::pg::readRefusal("connection to server at \"h\", port 1 failed: Connection refused\n\tIs the server running?\n");
  EXPECT_TRUE(r.attemptStates.empty());
  EXPECT_EQ(judgeLook(db::DbError(db::kProviderError, r.words, r.attemptStates)), LookRefusal::Other);
}

// What the tools read of a refusal of the database itself: not there (the
// server's 3D000, or a pooler that lists only its own databases, in its
// English under its own code), or refused to this role, whose partner of
// the pair is passed over.
TEST(ConnectionRefusal, NoSuchDatabaseAndARoleRefusedAreToldApart) {
  // Both pooler refusals carry 08P01, so only the message separates them and noSuchDatabase()
  // cannot go by the code alone.
  const Attempt kPoolerNoDatabase{"08P01", "no such database: d"};
  const Attempt kPoolerOther{"08P01", "server login has been failing, try again later (server_login_retry)"};
  struct Told {
    const char* name;
    std::vector<Attempt> attempts;
    // Never both true in the table, but both can be false. kNotAccepting is such a row:
    // judgeLook() calls it Role, yet refusedToThisRole() must say no.
    bool noDatabase, refusedToRole;
  };
  for (const Told& t : std::vector<Told>{{"no database", {kNoDatabase}, true, false},
                                         {"ssl pg_hba then plain no database", {kNoEntry, kNoDatabase}, true, false},
                                         {"a pooler's no such database", {kPoolerNoDatabase}, true, false},
                                         {"a pooler's other refusal", {kPoolerOther}, false, false},
                                         {"pg_hba", {kNoEntry}, false, true},
                                         {"no connect", {kNoConnect}, false, true},
                                         {"not accepting", {kNotAccepting}, false, false},
                                         {"connection limit", {kTooMany}, false, false}}) {
    SCOPED_TRACE(t.name);
    // One location language and no DETAIL are enough here, as the first test covers the variants.
    const db::pg::Refusal r = db::pg::readRefusal(verbose(t.attempts, "", kLocationLines[0]));
    const db::DbError e(db::kProviderError, r.words, r.attemptStates);
    EXPECT_EQ(noSuchDatabase(e), t.noDatabase);
    EXPECT_EQ(refusedToThisRole(e), t.refusedToRole);
  }
}

}  // namespace
}  // namespace lumora::config::dblink
