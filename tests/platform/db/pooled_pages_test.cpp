// The write pages behind a pooler in transaction mode (pgbouncer) answer
// as they do straight to the server, and no page fails: a statement a host
// keeps inside a transaction would be missing on the session the next
// transaction reaches there. Runs with LUMORA_TEST_DB=postgresql.
#include <gmock/gmock.h>

#include <atomic>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page_runner.h"
#include "testkit/page_test.h"
#include "tests/support/pg_pooler.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// How often each page is saved: a statement is kept at its second use,
// and then met in transactions that reach either server session.
constexpr int kSaves = 5;

class PooledPages : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (db().engine() != "postgresql") GTEST_SKIP() << "needs LUMORA_TEST_DB=postgresql";
    if (testsupport::PgPooler::program().empty()) GTEST_SKIP() << "needs pgbouncer (scripts/deps.sh --test)";
  }

  // Approvers of the vehicle process at its first node, the mail readers,
  // and an application waiting at that node for each save.
  void fill() {
    addUser("wang", "x", "1", "100*1*");
    addUser("zhou", "x", "1", "");
    exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, AuthorDuty,"
         " ProcessType, AgreeFinished, DisAgreeFinished) VALUES (-1, 1, '点1', 2, 0, '*100*', '1', '0', '0')");
    exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, AuthorDuty,"
         " ProcessType, AgreeFinished, DisAgreeFinished) VALUES (-1, 2, '点2', 0, 0, '*100*', '1', '1', '1')");
    for (int i = 0; i < kSaves; ++i)
      exec("INSERT INTO OA_Car_Apply (OAID, UserName, WorkStag) VALUES (?, 'zhou', 1)", {10 + i});
    const Value duty = scalar("SELECT Duty FROM ZQ_UserInfor WHERE UserName = 'wang'");
    signIn("wang", {"CHKCAR05", "CHKPMM07"});
    session().set("WorkPlanAuthor", "yes");
    exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = 'wang'",
         {duty.toText() + "," + scalar("SELECT Duty FROM ZQ_UserInfor WHERE UserName = 'wang'").toText()});
  }

  // Every answer of the three write pages, saved in turn, and what they
  // left in the database.
  std::vector<std::string> saveAll() {
    std::vector<std::string> out;
    const auto keep = [&](const std::string& page, const Reply& r) {
      out.push_back(page + " " + std::to_string(r.status) + " " + r.location.value_or("") + "\n" + r.body);
    };
    for (int i = 0; i < kSaves; ++i) {
      keep("approval", post("/OA_CheckDo.asp", {{"CurrentUsrID", "-1"},
                                                {"UsrID", std::to_string(10 + i)},
                                                {"CurrentStag", "1"},
                                                {"agree", "1"},
                                                {"OAIdea", "同意" + std::to_string(i)},
                                                {"operate", "1"}}));
      keep("mail", postMultipart("/MessageInforDo.asp",
                                 {{"EmailTo", "zhou"}, {"EmailSubject", "周报" + std::to_string(i)},
                                  {"EmailContent", "<p>内容</p>"}, {"ImpDegree", "C"}, {"EmailStatus", "1"},
                                  {"ContentPicture", ""}},
                                 {}));
      keep("plan", postMultipart("/workplan/CatlogDo.asp",
                                 {{"TypeID", "3"}, {"ZQID", ""}, {"ParentID", "0"}, {"Name", "计划" + std::to_string(i)},
                                  {"Content", "<p>内容</p>"}, {"SDate", "2026-2-1"}, {"EDate", "2026-02-28"},
                                  {"Fdate", ""}, {"NumberTime", "1"}, {"UserList", "zhou"}},
                                 {}));
    }
    for (const char* table : {"OA_CheckProcess", "ZQ_Email", "OA_Work_Plan"})
      out.push_back(std::string(table) + " " + scalar(std::string("SELECT COUNT(*) FROM ") + table).toText());
    out.push_back("waiting " + scalar("SELECT COUNT(*) FROM OA_Car_Apply WHERE WorkStag = 1").toText());
    return out;
  }
};

TEST_F(PooledPages, AnswerAsStraightToTheServer) {
  fill();
  const std::vector<std::string> straight = saveAll();
  for (std::size_t i = 0; i + 4 < straight.size(); ++i) ASSERT_THAT(straight[i], HasSubstr("msg=")) << straight[i];
  ASSERT_EQ(straight.back(), "waiting 0") << "every application moved on";

  resetDatabase();
  testsupport::PgPooler pooler(db::ConnectionText::parse(connectString_));
  reachDatabaseBy(pooler.text().str());
  newSession();
  fill();
  const std::vector<std::string> pooled = saveAll();
  ASSERT_EQ(pooled.size(), straight.size());
  for (std::size_t i = 0; i < pooled.size(); ++i) EXPECT_EQ(pooled[i], straight[i]) << i;
}

// Saves from several browsers at once, so that one host connection's
// transactions reach a server session other than the one its statements
// before them did: none fails.
TEST_F(PooledPages, SavesAtOnceAllSucceed) {
  fill();
  testsupport::PgPooler pooler(db::ConnectionText::parse(connectString_));
  reachDatabaseBy(pooler.text().str());
  constexpr int kBrowsers = 8;
  std::atomic<int> failed{0};
  std::string example;
  std::mutex m;
  std::vector<std::thread> browsers;
  for (int b = 0; b < kBrowsers; ++b)
    browsers.emplace_back([&, b] {
      Session own("POOLED-" + std::to_string(b));
      for (const char* key : {"UserName", "DepartMentID", "TureName", "OADuty", "islongin", "WorkPlanAuthor"})
        own.set(key, session().get(key));
      for (int i = 0; i < 3 * kSaves; ++i) {
        Request request(multipartRequest(
            i % 2 ? "/workplan/CatlogDo.asp" : "/MessageInforDo.asp",
            i % 2 ? Fields{{"TypeID", "3"}, {"ZQID", ""}, {"ParentID", "0"}, {"Name", "计划"}, {"Content", "内容"},
                           {"SDate", "2026-2-1"}, {"EDate", "2026-02-28"}, {"Fdate", ""}, {"NumberTime", "1"},
                           {"UserList", "zhou"}}
                  : Fields{{"EmailTo", "zhou"}, {"EmailSubject", "周报"}, {"EmailContent", "内容"},
                           {"ImpDegree", "C"}, {"EmailStatus", "1"}, {"ContentPicture", ""}},
            {}));
        Response response;
        runtime::Dispatcher(env_, *env_.pages).run(request, response, own);
        if (response.redirectTarget()) continue;
        ++failed;
        std::lock_guard lock(m);
        example = std::to_string(i) + ": " + response.body().substr(0, 300);
      }
    });
  for (std::thread& t : browsers) t.join();
  EXPECT_EQ(failed.load(), 0) << example;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Email WHERE EmailSubject = '周报'").toInt64(),
            kBrowsers * ((3 * kSaves + 1) / 2));
}

}  // namespace
}  // namespace lumora::testkit
