// The installation steps that run.sh performs through the server binary.
#include "runtime/setup/install.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "config/store_mark.h"
#include "platform/db/schema.h"
#include "platform/db/statement_count.h"
#include "platform/http/folder_listing.h"
#include "platform/value/vb.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/calendar/bill_dates.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/calendar/participants.h"
#include "runtime/files/own_pictures.h"
#include "runtime/setup/picture_upgrade.h"
#include "runtime/flows/form_waiting.h"
#include "runtime/messages/mail_store.h"
#include "runtime/messages/short_message.h"
#include "runtime/access/account_names.h"
#include "runtime/access/plan_users.h"
#include "runtime/access/password.h"
#include "runtime/access/known_browser.h"
#include "runtime/access/login_throttle.h"

namespace lumora::runtime::setup {

std::string embeddedConnectString(const std::filesystem::path& dataDir,
                                  const std::string& database) {
  db::ConnectionText t;
  t.driver = "sqlite";
  t.server = std::filesystem::absolute(dataDir).lexically_normal().string();
  t.database = database;
  return t.str();
}

namespace {

// Room passwords stored in the clear become hashes of the exact text.
void hashRoomPasswords(db::Connection& conn) {
  const db::WaitsHeldOnPurpose upgrade;
  const db::Recordset rs =
      conn.query("SELECT OAID, PassWord FROM OA_ChatRoom WHERE PassWord IS NOT NULL AND PassWord <> ?", {""});
  for (const db::Row& r : rs) {
    const std::string pw = r["PassWord"].toText();
    if (pw.rfind("$argon2", 0) == 0) continue;
    conn.execute("UPDATE OA_ChatRoom SET PassWord = ? WHERE OAID = ?", {hashExactPassword(pw), r["OAID"]});
  }
}

void fillForumCounters(db::Connection& conn) {
  conn.execute("UPDATE OA_ForumDetail SET fdhittime = 0 WHERE fdhittime IS NULL");
  conn.execute("UPDATE OA_ForumDetail SET fdReplyCount = 0 WHERE fdReplyCount IS NULL");
  conn.execute("UPDATE ZQ_UserInfor SET fdForumDocCount = 0 WHERE fdForumDocCount IS NULL");
}

// A vehicle application without a dispatched vehicle holds 0: the default
// of CarID, and the stored rows that the record entry left NULL.
void vehicleApplicationsWithoutCar(db::Connection& conn) {
  db::ColumnDef carId;
  carId.name = "CarID";
  carId.type = db::ColumnType::Int;
  carId.defaultSql = "0";
  conn.alterColumnType("OA_Car_Apply", carId);
  conn.execute("UPDATE OA_Car_Apply SET CarID = 0 WHERE CarID IS NULL");
}

// A number for an entry that an older database holds twice: the number
// with the entry's key, cut to the column's fifty characters, and made
// longer until no other entry has it.
std::string freeKnowledgeNumber(db::Connection& conn, const std::string& number, const std::string& key) {
  std::string suffix = "-" + key;
  for (;;) {
    const std::string candidate = vb::left(number, 50 - static_cast<long long>(suffix.size())) + suffix;
    if (conn.query("SELECT QAID FROM QA_Knowledge WHERE QANumber = ?", {candidate}).eof()) return candidate;
    suffix += "-" + key;
  }
}

// Knowledge-base numbers and the serial numbers of an entry's files become
// unique keys. Rows an older database holds twice are numbered apart first
// (the entry or file with the lower key keeps its number, a file row that
// repeats another whole goes), so that no entry and no file is lost.
void uniqueKnowledgeKeys(db::Connection& conn) {
  for (const db::Row& r : conn.query(
           "SELECT k.QAID, k.QANumber FROM QA_Knowledge k WHERE EXISTS (SELECT 1 FROM QA_Knowledge o"
           " WHERE o.QANumber = k.QANumber AND o.QAID < k.QAID) ORDER BY k.QAID"))
    conn.execute("UPDATE QA_Knowledge SET QANumber = ? WHERE QAID = ?",
                 {freeKnowledgeNumber(conn, r["QANumber"].toText(), r["QAID"].toText()), r["QAID"]});
  for (const db::Row& entry : conn.query(
           "SELECT DISTINCT g.DOCID FROM (SELECT DOCID FROM QA_DocAttachments"
           " GROUP BY DOCID, SerialNumber HAVING COUNT(*) > 1) g")) {
    const db::Recordset rows = conn.query(
        "SELECT SerialNumber, FileName, FileTitle FROM QA_DocAttachments WHERE DOCID = ?"
        " ORDER BY SerialNumber, FileName, FileTitle",
        {entry["DOCID"]});
    long long next = 0;
    for (const db::Row& r : rows) next = std::max(next, r["SerialNumber"].toInt64());
    std::vector<std::vector<Value>> kept;
    for (const db::Row& r : rows) {
      const bool whole = std::any_of(kept.begin(), kept.end(), [&](const std::vector<Value>& k) {
        return k[1].toText() == r["FileName"].toText() && k[2].toText() == r["FileTitle"].toText();
      });
      if (whole) continue;
      const bool taken = std::any_of(kept.begin(), kept.end(),
                                     [&](const std::vector<Value>& k) { return k[0].toInt64() == r["SerialNumber"].toInt64(); });
      kept.push_back({taken ? Value(++next) : r["SerialNumber"], r["FileName"], r["FileTitle"]});
    }
    conn.execute("DELETE FROM QA_DocAttachments WHERE DOCID = ?", {entry["DOCID"]});
    for (const std::vector<Value>& k : kept)
      conn.execute("INSERT INTO QA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, ?)",
                   {entry["DOCID"], k[0], k[1], k[2]});
  }
  db::Driver& d = conn.driver();
  for (const char* old : {"IX_QA_Knowledge_Number", "IX_QA_Knowledge_Type"})
    conn.execute("DROP INDEX IF EXISTS " + d.quoteIdent(old));
  conn.execute("CREATE UNIQUE INDEX IF NOT EXISTS " + d.quoteIdent("UX_QA_Knowledge_Number") + " ON " +
               d.quoteIdent("QA_Knowledge") + " (" + d.indexColumnSql("QA_Knowledge", "QANumber") + ")");
  conn.execute("CREATE UNIQUE INDEX IF NOT EXISTS " + d.quoteIdent("UX_QA_DocAttachments_Serial") + " ON " +
               d.quoteIdent("QA_DocAttachments") + " (" + d.indexColumnSql("QA_DocAttachments", "DOCID") + ", " +
               d.indexColumnSql("QA_DocAttachments", "SerialNumber") + ")");
}

// The check order of stored bill lines: each material's checked stock-in
// and stock-out lines numbered from 1 by check time and then key, the
// order in which the balances were stamped as far as the stored times
// tell (lines checked without a time first). None has a place yet; the
// balances themselves stay as they were checked and shown.
void numberStoredChecks(db::Connection& conn) {
  const db::Recordset rs = conn.query(
      "SELECT CSID, CS_Number FROM CS_MaterialVar WHERE OutOrIn IN ('0', '1') AND FinanceMan <> ''"
      " ORDER BY CS_Number, CASE WHEN HSDate IS NULL THEN 0 ELSE 1 END, HSDate, CSID");
  std::vector<std::pair<Value, long long>> places;  // CSID, CheckSeq
  std::string material;
  long long seq = 0;
  for (const db::Row& r : rs) {
    // Codes as the database compares them.
    const std::string code = toLowerAscii(vb::rtrim(r["CS_Number"].toText()));
    if (places.empty() || code != material) {
      material = code;
      seq = 0;
    }
    places.emplace_back(r["CSID"], ++seq);
  }
  // Some lines a statement: a database server answers each one over the
  // wire, and each row looks its place up in the statement's list.
  constexpr std::size_t kLinesAStatement = 64;
  for (std::size_t at = 0; at < places.size(); at += kLinesAStatement) {
    const std::size_t n = std::min(kLinesAStatement, places.size() - at);
    std::string sql = "UPDATE CS_MaterialVar SET CheckSeq = CASE CSID";
    std::vector<Value> params;
    for (std::size_t i = at; i < at + n; ++i) {
      sql += " WHEN ? THEN CAST(? AS BIGINT)";
      params.push_back(places[i].first);
      params.emplace_back(places[i].second);
    }
    for (std::size_t i = at; i < at + n; ++i) params.push_back(places[i].first);
    conn.execute(sql + " END WHERE CSID IN (" + db::placeholders(n) + ")", params);
  }
  conn.execute("DROP INDEX IF EXISTS " + conn.driver().quoteIdent("IX_CS_MaterialVar_Checked"));
}

// Login counts stored before values had fade times get one a day after
// their last change, by when a count of the default quiet period has
// faded whatever it held; the sweep then removes them.
void fadeStoredLoginCounts(db::Connection& conn) {
  const db::Recordset rs = conn.query(
      "SELECT ValueName, ChangeTime FROM OA_SharedValue WHERE FadeTime IS NULL AND ValueName LIKE ?",
      {"LoginFailures.%"});
  for (const db::Row& r : rs) {
    const Date changed = r["ChangeTime"].isNull() ? db::databaseNow() : r["ChangeTime"].toDate();
    conn.execute("UPDATE OA_SharedValue SET FadeTime = ? WHERE ValueName = ?",
                 {vb::dateAdd("d", 1, changed), r["ValueName"]});
  }
}

// Version 21 tells the pictures the stored records' pages show from those
// they only list, and drops the guard's index the shown rows replace.
void showPicturesAsPagesShow(db::Connection& conn) {
  conn.execute("DROP INDEX IF EXISTS " + conn.driver().quoteIdent("IX_OA_PictureFile_Name"));
  rederiveShownPictures(conn);
}

// Version 22 keeps what a sign-in proves in the database on the embedded
// engine too, where the host kept the sign-in generations in memory: a
// pass signed before under no generation may have been revoked by one
// that went with that process. The key that signs the passes goes, so no
// pass issued before counts; the next sign-in makes a new key and leaves a
// new pass. Sessions lived in that process too. A server engine kept the
// generations already.
void keepSignInsInTheDatabase(db::Connection& conn) {
  if (conn.engine() != "sqlite") return;
  conn.execute("DELETE FROM OA_SharedValue WHERE ValueName = ?", {std::string(kKnownBrowserKeyValue)});
}

// The repair's line, then what its bodies named without a file: one line
// a record, for the first records.
void tellRepair(const std::string& done, const PictureRepair& repair) {
  std::cout << done << std::endl;
  for (const std::string& line : repair.recordedMissing.lines("Recorded but missing from the upload folder"))
    std::cout << line << std::endl;
  for (const std::string& line : repair.unrecorded.lines("No file and no record")) std::cout << line << std::endl;
}

}  // namespace

void prepareDatabase(db::Connection& conn, const std::filesystem::path& uploadFolder, const PageRegistry* pages) {
  static const db::SchemaDef schema = db::loadSchema(db::defaultSchemaDir());
  // Version 4 brought the recipient rows of the mail, filled from EmailTo;
  // version 5 the share rows of the schedule, filled from UserLists;
  // version 6 the waiting counts of the application tables, from WorkStag;
  // version 7 the date keys of the typed application times;
  // version 8 the date keys of the material bills and their empty checkers;
  // version 9 the participant rows of the meetings and the rows of the
  // picture lists;
  // version 10 the forum's counters, never empty since pages add to them;
  // version 11 the vehicle applications' CarID 0 in place of NULL;
  // version 12 the hashes of the room passwords;
  // version 13 the unique knowledge-base numbers and file serials;
  // version 14 the participant rows' end minute and attendance;
  // version 15 the responsible rows of the work plans, from UserList;
  // version 16 the check order of the material bill lines;
  // version 18 the lists of the pictures that mails quote;
  // version 19 the fade times of the login counts;
  // version 20 the uploaders of the editor's pictures and the lists of the
  // pictures that stored bodies of every kind show;
  // version 21 which of them the records' pages show, and the uploaders of
  // the upload folder's pictures of work begun before uploaders were
  // recorded;
  // version 22 a new key of the known-browser passes on the embedded engine;
  // version 23 the pictures bodies show by the site's absolute address,
  // which 21 did not read, the unlisted times in universal time, and the
  // panoramas only the records holding them list;
  // version 24 what the first form of 23 listed that its writers could not
  // open (23 judges as 24 does: a database that did not run it has nothing
  // of it to mend);
  // version 28 the store marks' universal time, store and database
  // (columns only: each host writes them at its start);
  // version 29 the addresses where accounts proved their passwords by the
  // client network a sign-in counts by, an IPv6 client by its /48;
  // version 30 the pictures bodies show by any address the host reads as a
  // stored file (a percent escape, a final "/", another letter case),
  // which 23 did not read.
  static const std::vector<db::Migration> steps = {
      {4, rebuildRecipients}, {5, events::rebuildShares}, {6, waiting::rebuild}, {7, rebuildApplyTimeKeys},
      {8, bringBillsForward}, {9, rebuildParticipants}, {9, rebuildPictureFiles}, {10, fillForumCounters},
      {11, vehicleApplicationsWithoutCar}, {12, hashRoomPasswords}, {13, uniqueKnowledgeKeys},
      {14, rebuildParticipants}, {15, rebuildPlanUsers}, {16, numberStoredChecks},
      {18, recordQuotedPictures}, {19, fadeStoredLoginCounts}};
  // The repairs ask the upload folder about every name the bodies show, by
  // the host's one listing of it, made when the first of them runs (a start
  // with nothing to upgrade asks nothing there) and let go when they end. A
  // new database has no bodies and no accounts to give the folder's files:
  // its steps ask nothing there (its host judges the folder once it serves).
  const bool fresh = !conn.tableExists("ZQ_UserInfor");
  std::optional<http::ListingForATask> listing;
  const auto uploads = [&]() -> const std::filesystem::path& {
    if (!listing) listing.emplace(uploadFolder);
    return uploadFolder;
  };
  // In this order: each step reads what the steps before it wrote.
  std::vector<db::Migration> migrations = steps;
  migrations.push_back({20, [&uploads, fresh](db::Connection& c) {
    if (!fresh) listStoredPictures(c, uploads());
  }});
  migrations.push_back({21, showPicturesAsPagesShow});
  migrations.push_back({22, keepSignInsInTheDatabase});
  // The uploads earlier builds stamped get one clock before this start
  // stamps any.
  migrations.push_back({23, restartUnlistedClock});
  migrations.push_back({21, [&uploads, fresh](db::Connection& c) {
    if (!fresh) recordEarlierUploaders(c, uploads());
  }});
  migrations.push_back({23, [&uploads, pages, fresh](db::Connection& c) {
    // A new database has no picture rows and nothing to tell.
    if (fresh) return;
    const bool stored = !c.query("SELECT SourceID FROM OA_PictureFile LIMIT 1").eof();
    const PictureRepair repair = giveBackShownPictures(c, uploads(), pages);
    if (stored || repair.given > 0 || repair.recordedMissing.names > 0 || repair.unrecorded.names > 0)
      tellRepair("Pictures shown by the site's absolute address: " + std::to_string(repair.given) +
                     " picture rows given back, " + std::to_string(repair.kept) + " kept, " +
                     std::to_string(repair.unjudged) + " left unjudged.",
                 repair);
  }});
  migrations.push_back({24, [&uploads, pages](db::Connection& c) {
    // The version the database came with: below 23, step 23 ran just now.
    const Value came = c.scalar("SELECT MAX(Version) FROM OA_SchemaVersion");
    if (came.isBlank() || came.toInt64() != 23) return;
    const PictureRepair mend = mendGivenPictures(c, uploads(), pages);
    tellRepair("Pictures the earlier repair listed: " + std::to_string(mend.takenBack) + " picture rows taken back, " +
                   std::to_string(mend.given) + " judged again and kept, " + std::to_string(mend.keptOrphans) +
                   " kept whose picture's own record has gone, " + std::to_string(mend.unjudged) +
                   " left unjudged.",
               mend);
  }});
  migrations.push_back({29, nameProvenAddressesByNetwork});
  migrations.push_back({30, [&uploads, pages](db::Connection& c) {
    // Below 23, step 23 read every address just now.
    const Value came = c.scalar("SELECT MAX(Version) FROM OA_SchemaVersion");
    if (came.isBlank() || came.toInt64() < 23) return;
    const PictureRepair repair = giveBackShownPictures(c, uploads(), pages);
    tellRepair("Pictures shown by addresses the host reads as a stored file: " + std::to_string(repair.given) +
                   " picture rows given back, " + std::to_string(repair.kept) + " kept, " +
                   std::to_string(repair.unjudged) + " left unjudged.",
               repair);
  }});
  db::applySchema(conn, schema, migrations);
}

bool isLoginFormPassword(std::string_view password) { return isPasswordText(password); }

std::optional<std::string> ensureSaAccount(db::Connection& conn,
                                           const std::optional<std::string>& password) {
  if (!conn.query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {"sa"}).eof())
    return std::nullopt;
  const std::string pw = password.value_or(randomPassword());
  conn.execute(
      "INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, TureName, Duty)"
      " VALUES (?, ?, ?, ?, ?)",
      {"sa", hashPassword(pw), "1", "系统管理员", ""});
  return pw;
}

void markStore(db::Connection& conn, const config::PlaceOwner& owner, const std::string& database) {
  config::writeMark(conn, owner, database);
}

namespace {

// Statements of a sample file: split at ';' outside quotes, "--" comments
// dropped.
std::vector<std::string> sampleStatements(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!quoted && c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      i = std::min(text.find('\n', i), text.size()) - 1;
      continue;
    }
    if (c == '\'') quoted = !quoted;
    if (c == ';' && !quoted) {
      if (cur.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (quoted || cur.find_first_not_of(" \t\r\n") != std::string::npos)
    throw db::DbError(db::kProviderError, "A sample statement does not end with ';'");
  return out;
}

// CREATE TABLE and CREATE [UNIQUE] INDEX: made as the schema files are.
bool isTableStatement(const std::string& st) {
  const std::size_t at = st.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return false;
  const std::string head = toLowerAscii(std::string_view(st).substr(at, 20));
  return head.rfind("create table", 0) == 0 || head.rfind("create index", 0) == 0 ||
         head.rfind("create unique index", 0) == 0;
}

// Replaces each token (with the quotes around it, when quoted) by '?' and
// collects its value.
std::string bindTokens(const std::string& sql, const std::string& password, const Date& now,
                       std::vector<Value>& params) {
  std::string out;
  std::size_t i = 0;
  while (i < sql.size()) {
    const std::size_t open = sql.find("{{", i);
    if (open == std::string::npos) break;
    const std::size_t close = sql.find("}}", open);
    if (close == std::string::npos) break;
    const std::string token = sql.substr(open + 2, close - open - 2);
    std::size_t from = open, to = close + 2;
    if (from > i && sql[from - 1] == '\'' && to < sql.size() && sql[to] == '\'') {
      --from;
      ++to;
    }
    out.append(sql, i, from - i);
    out += '?';
    i = to;

    const std::size_t sign = token.find_first_of("+-");
    const std::string name = token.substr(0, sign);
    const long long days = sign == std::string::npos ? 0 : std::stoll(token.substr(sign));
    const Date day = vb::dateAdd("d", days, now);
    if (name == "password") {
      params.emplace_back(hashPassword(password));
    } else if (name == "now") {
      params.emplace_back(day);
    } else if (name == "midnight") {  // the date alone, as a date
      params.emplace_back(Date{day.year, day.month, day.day, 0, 0, 0});
    } else if (name == "y") {
      params.emplace_back(static_cast<long long>(day.year));
    } else if (name == "m") {
      params.emplace_back(static_cast<long long>(day.month));
    } else if (name == "d") {
      params.emplace_back(static_cast<long long>(day.day));
    } else if (name == "date") {
      params.emplace_back(day.iso().substr(0, 10));
    } else if (name == "stamp") {  // a short message's time, "2026-1-5 9：07"
      params.emplace_back(shortmsg::stamp(day));
    } else if (name == "cr") {  // the line end of a short message's layout
      params.emplace_back(std::string("\r"));
    } else if (name == "day") {
      std::string digits = day.iso().substr(0, 10);
      digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
      params.emplace_back(digits);
    } else {
      throw db::DbError(db::kProviderError, "Unknown sample token {{" + token + "}}");
    }
  }
  out.append(sql, i, std::string::npos);
  return out;
}

}  // namespace

std::filesystem::path sampleDataDir() { return db::defaultSchemaDir() / "sample"; }

void loadSampleData(db::Connection& conn, const std::string& password) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(sampleDataDir(), ec))
    if (e.is_regular_file() && e.path().extension() == ".sql") files.push_back(e.path());
  if (ec) throw db::DbError(db::kProviderError, "The sample folder cannot be read: " + ec.message());
  std::sort(files.begin(), files.end());

  const Date now = db::databaseNow();
  // The sample's accounts are hashed while the whole database is held, as
  // the host starts.
  const db::WaitsHeldOnPurpose loading;
  auto tx = conn.begin();
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The data tables of sample forms are in the schema files' neutral form
    // (made alike on every engine); a table's indexes follow it, so the
    // statements of one run are read together.
    std::string tables;
    auto makeTables = [&] {
      if (!tables.empty()) db::applySchema(conn, db::parseSchema(tables, f.filename().string()));
      tables.clear();
    };
    for (const std::string& st : sampleStatements(text.str())) {
      if (isTableStatement(st)) {
        tables += st + ";\n";
        continue;
      }
      makeTables();
      std::vector<Value> params;
      const std::string sql = bindTokens(st, password, now, params);
      conn.execute(sql, params);
    }
    makeTables();
  }
  // The sample mails, events, applications and plans are plain rows: their
  // recipient rows, share rows, waiting counts, time keys, participant rows,
  // plan responsible rows, picture rows, bill date keys and the bills'
  // check order follow from them.
  rebuildRecipients(conn);
  events::rebuildShares(conn);
  waiting::rebuild(conn);
  rebuildApplyTimeKeys(conn);
  rebuildParticipants(conn);
  rebuildPlanUsers(conn);
  rebuildPictureFiles(conn);
  listStoredPictures(conn, {});
  rederiveShownPictures(conn);
  rebuildBillDateKeys(conn);
  numberStoredChecks(conn);
  tx.commit();
}

}  // namespace lumora::runtime::setup
