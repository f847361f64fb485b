// What a delete frees in the upload folder while its file server has
// stopped: each road (a draft, a fetched mail with its folder, an account,
// a department) answers at once in its own words with its rows gone, and
// hands its files and folders on; they go once the folder answers, kept in
// the store so that a start after a stop removes what the stop left.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "platform/http/later_removals.h"
#include "platform/http/public_files.h"
#include "runtime/messages/mail_store.h"
#include "runtime/text/html.h"
#include "tests/support/stalled_uploads.h"
#include "testkit/mail_rows.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class FreedUploads : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    http::detail::forgetLaterRemovals();
    fs::create_directories(dir_ / "store");
    record_ = dir_ / "store" / std::string(http::kLaterRemovalsFile);
    http::keepLaterRemovals(record_, uploadDir_);
  }
  void TearDown() override {
    http::detail::forgetLaterRemovals();
    PageTest::TearDown();
  }
  void write(const std::string& relative) {
    fs::create_directories((uploadDir_ / relative).parent_path());
    std::ofstream(uploadDir_ / relative) << "x";
  }
  long long mail(const std::string& from, const std::string& to, const std::string& status,
                 const std::string& source = "") {
    return runtime::storeMail(db(), {.subject = Value("题"), .content = Value("<p>正文</p>"), .from = Value(from),
                                     .impDegree = Value("C"), .status = Value(status),
                                     .date = Value(Date{2026, 1, 4, 9, 5, 0}), .to = runtime::RecipientList(to),
                                     .source = Value(source)});
  }
  void attach(long long key, const std::string& file) {
    exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName) VALUES (?, 1, ?)", {key, file});
  }
  // What the store's record names, as it stands once it took every change.
  std::set<std::string> recorded() {
    http::detail::awaitLaterRemovalsKept();
    std::set<std::string> out;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) out.insert(line);
    return out;
  }
  // The host's later removals, once the folder answers: true when every
  // path is gone, and gone from the record, within the hang guard.
  bool removedOnceItAnswers(const std::vector<std::string>& relative) {
    const http::PublicFiles host({webRoot_}, uploadDir_, {});
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto left = [&] {
      const std::set<std::string> kept = recorded();
      for (const std::string& r : relative)
        if (fs::exists(fs::symlink_status(uploadDir_ / r)) || kept.contains(r)) return true;
      return false;
    };
    while (left())
      if (std::chrono::steady_clock::now() > guard) return false;
      else std::this_thread::yield();
    return true;
  }
  fs::path record_;
  std::string freedFolder_;  // a road's folder known once it is set up
};

struct Road {
  std::string name;
  std::function<std::function<Reply()>()> setUp;  // its rows and files, then the ask
  std::string answer;                             // in the answer's redirect
  std::string rowsLeft;                           // a count that the delete brings to 0
  std::vector<std::string> freed;                 // below the upload folder
};

TEST_F(FreedUploads, EachDeletePastTheBoundAnswersAndItsFilesGoOnceTheFolderAnswers) {
  addUser("u1", "pw", "1", "", 1);
  const std::vector<Road> roads = {
      {"ADraft",
       [&] {
         const long long key = mail("u1", "*u2-0-0-0*", "0");
         attach(key, "draft.doc");
         write("draft.doc");
         return [this, key] {
           signIn("u1");
           return get("/MulMessageDel.asp", {{"dellist", std::to_string(key)}, {"box", "drafts"}});
         };
       },
       "messagelist.asp", "SELECT COUNT(*) FROM ZQ_Email WHERE EmailStatus = '0'", {"draft.doc"}},
      {"AFetchedMailWithItsFolder",
       [&] {
         const long long key = mail("x@out.example", "*u1-0-0-0*", "1", "2");
         attach(key, "got.pdf");
         write("u1/" + std::to_string(key) + "/got.pdf");
         freedFolder_ = "u1/" + std::to_string(key);
         return [this, key] {
           signIn("u1");
           return get("/MulMessageDel.asp", {{"dellist", std::to_string(key)}, {"box", "inbox"}});
         };
       },
       "messagelist.asp", "SELECT COUNT(*) FROM ZQ_Email WHERE EmailSource = '2'", {}},
      {"AnAccount",
       [&] {
         addUser("u9", "pw", "1", "", 1);
         attach(mail("u1", "*u9-0-0-0*", "1"), "to-u9.doc");
         write("to-u9.doc");
         write("u9/7/kept.eml");
         return [this] {
           signIn("sa");
           return get("/PeopleDel.asp", {{"UserName", "u9"}});
         };
       },
       url::param("用户删除成功！"), "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'u9'", {"to-u9.doc", "u9"}},
      {"ADepartment",
       [&] {
         exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (40, '外', 0)");
         addUser("u8", "pw", "1", "", 40);
         write("u8/in.eml");
         return [this] {
           signIn("sa");
           return get("/DepartMentDel.asp", {{"DepartMentID", "40"}});
         };
       },
       url::param("部门删除成功！"), "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'u8'", {"u8"}},
  };
  std::vector<std::string> handedOn;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    freedFolder_.clear();
    const auto ask = road.setUp();
    std::vector<std::string> freed = road.freed;
    if (!freedFolder_.empty()) freed.push_back(freedFolder_);
    Reply r;
    {
      const testsupport::StalledUploads stopped(uploadDir_);
      r = ask();
    }
    EXPECT_THAT(r.location.value_or(""), HasSubstr(road.answer)) << r.body.substr(0, 400);
    EXPECT_TRUE(r.logLines.empty()) << r.logLines.front();
    for (const std::string& raw : std::vector<std::string>{"Write to file failed", "Error", uploadDir_.string()})
      EXPECT_THAT(r.body + r.location.value_or(""), Not(HasSubstr(raw)));
    EXPECT_EQ(scalar(road.rowsLeft).toInt64(), 0) << "the rows go at once";
    for (const std::string& f : freed) {
      EXPECT_TRUE(fs::exists(uploadDir_ / f)) << f << ": nothing is removed while the folder does not answer";
      EXPECT_TRUE(recorded().contains(f)) << f << " is kept for the later removals";
    }
    handedOn.insert(handedOn.end(), freed.begin(), freed.end());
  }
  EXPECT_TRUE(removedOnceItAnswers(handedOn)) << "removed, and forgotten by the record";
}

// A stop before the folder answers: the next start finds the draft's file
// in the store's record and removes it once the folder answers.
TEST_F(FreedUploads, ADraftsFileHandedOnGoesAfterARestart) {
  addUser("u1", "pw", "1", "", 1);
  signIn("u1");
  const long long key = mail("u1", "*u2-0-0-0*", "0");
  attach(key, "draft.doc");
  write("draft.doc");
  {
    const testsupport::StalledUploads stopped(uploadDir_);
    EXPECT_EQ(get("/MulMessageDel.asp", {{"dellist", std::to_string(key)}, {"box", "drafts"}}).location,
              "messagelist.asp");
  }
  EXPECT_EQ(recorded(), std::set<std::string>{"draft.doc"});
  http::detail::forgetLaterRemovals();  // the process ends
  http::keepLaterRemovals(record_, uploadDir_);  // the next start
  EXPECT_TRUE(removedOnceItAnswers({"draft.doc"}));
  EXPECT_FALSE(fs::exists(record_)) << "an empty record is none";
}

}  // namespace
}  // namespace lumora
