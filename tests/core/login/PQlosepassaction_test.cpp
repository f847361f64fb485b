// The forgotten-password request: which accounts may ask, the one row per
// account, and that no password is stored or shown.
#include <gmock/gmock.h>

#include <thread>
#include <vector>

#include "runtime/frame/page_runner.h"
#include "runtime/frame/shared_values.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Posts to LosePassAction.asp and checks the redirect, the rows of ZQ_LosePassword and the
// session. A request that is filed closes the window with a thank-you message, while a refused or
// waiting one returns to the form. Two checks stand before the filing: the post must come from the
// site's own form, and an address with too many unknown names has to wait. The waiting text is the
// one the login uses, and both pages are driven by the same clock and settings of the fixture.
const std::string kRefused =
    "MessageBoxReturn.asp?msg=" + urlEncode("您输入的用户名不存在，请重新输入。");
const std::string kStored =
    "MessageBoxClose.asp?msg=" + urlEncode("操作成功，请您耐心等待!<br>管理员会通知您所需的用户信息！");
const std::string kWait = "MessageBoxReturn.asp?msg=" + urlEncode("对不起,登录尝试过于频繁,请稍后再试!");

class LosePassword : public testkit::PageTest {
 protected:
  // One account for each state: 1 and 2 may file a request, 0 and 3 are answered as if the name
  // did not exist.
  void SetUp() override {
    PageTest::SetUp();
    addUser("zhang", "pw1", "1");
    addUser("wang", "pw2", "2");
    addUser("li", "pw0", "0");
    addUser("zhao", "pw3", "3");
  }
  Reply ask(const std::string& name, const std::string& remark) {
    return post("/LosePassAction.asp", {{"username", name}, {"Remark", remark}});
  }
  long long requests() { return scalar("SELECT COUNT(*) FROM ZQ_LosePassword").toInt64(); }
};

// The flag stored decides both expectations, the redirect and the number of rows, so a case cannot
// ask for one without the other.
struct AskCase {
  std::string name, user;
  bool stored;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// Keeps the 5000-character name of the OverLong case out of the failure output, where only the
// case's name is printed.
void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class AskCases : public LosePassword, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskCases, StoresOnlyForSystemAndNonSystemAccounts) {
  const AskCase& c = GetParam();
  const Reply r = ask(c.user, "电话 123");
  EXPECT_EQ(r.location, c.stored ? kStored : kRefused);
  EXPECT_EQ(requests(), c.stored ? 1 : 0);
  EXPECT_TRUE(r.logLines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Login, AskCases,
    ::testing::Values(AskCase{"System", "zhang", true}, AskCase{"NonSystem", "wang", true},
                      AskCase{"Applicant", "li", false}, AskCase{"Departed", "zhao", false},
                      AskCase{"Unknown", "nobody", false}, AskCase{"Empty", "", false},
                      AskCase{"OverLong", std::string(5000, 'z'), false},
                      AskCase{"Sql", "' OR '1'='1", false},
                      AskCase{"SqlComment", "zhang'--", false},
                      AskCase{"Markup", "<img src=x onerror=alert(1)>", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(LosePassword, SecondRequestRenewsTheRowAsTypedWithoutAPassword) {
  ask("zhang", "first");
  // The key is read before the second request, so that an update of the row can be told from a
  // delete followed by an insert.
  const Value key = scalar("SELECT ZQID FROM ZQ_LosePassword");
  // A password is planted in the row because a new request leaves the column empty anyway; only
  // this shows that renewing clears it.
  exec("UPDATE ZQ_LosePassword SET UserPassWord = 'old copy'");
  // The name in capitals finds the row of "zhang", yet the row then holds "ZHANG" as typed. The
  // remark is stored with its markup and quotes unchanged.
  EXPECT_EQ(ask("ZHANG", "second <b>'x'</b>").location, kStored);
  const db::Recordset rs = query("SELECT * FROM ZQ_LosePassword");
  ASSERT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs["ZQID"].toInt64(), key.toInt64());
  EXPECT_EQ(rs["UserName"].toText(), "ZHANG");
  EXPECT_EQ(rs["Remark"].toText(), "second <b>'x'</b>");
  EXPECT_EQ(rs["UserPassWord"].toText(), "");
  EXPECT_EQ(rs["SourceFrom"].toText(), "1");
}

TEST_F(LosePassword, OtherSourcesAreNotRenewed) {
  // Requests made on this page carry SourceFrom "1". The row with "2" has the same user but
  // another source, so the new request adds a second row beside it.
  exec("INSERT INTO ZQ_LosePassword (UserName, Remark, SourceFrom) VALUES ('zhang', 'portal', '2')");
  ask("zhang", "staff");
  EXPECT_EQ(requests(), 2);
}

TEST_F(LosePassword, ValuesInTheQueryStringCountAsMissing) {
  // The body is empty and the fields stand in the query string. The name therefore counts as
  // empty, which gives the same refusal as an unknown one.
  const Reply r = post("/LosePassAction.asp", {}, {{"username", "zhang"}, {"Remark", "x"}});
  EXPECT_EQ(r.location, kRefused);
  EXPECT_EQ(requests(), 0);
}

TEST_F(LosePassword, EmptyRemarkIsStoredAndTheSessionIsSignedOut) {
  // The session is signed in as somebody else first, so that the change of islongin to "false" can
  // be seen after the request is filed.
  signIn("boss");
  EXPECT_EQ(ask("wang", "").location, kStored);
  EXPECT_EQ(scalar("SELECT Remark FROM ZQ_LosePassword").toText(), "");
  EXPECT_EQ(session().get("islongin").toText(), "false");
}

// A page elsewhere can make a visitor's browser post here; such a post files
// nothing and leaves the session as it was. A page on another port of the
// host or a sibling name is elsewhere too; only the site's own form files.
TEST_F(LosePassword, AnotherSitesPostFilesNothing) {
  const std::string otherSite = "MessageBoxURL.asp?msg=" + urlEncode("对不起,请在本系统的找回密码页面提交!") +
                                "&url=losepassword.asp";
  // The caller's headers go in first and the content type is added to them, so each case lists
  // only the headers that tell where the post comes from.
  const auto askWith = [&](std::vector<std::pair<std::string, std::string>> headers) {
    Request::Init init;
    init.headers = std::move(headers);
    init.method = "POST";
    init.path = "/LosePassAction.asp";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields({{"username", "zhang"}, {"Remark", "x"}});
    return send(std::move(init));
  };
  // The first two cases are told by Sec-Fetch-Site; "same-site" is not enough, as a different port
  // also counts as that. The other three lack this header and are judged by Origin: "null" names
  // no site, and the last two name a host other than the one in Host.
  const std::vector<std::pair<std::string, std::string>> fromElsewhere[] = {
      {{"Sec-Fetch-Site", "cross-site"}},
      {{"Sec-Fetch-Site", "same-site"}, {"Origin", "http://oa.lumora.test:8081"}, {"Host", "oa.lumora.test"}},
      {{"Origin", "null"}},
      {{"Origin", "http://evil.test"}, {"Host", "oa.lumora.test"}},
      {{"Origin", "http://mail.lumora.test"}, {"Host", "oa.lumora.test"}}};
  for (const auto& headers : fromElsewhere) {
    // Signing in anew for each case keeps the rounds independent, so a case that signed the
    // session out would fail alone.
    signIn("boss");
    EXPECT_EQ(askWith(headers).location, otherSite);
    EXPECT_EQ(session().get("islongin").toText(), "true") << "nothing changes";
  }
  EXPECT_EQ(requests(), 0);
  EXPECT_EQ(askWith({{"Sec-Fetch-Site", "same-origin"}, {"Origin", "http://oa.lumora.test"},
                     {"Host", "oa.lumora.test"}}).location,
            kStored);
  EXPECT_EQ(requests(), 1);
}

// Unknown names count as the sign-in's: fifty make the address's requests
// for such names wait, also when they come at once, and one that waits is
// told so as the sign-in tells it and files nothing; a colleague's request
// there is judged by his own bounds and filed, and the sign-in from there
// waits for none of them.
TEST_F(LosePassword, UnknownNamesPauseOnlyUnknownNames) {
  const auto askFrom = [&](const std::string& address, const std::string& name) {
    Request::Init init;
    init.method = "POST";
    init.path = "/LosePassAction.asp";
    init.remoteAddr = address;
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields({{"username", name}, {"Remark", "x"}});
    return send(std::move(init));
  };
  std::vector<std::thread> threads;
  // The vector has its full size before the threads start. Each thread writes only its own element
  // and nothing is reallocated, so no lock is needed.
  std::vector<Reply> replies(120);
  for (int i = 0; i < 120; ++i)
    threads.emplace_back([&, i] {
      // Each thread builds its own request, response and session and runs the dispatcher directly,
      // so the threads share the environment with its counters, but no session. The index is
      // captured by value because the loop changes it while threads are running.
      Request request(Request::Init{.method = "POST", .path = "/LosePassAction.asp",
                                    .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                                    .body = testkit::encodeFields({{"username", "nobody" + std::to_string(i)},
                                                                   {"Remark", "x"}}),
                                    .remoteAddr = "10.6.6.6"});
      Response response;
      Session browser("LOSE" + std::to_string(i));
      runtime::Dispatcher(env_, *env_.pages).run(request, response, browser);
      replies[i].location = response.redirectTarget();
    });
  // All threads must be joined before replies is read, and before request and session objects of
  // the threads can be taken as finished.
  for (auto& t : threads) t.join();
  const auto told = std::count_if(replies.begin(), replies.end(), [](const Reply& r) { return r.location == kRefused; });
  // Exactly fifty of the 120 are told that the name is unknown, and the other seventy must wait.
  // If reading and raising the count were separate steps, threads arriving together could let more
  // than fifty through.
  EXPECT_EQ(told, 50);
  for (const Reply& r : replies) EXPECT_THAT(*r.location, testing::AnyOf(kRefused, kWait));
  const std::string key = "LoginFailures.unknown 10.6.6.6";
  // With sqlite the count is kept in the environment's shared values, with another engine in the
  // database, so the test has to look in the matching place.
  const std::optional<std::string> count =
      db().engine() == "sqlite" ? env_.sharedValues.get(key) : runtime::DatabaseSharedValues(db()).get(key);
  // The blank after the number belongs to the comparison: without it a count such as 501 would
  // match too.
  EXPECT_EQ(count.value_or("").substr(0, 3), "50 ") << "the rest waited";
  EXPECT_EQ(askFrom("10.6.6.6", "nobody").location, kWait) << "a further unknown name waits";
  EXPECT_EQ(askFrom("10.6.6.6", "zhang").location, kStored) << "a colleague's request is filed";
  EXPECT_EQ(requests(), 1);
  // This form names its field UserName where the others write username, so the sign-in must find
  // form fields whatever their letter case.
  Request::Init signIn{.method = "POST", .path = "/loginverify.asp",
                       .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                       .body = testkit::encodeFields({{"UserName", "zhang"}, {"password", "pw1"}}),
                       .remoteAddr = "10.6.6.6"};
  EXPECT_EQ(send(std::move(signIn)).location, "main.asp");
  // The fiftieth unknown name starts a pause of one second, and the attempts that waited have not
  // made it longer.
  clock_.advanceSeconds(1);
  EXPECT_EQ(askFrom("10.6.6.6", "nobody").location, kRefused) << "the pause over";
  // The unknown name just before has raised that count again, but wang is an account and is not
  // judged by it. His row and zhang's make two.
  EXPECT_EQ(askFrom("10.6.6.6", "wang").location, kStored);
  EXPECT_EQ(requests(), 2);
}

}  // namespace
}  // namespace lumora
