// Every page that sets or checks a password waits for its hash outside any
// transaction: run beside a gate whose helpers are all held, its hash
// waits, and a save of another user beside it is answered at once, never
// with "database is locked"; once the helpers go on, the page does what it
// does. The pages are found in the sources, so a page added later that
// hashes joins the table or fails here. The fixture refuses a hash made
// inside a transaction, so a page that did so fails as well.
#include <gmock/gmock.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/statement_count.h"
#include "platform/http/host.h"
#include "platform/mail/mail.h"
#include "platform/sys/eventlog.h"
#include "runtime/access/new_password.h"
#include "runtime/access/password.h"
#include "runtime/frame/page_runner.h"
#include "testkit/loopback.h"
#include "testkit/page_test.h"
#include "tests/core/login/counts_fixture.h"
#include "tests/core/login/held_hashers.h"
#include "lumora/source_dir.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;
using testkit::eventually;

constexpr int kHelpers = 2;

// The calls that take a turn at the hash gate, and the helpers over them
// that pages call.
const std::vector<std::string> kHashCalls = {"hashPassword",      "hashExactPassword",        "verifyPassword",
                                             "verifyExactPassword", "verifyPasswordOfNoAccount", "postedPasswordHash",
                                             "newPasswordHash",   "newExactPasswordHash"};
const std::map<std::string, std::string> kHelperFiles = {
    {"core/users/account_save.cpp", "passwordColumn"},
    {"messaging/statusbar/notifier_account.cpp", "checkNotifierAccount"},
    // Where the calls are made, and the host's start (no request).
    {"runtime/access/password.cpp", ""},
    {"runtime/access/new_password.cpp", ""},
    {"runtime/setup/install.cpp", ""},
};

bool calls(const std::string& text, const std::string& name) {
  return text.find(name) != std::string::npos && std::regex_search(text, std::regex("\\b" + name + "\\s*\\("));
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Callers {
  std::set<std::string> pages;    // page classes
  std::set<std::string> helpers;  // other files, relative to the source folder
};

// Every source file of the product that takes a hash turn, directly or
// through a helper over the calls.
Callers hashCallers() {
  const fs::path root = LUMORA_SOURCE_DIR;
  static const std::set<std::string> kNotProduct = {"tests", "bench", "testkit", "build", "web", "node_modules"};
  std::vector<std::string> names = kHashCalls;
  for (const auto& [file, helper] : kHelperFiles)
    if (!helper.empty()) names.push_back(helper);
  Callers out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.starts_with(".") || name.starts_with("build") || kNotProduct.contains(name))) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || it->path().extension() != ".cpp") continue;
    const std::string text = readText(it->path());
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return calls(text, n); })) continue;
    std::smatch page;
    if (std::regex_search(text, page, std::regex("void\\s+(PQ\\w+)::I_init")))
      out.pages.insert(page[1]);
    else
      out.helpers.insert(fs::relative(it->path(), root).string());
  }
  return out;
}

// Who posts the page.
enum class Poster { Visitor, Zhang, ResetAdministrator, UserAdministrator, ReviewAdministrator, Service, RoomKeeper };

// A page that hashes, its post, and what it does once its hash has run:
// the text its answer holds, and a value it changes. "{room}" and
// "{token}" in a field stand for a guarded room's key and a reset link's
// token.
struct HashingPage {
  std::string page;  // the class
  Poster poster;
  std::string path;
  Fields query, fields;
  bool multipart = false;
  std::string told;
  std::string changes;  // SQL of one value; empty for none
};
void PrintTo(const HashingPage& c, std::ostream* os) { *os << c.page; }

const std::string kZhangPassword = "SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'zhang'";
const std::string kRoomPassword = "Room_Pw1";

const std::vector<HashingPage>& hashingPages() {
  static const std::vector<HashingPage> pages = {
      {"PQmyinfordo", Poster::Zhang, "/MyInforDo.asp", {},
       {{"TureName", "张"}, {"UserPassWord", "NewPw_1"}, {"UserPassWordOK", "NewPw_1"}, {"birthday", ""}, {"Email", ""}},
       false, urlEncode("更新用户信息成功"), kZhangPassword},
      {"PQnewregisterdo", Poster::Visitor, "/NewRegisterDo.asp", {},
       {{"UserName", "newbie"}, {"TureName", "新人"}, {"birthday", ""}, {"UserPassWord", "Pw_123"},
        {"PassWord", "Pw_123"}, {"DepartMentID", "1"}},
       false, "", "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'newbie'"},
      {"PQpepoleinfordo", Poster::UserAdministrator, "/PepoleInforDo.asp", {},
       {{"AddOrEdit", "add"}, {"UserName", "xin"}, {"AccountState", "1"}, {"TureName", "新"}, {"UserPassWord", "Pw_123"},
        {"PassWord", "Pw_123"}, {"birthday", ""}, {"DepartMentID", "1"}, {"Duty", ""}},
       true, urlEncode("新建用户信息成功"), "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'xin'"},
      {"PQpepoleregisteri", Poster::ReviewAdministrator, "/PepoleRegisterInforDo.asp", {},
       {{"AddOrEdit", "add"}, {"UserName", "xin"}, {"AccountState", "1"}, {"TureName", "新"}, {"UserPassWord", "Pw_123"},
        {"PassWord", "Pw_123"}, {"DepartMentID", "1"}, {"Duty", ""}},
       false, urlEncode("新建用户信息成功"), "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'xin'"},
      {"PQpeoplosepassres", Poster::ResetAdministrator, "/PeopLosePasswordReset.asp", {},
       {{"ZQID", "1"}, {"Reset", "重置密码"}}, false, "新密码：",
       "SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'wang'"},
      {"PQusrnewrowdo", Poster::Service, "/Usr_NewRowDo.asp", {},
       {{"TableType", "C"}, {"CurrentUsrID", "ZQ_Customer"}, {"addoreditinfo", "add"}, {"UserName", "kh_new"},
        {"TureName", "客户"}, {"EmailAddress", "kehu@lumora.cn"}, {"UserPassWord", "Pass_1"}, {"myzdsm", "0"}},
       true, urlEncode("成功新建客户资料！"), "SELECT COUNT(*) FROM ZQ_Customer WHERE UserName = 'kh_new'"},
      {"PQhomenewcustomer2", Poster::Visitor, "/HomeNewCustomerDO.asp", {},
       {{"addoreditinfo", "add"}, {"UserName", "kh_reg"}, {"TureName", "客户"}, {"UserPassWord", "Pass_1"},
        {"PassWord", "Pass_1"}, {"EmailAddress", "kehu@lumora.cn"}, {"myzdsm", "0"}},
       true, "", "SELECT COUNT(*) FROM ZQ_Customer WHERE UserName = 'kh_reg'"},
      {"PQSysresetpassword", Poster::Visitor, "/customerhome/systemfile/ResetPassword.asp", {}, {{"token", "{token}"}},
       false, "您的新密码：", "SELECT UserPassWord FROM ZQ_Customer WHERE UserName = 'kehu01'"},
      {"PQChaoaroomlist", Poster::RoomKeeper, "/ChatMeeting/OA_RoomList.asp", {},
       {{"status", "save"}, {"txt_OAID", ""}, {"txt_Name", "室"}, {"txt_Subject", "议题"}, {"txt_PassWord", "Room_1"}},
       false, "", "SELECT COUNT(*) FROM OA_ChatRoom"},
      {"PQloginverify", Poster::Visitor, "/loginverify.asp", {}, {{"UserName", "zhang"}, {"password", "Secret_1"}},
       false, "main.asp", ""},
      {"PQSyslogin", Poster::Visitor, "/customerhome/systemfile/login.asp", {{"action", "login"}},
       {{"username", "kehu01"}, {"password", "Kehu_pw1"}}, false, urlEncode("登录成功！"), ""},
      {"PQChaispassword", Poster::Zhang, "/ChatMeeting/ISPassword.asp", {{"action", "CheckPass"}},
       {{"OAID", "{room}"}, {"PassWord", kRoomPassword}}, false, "chat.asp", ""},
      {"PQcilentconnectio", Poster::Visitor, "/CilentConnection.asp", {},
       {{"UserName", "zhang"}, {"PassWord", "Secret_1"}}, false, "OK", ""},
      {"PQclientlogin", Poster::Visitor, "/ClientLogin.asp", {}, {{"UserName", "zhang"}, {"PassWord", "Secret_1"}},
       false, "name=\"token\"", ""},
      {"PQcilentmonitor", Poster::Visitor, "/CilentMonitor.asp", {},
       {{"UserName", "zhang"}, {"PassWord", "Secret_1"}, {"DisContent", "*EMAIL*"}}, false, "", ""},
  };
  return pages;
}

// The list is the sources' own: every page class that takes a hash turn
// has its case, and no case names a page that does not.
TEST(HashingPages, AreEveryPageThatTakesAHashTurn) {
  const Callers found = hashCallers();
  std::set<std::string> listed;
  for (const HashingPage& c : hashingPages()) {
    listed.insert(c.page);
    const runtime::PageRegistry::Entry* entry = testkit::allPages().byAddress(c.path);
    ASSERT_NE(entry, nullptr) << c.path;
    EXPECT_EQ(entry->className, c.page) << c.path;
  }
  EXPECT_EQ(found.pages, listed);
  std::set<std::string> known;
  for (const auto& [file, helper] : kHelperFiles) known.insert(file);
  // A new helper over the calls names itself here, so that its pages are found.
  EXPECT_EQ(found.helpers, known);
}

class HashWaits : public testkit::CountsTest, public ::testing::WithParamInterface<HashingPage> {
 protected:
  void SetUp() override {
    CountsTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(testkit::startHashHelpers(kHelpers));
    runtime::setPasswordHashWait(std::chrono::seconds(60));
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '总部', 0, 1)");
    addUser("zhang", "Secret_1");
    addUser("wang", "Secret_2");
    host_.emplace(testkit::loopbackHostOptions(), pages_, store_);
    host_->start();
  }
  void TearDown() override {
    release();
    for (auto& t : held_)
      if (t.joinable()) t.join();
    host_.reset();
    runtime::setPasswordHashWait(runtime::kDefaultPasswordHashWait);
    PageTest::TearDown();
  }
  // Every helper busy with a hash and stopped: a hash asked for now waits.
  void saturate() {
    const std::string stored = scalar(kZhangPassword).toText();
    ASSERT_NO_FATAL_FAILURE(helpers_.hold(kHelpers));
    runtime::resetPasswordHashPeak();
    for (int i = 0; i < kHelpers; ++i) held_.emplace_back([stored] { runtime::verifyPassword("x", stored); });
    ASSERT_TRUE(eventually([] { return runtime::passwordHashLoad().peak == kHelpers; }));
  }
  void release() { helpers_.release(); }
  // The page's poster, and what its post names.
  void prepare(const HashingPage& c, Fields& fields) {
    for (auto& [name, value] : fields) {
      if (value == "{room}") {
        exec("INSERT INTO OA_ChatRoom (Name, Subject, UserName, persons, PassWord) VALUES ('室', '题', 'zhang', 0, ?)",
             {runtime::hashExactPassword(kRoomPassword)});
        value = db().lastInsertId("OA_ChatRoom").toText();
      }
      if (value == "{token}") value = resetToken("kehu01");
    }
    exec("INSERT INTO ZQ_Customer (UserName, UserPassWord, EmailAddress, AccountState) VALUES ('kehu01', ?, ?, '1')",
         {runtime::hashPassword("Kehu_pw1"), "kehu01@lumora.cn"});
    switch (c.poster) {
      case Poster::Visitor: break;
      case Poster::Zhang: signIn("zhang"); break;
      case Poster::ResetAdministrator:
        exec("INSERT INTO ZQ_LosePassword (ZQID, UserName, UserPassWord, Remark, SourceFrom) VALUES (1, 'wang', '', '电话', 0)");
        signIn("admin", {"CHKHRS01"}, 1);
        break;
      case Poster::UserAdministrator: signIn("admin", {"CHKHRS03"}); break;
      case Poster::ReviewAdministrator: signIn("admin", {"CHKHRS01"}); break;
      case Poster::Service: signIn("service", {"CHKQAA01"}); break;
      case Poster::RoomKeeper: signIn("keeper", {"CHKEHY01"}); break;
    }
  }
  // A live reset link of the customer, as the mail of the lost password
  // carries it.
  std::string resetToken(const std::string& account) {
    const std::string token = runtime::randomPassword(32);
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    shared().set(std::string("PortalReset.") + hex, Date{2026, 1, 5, 9, 3, 9}.iso() + " " + account);
    return token;
  }
  Reply run(const HashingPage& c, const Fields& fields) {
    if (c.multipart) return postMultipart(c.path, fields, {}, c.query);
    return post(c.path, fields, c.query);
  }
  // wuqiang saves his own information over the host, in his own session.
  testkit::LoopbackReply saveBeside(const std::string& cookie) {
    const std::string body = testkit::encodeFields({{"TureName", "吴强"}, {"UserPassWord", ""}, {"UserPassWordOK", ""},
                                                    {"birthday", ""}, {"Email", ""}});
    return testkit::exchange(host_->port(), "POST /MyInforDo.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                            "Cookie: " + cookie + "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }

  runtime::Dispatcher pages_{env_, testkit::allPages()};
  http::SessionStore store_;
  std::optional<http::HttpHost> host_;
  testkit::HeldHelpers helpers_;
  std::vector<std::thread> held_;
};

TEST_P(HashWaits, ASaveBesideThePageNeverWaitsForItsHash) {
  const HashingPage& c = GetParam();
  const std::string wuqiang = heldSession(store_, "wuqiang");
  newSession();
  Fields fields = c.fields;
  prepare(c, fields);
  const std::string before = c.changes.empty() ? "" : scalar(c.changes).toText();
  saturate();

  std::atomic<bool> answered = false;
  Reply reply;
  std::thread page([&] {
    reply = run(c, fields);
    answered = true;
  });
  // The page's hash waits behind the held ones (or the page has answered
  // without waiting, which the checks below report).
  EXPECT_TRUE(eventually([&] { return runtime::passwordHashLoad().waiting > 0 || answered; }));
  EXPECT_FALSE(answered) << "the page answered without waiting for its hash: " << reply.location.value_or("")
                         << reply.body.substr(0, 300);

  const testkit::LoopbackReply beside = saveBeside(wuqiang);
  EXPECT_THAT(beside.head, HasSubstr(urlEncode("更新用户信息成功"))) << beside.head << beside.body.substr(0, 300);
  EXPECT_THAT(beside.body, Not(HasSubstr("database is locked")));
  EXPECT_FALSE(answered) << "the save beside was answered while the page still waited";

  release();
  page.join();
  for (auto& t : held_) t.join();
  held_.clear();
  const std::string answer = reply.location.value_or("") + reply.body;
  EXPECT_THAT(answer, Not(HasSubstr("Error"))) << answer.substr(0, 400);
  if (!c.told.empty()) {
    EXPECT_THAT(answer, HasSubstr(c.told)) << answer.substr(0, 400);
  }
  if (!c.changes.empty()) {
    EXPECT_NE(scalar(c.changes).toText(), before) << answer.substr(0, 400);
  }
}

// A page that sets a password and gets no turn within the wait bound says
// so and stores nothing; it has opened no transaction to roll back.
class PasswordsSet : public HashWaits {};

TEST_P(PasswordsSet, WithoutATurnTheyAreToldAndNothingIsStored) {
  const HashingPage& c = GetParam();
  Fields fields = c.fields;
  prepare(c, fields);
  const std::string before = scalar(c.changes).toText();
  saturate();
  runtime::setPasswordHashWait(std::chrono::milliseconds(200));
  const long long transactions = db::writeTransactionsOnThisThread();
  const Reply refused = run(c, fields);
  const std::string answer = refused.location.value_or("") + refused.body;
  EXPECT_TRUE(answer.find(std::string(runtime::kPasswordNotSetText)) != std::string::npos ||
              answer.find(urlEncode(runtime::kPasswordNotSetText)) != std::string::npos)
      << answer.substr(0, 400);
  EXPECT_THAT(answer, Not(HasSubstr("Error")));
  EXPECT_EQ(scalar(c.changes).toText(), before) << "nothing stored";
  EXPECT_EQ(db::writeTransactionsOnThisThread(), transactions) << "no transaction begun";
}

INSTANTIATE_TEST_SUITE_P(EveryPage, HashWaits, ::testing::ValuesIn(hashingPages()),
                         [](const auto& info) { return info.param.page; });

// The pages that store a password (the sign-ins' refusals are the
// throttle's).
std::vector<HashingPage> settingPages() {
  std::vector<HashingPage> out;
  for (const HashingPage& c : hashingPages())
    if (!c.changes.empty()) out.push_back(c);
  return out;
}
INSTANTIATE_TEST_SUITE_P(EveryPage, PasswordsSet, ::testing::ValuesIn(settingPages()),
                         [](const auto& info) { return info.param.page; });

// ---- The rule itself ----

class HashInTransaction : public testkit::PageTest {};

// A hash or a mail asked for while the thread holds a transaction open is
// refused in the tests; outside one, or in an upgrade that holds the
// database on purpose, it runs. Reported, it runs and is logged once.
TEST_F(HashInTransaction, IsRefusedInTheTestsAndLoggedOnceInTheServer) {
  const std::string stored = runtime::hashPassword("Pw_1");
  mail::FakeMailSender sender;
  {
    auto tx = db().begin();
    EXPECT_EQ(db::openTransactionsOnThisThread(), 1);
    {
      auto inner = db().begin();
      EXPECT_EQ(db::openTransactionsOnThisThread(), 1) << "an inner level is the same transaction";
      inner.commit();
    }
    EXPECT_THROW(runtime::hashPassword("Pw_2"), db::WaitInTransactionRefused);
    EXPECT_THROW(runtime::verifyPassword("Pw_1", stored), db::WaitInTransactionRefused);
    EXPECT_THROW(sender.send({}), db::WaitInTransactionRefused);
    {
      const db::WaitsHeldOnPurpose upgrade;
      EXPECT_TRUE(runtime::verifyPassword("Pw_1", stored));
    }
    tx.rollback();
  }
  EXPECT_EQ(db::openTransactionsOnThisThread(), 0);
  EXPECT_TRUE(runtime::verifyPassword("Pw_1", stored));
  EXPECT_TRUE(sender.send({}));
  {
    auto tx = db().begin();
    tx.commit();
  }
  EXPECT_EQ(db::openTransactionsOnThisThread(), 0) << "a commit ends it too";

  sys::MemoryEventLog server;
  db::setWaitInTransaction(db::WaitInTransaction::Reported, &server);
  {
    auto tx = db().begin();
    EXPECT_TRUE(runtime::verifyPassword("Pw_1", stored));
    EXPECT_FALSE(runtime::verifyPassword("Pw_2", stored));
    tx.rollback();
  }
  db::setWaitInTransaction(db::WaitInTransaction::Refused);
  EXPECT_EQ(server.errors().size(), 1u);
  EXPECT_THAT(server.errors(), testing::Contains(HasSubstr("a password hash waited")));
}

}  // namespace
}  // namespace lumora
