// The page test fixture: a fresh SQLite database made from the schema for
// each test, a pinned clock, a capturing event log, one session, and
// requests run through the real page runner without a socket.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "platform/http/server_objects.h"
#include "platform/sys/clock.h"
#include "platform/sys/eventlog.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::testkit {

using Fields = std::vector<std::pair<std::string, std::string>>;
using Rights = std::vector<std::string>;

struct Reply {
  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> location;  // the redirect target
  std::vector<Cookie> cookies;
  std::vector<std::string> logLines;    // event-log errors of this request
  std::string contentType;              // as the Content-Type header gives it
  std::string header(std::string_view name) const;
};

struct FilePart {
  std::string field, fileName, contentType, content;
};

class AsideRequest;

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Database.
  void exec(std::string_view sql, const std::vector<Value>& params = {});
  db::Recordset query(std::string_view sql, const std::vector<Value>& params = {});
  Value scalar(std::string_view sql, const std::vector<Value>& params = {});
  db::Connection& db();
  // Makes every statement of the kind ("INSERT", "UPDATE", "DELETE") on the
  // table fail while the test runs; `when` limits it to rows matching a
  // condition on OLD or NEW.
  void failOn(const std::string& table, const std::string& event, const std::string& when = "");
  // Puts the database back as SetUp made it, for a test that runs many
  // pages in turn.
  void resetDatabase();
  // From now on the pages and the fixture reach the test's database by
  // `text` (the same database through a pooler, say).
  void reachDatabaseBy(const std::string& text);

  // A staff account holding the rights, signed in on the fixture's session
  // (the session keys login sets). "sa" holds every right by name.
  void signIn(const std::string& user, const Rights& rights = {}, long long departmentId = 1);
  // A staff account row with a password and a state, not signed in.
  void addUser(const std::string& user, const std::string& password,
               const std::string& accountState = "1", const std::string& duty = "",
               long long departmentId = 1, const std::string& trueName = "");
  // Records that the account (a staff account, or with Uploader::Customer a
  // portal customer) stored the picture, as the editor's receivers do.
  enum class Uploader { Staff, Customer };
  void recordUpload(const std::string& storedName, const std::string& account, Uploader kind = Uploader::Staff);
  // Stores a picture (`content`, a one-pixel GIF unless given) through an
  // editor's picture receiver as its dialog posts it, as the session's
  // user; the stored name the receiver answered with, "" when it stored
  // none.
  std::string uploadPicture(const std::string& receiver = "/upfile.asp", const std::string& content = {});
  Session& session() { return *session_; }
  // Starts a new browser: a new empty session.
  void newSession();
  // From now on the upload folder counts as a file server's that other
  // machines write (its changes untold), so that the pages' steps there
  // are made aside; before the first call there, as its judgement is kept.
  void uploadsOnAFileServer();
  // The upload folder judged now, a local disk's: its calls are made on the
  // page's thread, unbounded, from the first one a test holds.
  void uploadsOnThisDisk();

  Reply get(const std::string& path, const Fields& query = {});
  Reply post(const std::string& path, const Fields& form, const Fields& query = {});
  Reply postMultipart(const std::string& path, const Fields& fields,
                      const std::vector<FilePart>& files, const Fields& query = {});
  Reply send(Request::Init init);
  // Runs the request on a thread of its own, in a session holding the
  // fixture's session keys (its signed-in user); the answer is `answer`'s
  // once the thread is joined.
  std::thread sendAside(Request::Init init, Response& answer);
  // The same, awaited through what it gives.
  std::unique_ptr<AsideRequest> requestAside(Request::Init init);

  sys::MemoryEventLog log_;
  sys::FixedClock clock_{Date{2026, 1, 5, 8, 3, 9}};
  runtime::Environment env_;
  std::filesystem::path dir_;      // the test's own folder
  std::filesystem::path webRoot_;    // dir_/web: the web part
  std::filesystem::path uploadDir_;  // dir_/data/file: the upload folder, /file to the pages
  std::string connectString_;

 private:
  std::unique_ptr<db::Connection> conn_;
  std::shared_ptr<Session> session_;
  // With LUMORA_TEST_DB=postgresql: the test server and this test's database.
  std::optional<db::ConnectionText> pgServer_;
  std::string pgDatabase_;
  bool uploadsShared_ = false;
};

// The tests' file server that stops: the first call counted in the folder
// (http::FolderCalls) waits until letGo(), or until this ends.
class HeldFolder {
 public:
  explicit HeldFolder(const std::filesystem::path& folder);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  // Returns once a call waits in the folder.
  void waitUntilHeld();
  // Whether a call has come to wait there.
  bool held() const;
  void letGo();
  // Where no call has reached it, the hold let go and taken by a call of
  // this thread's, so that the next call there goes on.
  void disarm();

 private:
  // Shared with the hold, which may outlive this when never reached.
  struct State {
    std::promise<void> entered, letGo;
    std::shared_future<void> go = letGo.get_future().share();
    std::atomic<bool> reached{false};
    bool let = false;
  };
  std::string folder_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A request run on a thread of its own, in a session holding the fixture's
// session keys (PageTest::sendAside); joined when this ends.
class AsideRequest {
 public:
  AsideRequest() = default;
  ~AsideRequest();
  AsideRequest(const AsideRequest&) = delete;
  AsideRequest& operator=(const AsideRequest&) = delete;
  // Whether the page answered before `guard` came (a hang guard, never a
  // measure).
  bool answered(std::chrono::milliseconds guard = std::chrono::seconds(30));
  bool done() const { return done_; }
  const Response& answer() const { return answer_; }
  // The exception that left the page runner, if one did.
  const std::optional<std::string>& escaped() const { return escaped_; }

 private:
  friend class PageTest;
  std::atomic<bool> done_{false};
  Response answer_;
  std::optional<std::string> escaped_;
  std::thread thread_;
};

// Until a call waits in `held` or `page` has answered; false when `guard`
// came first.
bool heldOrAnswered(const HeldFolder& held, const AsideRequest& page,
                    std::chrono::milliseconds guard = std::chrono::seconds(30));

// Until the steps the pages sent aside (runtime/files/upload_calls.h) have
// all returned, those left past the bound as well; false when `guard` came
// first.
bool stepsAsideReturned(std::chrono::milliseconds guard = std::chrono::seconds(60));

// A GET of the address with the query.
Request::Init getRequest(const std::string& path, const Fields& query = {});

// Every page of the three libraries, registered once per process.
const runtime::PageRegistry& allPages();

// A multipart post of the fields and files, as a browser sends a form.
Request::Init multipartRequest(const std::string& path, const Fields& fields, const std::vector<FilePart>& files,
                               const Fields& query = {});

// The query text of fields, percent-encoded.
std::string encodeFields(const Fields& fields);

}  // namespace lumora::testkit
