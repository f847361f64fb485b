// The page test fixture.
#include "testkit/page_test.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "config/quellin.h"
#include "platform/db/schema.h"
#include "platform/db/statement_count.h"
#include "platform/http/folder_calls.h"
#include "platform/http/folder_listing.h"
#include "libs/all_pages.h"
#include "runtime/setup/install.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/startup.h"
#include "runtime/access/password.h"
#include "runtime/files/upload_calls.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif

namespace lumora::testkit {
namespace fs = std::filesystem;
namespace {

// The schema files' names and contents, hashed (FNV-1a): the name of the
// templates made from them.
const std::string& schemaDigest() {
  // The static is filled on the first call only, so later calls in this process return the same
  // text even when a schema file changes meanwhile.
  static const std::string digest = [] {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(db::defaultSchemaDir()))
      if (e.path().extension() == ".sql") files.push_back(e.path());
    // A directory is listed in no fixed order; without the sort the same files could give two
    // processes different digests, and so different templates.
    std::sort(files.begin(), files.end());
    std::uint64_t h = 1469598103934665603ULL;
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // The zero byte keeps name and contents apart, so "ab" with "c" hashes differently from "a"
      // with "bc". The cast matters where char is signed: a byte above 127 would otherwise be
      // sign-extended and change the upper bits of h as well.
      for (const char c : f.filename().string() + '\0' + text.str()) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // Sixteen hex digits and the ending zero; the format pads with zeros, so the digest has the
    // same length for every value.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(hex);
  }();
  return digest;
}

// One database made from the schema for every test process of this schema
// (each test gets a copy). It is made under a name of its own and renamed
// into place, so a process never copies a half-made one, and two that make
// it at once keep the first; no process leaves a folder of its own behind.
const fs::path& templateDatabase() {
  static const fs::path path = [] {
    const fs::path dir = fs::temp_directory_path() / ("lumora-template-" + schemaDigest());
    // The folder gets this name only by the rename below, after its database is finished, so the
    // file being there means it can be copied.
    if (!fs::exists(dir / "LumoraOA.db")) {
      const fs::path making = fs::temp_directory_path() /
                              ("lumora-template-" + schemaDigest() + ".making-" + std::to_string(::getpid()));
      // A process that died here earlier may have had the same process id and left its folder.
      fs::remove_all(making);
      fs::create_directories(making);
      {
        // The block ends the connection's life before the folder is renamed.
        auto conn = db::defaultFactory()->open(runtime::embeddedConnectString(making));
        runtime::prepareDatabase(*conn);
        // SetUp and resetDatabase copy LumoraOA.db alone, so whatever still sits in the
        // write-ahead log has to be moved into that file first.
        conn->execute("PRAGMA wal_checkpoint(TRUNCATE)");
      }
      std::error_code ec;
      fs::rename(making, dir, ec);  // fails when another process was first
      // After a rename that worked there is nothing left under this name; after one that failed
      // this deletes the spare copy, and the other process's template is used.
      fs::remove_all(making, ec);
    }
    return dir / "LumoraOA.db";
  }();
  return path;
}

std::string uniqueName() {
  // The process id keeps test processes apart and the counter the calls within one: process 4711
  // gets "4711-1", then "4711-2". It is atomic because tests also run threads.
  static std::atomic<int> n{0};
  return std::to_string(::getpid()) + "-" + std::to_string(++n);
}

#ifdef LUMORA_WITH_POSTGRESQL
// On PostgreSQL the template is a database of the test server, shared by
// every test process; its name changes with the schema files.
std::string serverTemplate(const db::ConnectionText& server) {
  // Only the first call's server is used; later calls get the same name back whatever server they
  // pass.
  static const std::string name = [&] {
    const std::string& hex = schemaDigest();
    // The setup version is part of the name, so a raised version leads to a new template although
    // the schema files are the same.
    return db::pg::ensureTemplate(
        server, "lumora_pages_" + hex + "_v" + std::to_string(db::pg::setupVersion()),
        [](db::Connection& c) { runtime::prepareDatabase(c); });
  }();
  return name;
}
#endif

}  // namespace

std::string Reply::header(std::string_view name) const {
  // Of several headers with the same name the first one is given; a header that is absent and one
  // that is empty both give "".
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return {};
}

const runtime::PageRegistry& allPages() {
  static const runtime::PageRegistry pages = [] {
    runtime::PageRegistry r;
    libs::registerAllPages(r);
    return r;
  }();
  return pages;
}

std::string encodeFields(const Fields& fields) {
  // The fields keep their order, and a repeated name is written again each time: a=1, a=2 and b=x
  // y give three pairs joined by two ampersands.
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out += '&';
    out += urlEncode(k) + "=" + urlEncode(v);
  }
  return out;
}

void PageTest::SetUp() {
  // Applies to the hashes addUser makes as well, so it comes before any account is added.
  runtime::setPasswordHashCost(runtime::HashCost::Minimal);
  // A page that waits for a hash or a mail server inside its transaction
  // fails its test, and so does one that makes a file call in the upload
  // folder inside it, whatever the folder's file system.
  db::setWaitInTransaction(db::WaitInTransaction::Refused);
  runtime::judgeEveryUploadCall(true);
  dir_ = fs::temp_directory_path() / ("lumora-test-" + uniqueName());
  fs::remove_all(dir_);
  webRoot_ = dir_ / "web";
  uploadDir_ = dir_ / "data" / "file";
  fs::create_directories(webRoot_);
  fs::create_directories(uploadDir_);
#ifdef LUMORA_WITH_POSTGRESQL
  if (const auto server = db::pg::testServerFromEnvironment()) {
    db::ConnectionText t = *server;
    t.database = "lumora_pt_" + uniqueName();
    // The name goes into the SQL unquoted, where a hyphen is not allowed: "lumora_pt_4711-3"
    // becomes "lumora_pt_4711_3".
    std::replace(t.database.begin(), t.database.end(), '-', '_');
    // A file copy of the template is the quickest fresh database.
    db::pg::runOnServer(*server, "CREATE DATABASE " + t.database + " TEMPLATE " +
                                     serverTemplate(*server) + " STRATEGY FILE_COPY");
    // Set only once the database exists, as TearDown and resetDatabase take a set pgServer_ to
    // mean there is one to drop.
    pgServer_ = *server;
    pgDatabase_ = t.database;
    connectString_ = t.str();
  }
#endif
  // Still empty when no test server was given, or when the build has no PostgreSQL: the test then
  // gets its own SQLite file.
  if (connectString_.empty()) {
    fs::copy_file(templateDatabase(), dir_ / "LumoraOA.db");
    connectString_ = runtime::embeddedConnectString(dir_);
  }

  env_.settings.webRoot = webRoot_;
  env_.settings.uploadRoot = uploadDir_;
  env_.settings.registryRoot = dir_ / "registry";
  env_.log = &log_;
  env_.clock = &clock_;
  // The function holds this fixture's address, so TearDown takes it away again before clock_ is
  // gone.
  db::setDatabaseClock([this] { return clock_.now(); });
  env_.dbFactory = db::defaultFactory();
  env_.pages = &allPages();
  // A copy for the lambda below to own, so that it does not depend on the fixture or on later
  // changes to the settings.
  const fs::path registryRoot = env_.settings.registryRoot;
  env_.createQuellin = [registryRoot] { return std::make_unique<config::quellin>(registryRoot); };
  config::quellin(registryRoot).writeConnectString(connectString_);

  conn_ = env_.dbFactory->open(connectString_);
  newSession();
}

void PageTest::TearDown() {
  if (uploadsShared_) http::detail::judgeFoldersShared(false);
  // The fixture's connection is closed before its file is removed or its database dropped.
  conn_.reset();
  db::setDatabaseClock(nullptr);
  std::error_code ec;
  // With the error code a folder that can't be removed doesn't throw, and the database below is
  // still dropped.
  fs::remove_all(dir_, ec);
#ifdef LUMORA_WITH_POSTGRESQL
  if (pgServer_) {
    db::pg::closeIdle(pgDatabase_);
    // FORCE ends the sessions that are still connected, which would otherwise make the DROP fail.
    db::pg::runOnServer(*pgServer_, "DROP DATABASE IF EXISTS " + pgDatabase_ + " WITH (FORCE)");
  }
#endif
}

void PageTest::exec(std::string_view sql, const std::vector<Value>& params) {
  conn_->execute(sql, params);
}

db::Recordset PageTest::query(std::string_view sql, const std::vector<Value>& params) {
  return conn_->query(sql, params);
}

Value PageTest::scalar(std::string_view sql, const std::vector<Value>& params) {
  return conn_->scalar(sql, params);
}

db::Connection& PageTest::db() { return *conn_; }

// Only the database goes back: the session, the log and the application's shared values stay as
// the pages left them. Triggers from failOn go with the old database, and a reference taken from
// db() before this call is no longer valid.
void PageTest::resetDatabase() {
  conn_.reset();
#ifdef LUMORA_WITH_POSTGRESQL
  if (pgServer_) {
    // The same name on a fresh copy of the template; the pool's idle
    // connections to the old one go first.
    db::pg::closeIdle(pgDatabase_);
    db::pg::runOnServer(*pgServer_, "DROP DATABASE IF EXISTS " + pgDatabase_ + " WITH (FORCE)");
    db::pg::runOnServer(*pgServer_, "CREATE DATABASE " + pgDatabase_ + " TEMPLATE " + serverTemplate(*pgServer_) +
                                        " STRATEGY FILE_COPY");
    conn_ = env_.dbFactory->open(connectString_);
    return;
  }
#endif
  const fs::path file = dir_ / "LumoraOA.db";
  // A new file under the old name (not the old one overwritten), so the
  // pool's idle handles see that their file went.
  const fs::path fresh = dir_ / "LumoraOA.db.fresh";
  fs::copy_file(templateDatabase(), fresh, fs::copy_options::overwrite_existing);
  std::error_code ec;
  // These belong to the old file. They go before the new one takes its name, as SQLite could
  // otherwise apply the old log to the new database.
  fs::remove(fs::path(file.string() + "-wal"), ec);
  fs::remove(fs::path(file.string() + "-shm"), ec);
  fs::rename(fresh, file);
  conn_ = env_.dbFactory->open(connectString_);
}

void PageTest::reachDatabaseBy(const std::string& text) {
  conn_.reset();
  connectString_ = text;
  config::quellin(env_.settings.registryRoot).writeConnectString(text);
  // The shared values may still hold the earlier text under this key; it is emptied after the new
  // one is written, so a page that looks it up again finds the new one.
  env_.application.set(runtime::kConnectStringKey, Value());
  conn_ = env_.dbFactory->open(text);
}

void PageTest::uploadsOnAFileServer() {
  // This switch outlives the test, so the flag tells TearDown to turn it back.
  http::detail::judgeFoldersShared(true);
  uploadsShared_ = true;
}

// The folder is written in the same normalised form that HeldFolder uses for its own.
void PageTest::uploadsOnThisDisk() { http::foldersChangesTold(uploadDir_.lexically_normal().string()); }

void PageTest::newSession() { session_ = std::make_shared<Session>("TESTSESSION" + uniqueName()); }

void PageTest::addUser(const std::string& user, const std::string& password,
                       const std::string& accountState, const std::string& duty,
                       long long departmentId, const std::string& trueName) {
  exec("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty)"
       " VALUES (?, ?, ?, ?, ?, ?)",
       {user, runtime::hashPassword(password), accountState, departmentId,
        trueName.empty() ? user : trueName, duty});
}

void PageTest::failOn(const std::string& table, const std::string& event, const std::string& when) {
  // One trigger for each pair of table and event: a second failOn for the same pair fails, because
  // the name is taken, even with another condition.
  const std::string name = "fail_" + table + "_" + event;
  if (db().engine() == "postgresql") {
    exec("CREATE FUNCTION " + name + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'disk full'; END $$");
    exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " FOR EACH ROW " +
         (when.empty() ? "" : "WHEN (" + when + ") ") + "EXECUTE FUNCTION " + name + "()");
    return;
  }
  // ABORT undoes the failing statement but leaves an open transaction usable, while on PostgreSQL
  // the exception spoils the transaction until it is rolled back.
  exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + (when.empty() ? "" : " WHEN " + when) +
       " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
}

void PageTest::signIn(const std::string& user, const Rights& rights, long long departmentId) {
  std::string duty;
  if (!rights.empty()) {
    std::string funList;
    // Each right is followed by a star, the last one too: A and B give "A*B*".
    for (const auto& r : rights) funList += r + "*";
    exec("INSERT INTO ZQ_DutyPower (DutyName, Department, FunList) VALUES (?, ?, ?)",
         {"岗位" + user, departmentId, funList});
    // The new row's id and the department: id 12 in department 1 gives "12*1". Without rights no
    // row is made and duty stays empty.
    duty = conn_->lastInsertId("ZQ_DutyPower").toText() + "*" + std::to_string(departmentId);
  }
  // An account that exists keeps its password, state and department, but its Duty is replaced,
  // with "" when no rights are given. A caller that needs the old positions has to read them
  // first, as ApproveTest::as does.
  if (query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {user}).eof())
    addUser(user, "pw-" + user, "1", duty, departmentId);
  else
    exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = ?", {duty, user});
  session_->set("UserName", user);
  session_->set("DepartMentID", departmentId);
  session_->set("TureName", user);
  session_->set("OADuty", duty);
  session_->set("islongin", "true");
}

void PageTest::recordUpload(const std::string& storedName, const std::string& account, Uploader kind) {
  exec("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader) VALUES (?, ?, ?)",
       {storedName, std::string(kind == Uploader::Customer ? "C" : "S"), account});
}

std::string PageTest::uploadPicture(const std::string& receiver, const std::string& content) {
  // The length is given because the text contains zero bytes; without it the string would end at
  // the first of them.
  static const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";
  const Reply r = postMultipart(receiver, {}, {FilePart{"file1", "a.gif", "image/gif", content.empty() ? kGif : content}});
  const std::string marker = "ContentPicture.value += \"*";
  const std::size_t at = r.body.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t from = at + marker.size();
  // The name runs from behind the marker's star to the next quote: += "*p1.gif" gives p1.gif.
  return r.body.substr(from, r.body.find('"', from) - from);
}

Request::Init getRequest(const std::string& path, const Fields& query) {
  Request::Init init;
  init.method = "GET";
  init.path = path;
  init.rawQuery = encodeFields(query);
  return init;
}

Reply PageTest::get(const std::string& path, const Fields& query) { return send(getRequest(path, query)); }

std::thread PageTest::sendAside(Request::Init init, Response& answer) {
  auto session = std::make_shared<Session>("ASIDE" + uniqueName());
  // The keys are copied on the caller's thread before the new one starts, so the two requests
  // share no session and later changes to the fixture's don't reach this one.
  for (const std::string& key : session_->keys()) session->set(key, (*session_)[key]);
  return std::thread([this, session, init = std::move(init), &answer]() mutable {
    Request request(std::move(init));
    runtime::Dispatcher(env_, *env_.pages).run(request, answer, *session);
  });
}

namespace {

// Moves on whenever a hold is reached or a request aside has answered.
std::mutex gMovedMutex;
std::condition_variable gMoved;

// The flags the waiters look at are set without the mutex. Taking it once between setting and
// notifying means a waiter has either not yet checked its flag, and will see it set, or is already
// asleep and gets the notice; otherwise the notice could fall between check and sleep and be lost.
void moved() {
  { std::lock_guard lock(gMovedMutex); }
  gMoved.notify_all();
}

}  // namespace

std::unique_ptr<AsideRequest> PageTest::requestAside(Request::Init init) {
  auto aside = std::make_unique<AsideRequest>();
  auto session = std::make_shared<Session>("ASIDE" + uniqueName());
  for (const std::string& key : session_->keys()) session->set(key, (*session_)[key]);
  // The thread works on the object the caller will own; the pointer stays good because the
  // destructor joins the thread first.
  AsideRequest* a = aside.get();
  a->thread_ = std::thread([this, a, session, init = std::move(init)]() mutable {
    try {
      Request request(std::move(init));
      runtime::Dispatcher(env_, *env_.pages).run(request, a->answer_, *session);
    } catch (const std::exception& e) {
      // An exception leaving a thread's function would end the whole test process, so it is kept
      // as text for the test to look at.
      a->escaped_ = e.what();
    } catch (...) {
      a->escaped_ = "an exception that is no std::exception";
    }
    // Set last, after the answer and any escaped exception, so whoever sees done() may read both.
    // It is set after an exception too, so answered() being true does not mean the page succeeded.
    a->done_ = true;
    moved();
  });
  return aside;
}

AsideRequest::~AsideRequest() {
  // This waits for the page without a limit, so a page whose own thread waits in a HeldFolder
  // needs letGo() before this runs.
  if (thread_.joinable()) thread_.join();
}

bool AsideRequest::answered(std::chrono::milliseconds guard) {
  std::unique_lock lock(gMovedMutex);
  if (!gMoved.wait_for(lock, guard, [&] { return done_.load(); })) return false;
  // The thread calls moved() after setting done_, and that takes this mutex; joining with it still
  // locked could wait forever.
  lock.unlock();
  if (thread_.joinable()) thread_.join();
  return true;
}

bool heldOrAnswered(const HeldFolder& held, const AsideRequest& page, std::chrono::milliseconds guard) {
  std::unique_lock lock(gMovedMutex);
  return gMoved.wait_for(lock, guard, [&] { return held.held() || page.done(); });
}

HeldFolder::HeldFolder(const std::filesystem::path& folder) : folder_(folder.lexically_normal().string()) {
  // The hold owns a share of the state, not a pointer to this object, so a call that comes after
  // this object's end still finds it.
  http::detail::holdFirstCallIn(folder_, [state = state_] {
    // Set before either notice goes out, so a test woken by one of them finds held() true.
    state->reached = true;
    state->entered.set_value();
    moved();
    // Returns at once when letGo() came first, which disarm() relies on.
    state->go.wait();
  });
}

HeldFolder::~HeldFolder() { letGo(); }

// For one call per HeldFolder, as a promise gives out its future only once; a second call throws.
// It has no time limit, unlike heldOrAnswered.
void HeldFolder::waitUntilHeld() { state_->entered.get_future().wait(); }

bool HeldFolder::held() const { return state_->reached; }

void HeldFolder::disarm() {
  // A call that already waits is left waiting; the test still has to let it go.
  if (held()) return;
  // The first call there takes the hold, let go: this one makes it.
  letGo();
  http::FolderCalls calls;
  calls.in(folder_, false);
}

bool stepsAsideReturned(std::chrono::milliseconds guard) { return runtime::files::detail::waitUntilNoStepAside(guard); }

void HeldFolder::letGo() {
  // A promise can be fulfilled only once, and the destructor calls this again after a test has.
  // The flag is a plain bool, so letGo() is for one thread at a time.
  if (state_->let) return;
  state_->let = true;
  state_->letGo.set_value();
}

Reply PageTest::post(const std::string& path, const Fields& form, const Fields& query) {
  Request::Init init;
  init.method = "POST";
  init.path = path;
  init.rawQuery = encodeFields(query);
  init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  init.body = encodeFields(form);
  return send(std::move(init));
}

Request::Init multipartRequest(const std::string& path, const Fields& fields, const std::vector<FilePart>& files,
                               const Fields& query) {
  // The boundary is fixed and the contents are not searched for it, so a test's file must not
  // contain it. Names and file names go in unescaped; a quote in one would end it early.
  const std::string boundary = "----LumoraTestBoundary7MA4YWxkTrZu0gW";
  std::string body;
  for (const auto& [k, v] : fields)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v +
            "\r\n";
  for (const auto& f : files)
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + f.field +
            "\"; filename=\"" + f.fileName + "\"\r\nContent-Type: " +
            (f.contentType.empty() ? "application/octet-stream" : f.contentType) + "\r\n\r\n" +
            f.content + "\r\n";
  body += "--" + boundary + "--\r\n";
  Request::Init init;
  init.method = "POST";
  init.path = path;
  init.rawQuery = encodeFields(query);
  init.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
  init.body = std::move(body);
  return init;
}

Reply PageTest::postMultipart(const std::string& path, const Fields& fields,
                              const std::vector<FilePart>& files, const Fields& query) {
  return send(multipartRequest(path, fields, files, query));
}

Reply PageTest::send(Request::Init init) {
  // The log keeps growing over the test, so only what lies past this count belongs to the request:
  // 2 errors before and 5 after give the last 3. An aside request that logs meanwhile is counted
  // in.
  const std::size_t logBefore = log_.errors().size();
  Request request(std::move(init));
  Response response;
  runtime::Dispatcher dispatcher(env_, *env_.pages);
  dispatcher.run(request, response, *session_);
  // Only the id changes; the session object and its keys stay for the next request.
  if (session_->wantsNewId()) session_->setId("TESTSESSION" + uniqueName());
  Reply r;
  r.status = response.status();
  r.body = response.body();
  r.headers = response.headers();
  r.location = response.redirectTarget();
  r.cookies = response.cookies();
  r.contentType = response.contentType();
  const auto errors = log_.errors();
  r.logLines.assign(errors.begin() + static_cast<long>(logBefore), errors.end());
  return r;
}

}  // namespace lumora::testkit
