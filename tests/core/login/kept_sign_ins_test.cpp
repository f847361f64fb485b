// What a sign-in proves outlives the host and the restore: a pass a new
// password revoked stays revoked, a pass issued after it and an address
// where the account proved its password still count, after a restart of
// the host and an upgrade from the build that kept them in memory on the
// embedded engine. A restore signs out the sessions of accounts the
// archive lacks or holds as departed, on every host, and ends the sessions
// and passes of the accounts whose password it changes; one of an archive
// of the build before ends them all.
#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "backup/engines.h"
#include "platform/db/statement_count.h"
#include "platform/value/vb.h"
#include "runtime/access/known_browser.h"
#include "runtime/access/login_throttle.h"
#include "runtime/frame/shared_values.h"
#include "runtime/access/password.h"
#include "runtime/setup/install.h"
#include "testkit/cases.h"
#include "tests/core/login/sessions_fixture.h"

namespace lumora {
namespace {

using testkit::Browser;

const std::string kOffice = "10.0.0.7";
const std::string kHall = "10.0.0.8";
const std::string kElsewhere = "10.0.0.99";

enum class Event { Restart, Upgrade, Restore };

class KeptSignIns : public testkit::SessionsTest {
 protected:
  void SetUp() override {
    SessionsTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '总部', 0, 1)");
    addUser("clerk", "Clerk_1");
    addUser("guessed", "Guessed_1");
    signIn("admin", {"CHKHRS01", "CHKHRS03", "CHKHRS05"});
    exec("UPDATE ZQ_UserInfor SET UserPassWord = ? WHERE UserName = 'admin'", {runtime::hashPassword("Admin_1")});
    env_.settings.loginAddressFailuresBeforeDelay = 1;
  }
  bool sqlite() { return db().engine() == "sqlite"; }
  // The administrator gives clerk a new password on the account form.
  void setClerksPassword(const std::string& password) {
    auto admin = signedIn("admin", "Admin_1");
    ASSERT_THAT(postMultipart(*admin, "/PepoleInforDo.asp",
                              {{"AddOrEdit", "edit"}, {"UserName", "clerk"}, {"AccountState", "1"},
                               {"TureName", "新"}, {"UserPassWord", password}, {"PassWord", password},
                               {"birthday", ""}, {"DepartMentID", "1"}, {"Duty", ""}, {"sex", "女"}}),
                ::testing::HasSubstr(urlEncode("更新用户信息成功")));
  }

  // A sign-in of the account on the host from the address with the pass:
  // whether it got in, and the pass it left.
  std::pair<bool, std::string> signInAt(runtime::Environment& host, const std::string& account,
                                        const std::string& password, const std::string& address,
                                        const std::string& pass = "") {
    Browser b(host);
    Request::Init init;
    init.method = "POST";
    init.remoteAddr = address;
    init.path = "/loginverify.asp";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    if (!pass.empty()) init.headers.emplace_back("Cookie", std::string(runtime::kKnownBrowserCookie) + "=" + pass);
    init.body = testkit::encodeFields({{"UserName", account}, {"password", password}});
    Request request(std::move(init));
    Response response;
    runtime::Dispatcher(host, *host.pages).run(request, response, b.session);
    std::string left;
    for (const Cookie& c : response.cookies())
      if (iequals(c.name, runtime::kKnownBrowserCookie)) left = c.value;
    return {b.session.get("islongin").toText() == "true", left};
  }
  // The address waits on the host for the accounts not proven there: its
  // network's history gone (else a colleague new there is judged by his
  // own counts), a wrong password at an account there.
  void pause(runtime::Environment& host, const std::string& address) {
    const std::string history = "LoginFailures.history " + runtime::signInNetwork(address);
    host.sharedValues.remove(history);
    runtime::DatabaseSharedValues(db()).remove(history);
    ASSERT_FALSE(signInAt(host, "guessed", "x", address).first);
    ASSERT_FALSE(signInAt(host, "admin", "Admin_1", address).first) << address << " waits";
  }

  std::string databaseName() const { return db::ConnectionText::parse(connectString_).database; }
  std::filesystem::path archive() const { return dir_ / "archive.backup"; }
  void backUp() { backup::engineFor(connectString_)->backupTo(databaseName(), archive()); }
  // The archive goes in as the tool puts it in; the hosts' pooled
  // connections see the restored database.
  void restore() {
    const auto engine = backup::engineFor(connectString_);
    engine->restoreFrom(databaseName(), archive(), "a1b2c3", {"d4e5f6", "/srv/lumora/data/registry"}, {});
    engine->dropMarks(databaseName());
  }
  // The database as the build before left it: the stored version one
  // below, and on the embedded engine none of what a sign-in proves (the
  // host kept it in memory); then a start brings it forward.
  void upgrade() {
    exec("UPDATE OA_SchemaVersion SET Version = 21");
    if (sqlite())
      exec("DELETE FROM OA_SharedValue WHERE ValueName LIKE 'StaffSignIns.%' OR ValueName LIKE 'LoginFailures.%'");
    runtime::prepareDatabase(db(), uploadDir_);
  }
};

struct KeptCase {
  std::string name;
  Event event;
  // What counts afterwards: the pass issued after the new password, and
  // the office where the account proved it. The pass the new password
  // revoked never counts.
  bool laterPass, provenOffice;
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class WhatASignInProves : public KeptSignIns, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(WhatASignInProves, OutlivesTheHost) {
  KeptCase c = GetParam();
  // The build before kept them in the host's memory alone: its upgrade
  // cannot know them, and starts every account anew.
  if (c.event == Event::Upgrade && sqlite()) c.laterPass = c.provenOffice = false;
  const auto [in, revoked] = signInAt(env_, "clerk", "Clerk_1", kElsewhere);
  ASSERT_TRUE(in);
  if (c.event == Event::Restore) backUp();
  setClerksPassword("Clerk_2");
  const auto [again, later] = signInAt(env_, "clerk", "Clerk_2", kElsewhere, revoked);
  ASSERT_TRUE(again);
  ASSERT_TRUE(signInAt(env_, "clerk", "Clerk_2", kOffice).first) << "the office proven";

  switch (c.event) {
    case Event::Restart: break;
    case Event::Upgrade: upgrade(); break;
    case Event::Restore: restore(); break;
  }
  // The host starts afresh: nothing of the earlier one's memory.
  const auto host = secondHost();
  pause(*host, kOffice);
  pause(*host, kHall);
  // The restored account holds the archive's password. The passes are
  // tried in the hall, where the account never proved it.
  const std::string password = c.event == Event::Restore ? "Clerk_1" : "Clerk_2";
  EXPECT_FALSE(signInAt(*host, "clerk", password, kHall, revoked).first) << "the revoked pass";
  EXPECT_EQ(signInAt(*host, "clerk", password, kHall, later).first, c.laterPass) << "the later pass";
  EXPECT_FALSE(signInAt(*host, "clerk", password, kHall).first) << "no pass in the hall";
  EXPECT_EQ(signInAt(*host, "clerk", password, kOffice).first, c.provenOffice) << "the proven office";
}

INSTANTIATE_TEST_SUITE_P(Kept, WhatASignInProves,
                         ::testing::ValuesIn(std::vector<KeptCase>{
                             {"Restart", Event::Restart, true, true},
                             {"Upgrade", Event::Upgrade, true, true},
                             // The restore puts the older password back: the
                             // pass of the newer one goes with it.
                             {"RestoreOfAnOlderArchive", Event::Restore, false, true},
                         }),
                         [](const auto& info) { return info.param.name; });

// The first start that keeps them revokes every pass the build before
// issued on the embedded engine (one key signs the passes of both kinds),
// and only that start: a pass issued after it holds through the next.
TEST_F(KeptSignIns, TheUpgradeRevokesEveryEarlierPassOnce) {
  if (!sqlite()) GTEST_SKIP() << "a server engine kept the generations already";
  const std::string before = signInAt(env_, "clerk", "Clerk_1", kElsewhere).second;
  ASSERT_FALSE(before.empty());
  upgrade();
  auto host = secondHost();
  pause(*host, kHall);
  EXPECT_FALSE(signInAt(*host, "clerk", "Clerk_1", kHall, before).first) << "the pass of before";
  const auto [in, later] = signInAt(*host, "clerk", "Clerk_1", kElsewhere);
  ASSERT_TRUE(in);
  EXPECT_TRUE(signInAt(*host, "clerk", "Clerk_1", kHall, later).first) << "a pass of the new key";

  runtime::prepareDatabase(db(), uploadDir_);
  host = secondHost();
  pause(*host, kHall);
  EXPECT_TRUE(signInAt(*host, "clerk", "Clerk_1", kHall, later).first) << "the next start changes nothing";
}

// An address where an account proved its password was kept by its IPv6
// /64 before sign-ins counted by the /48: the upgrade reads each such
// proof as its /48's, keeping the latest of one /48's, so that no account
// loses the address, at any /64 of it.
TEST_F(KeptSignIns, TheUpgradeReadsAProvenSlash64AsItsSlash48) {
  const Date now = clock_.now();
  const auto prove = [&](const std::string& name, const Date& at) {
    exec("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime, FadeTime) VALUES (?, ?, 0, ?, ?)",
         {name, at.iso(), at, vb::dateAdd("d", env_.settings.knownBrowserDays, at)});
  };
  prove("LoginFailures.proved 2001:db8:7:1::/64 clerk", vb::dateAdd("d", -200, now));
  prove("LoginFailures.proved 2001:db8:7:2::/64 clerk", vb::dateAdd("d", -3, now));
  prove("LoginFailures.customer.proved 2001:db8:8:1::/64 kehu", vb::dateAdd("d", -3, now));
  prove("LoginFailures.proved 10.0.0.5 clerk", vb::dateAdd("d", -3, now));
  exec("UPDATE OA_SchemaVersion SET Version = 28");
  runtime::prepareDatabase(db(), uploadDir_);

  EXPECT_EQ(scalar("SELECT ValueText FROM OA_SharedValue WHERE ValueName = ?", {"LoginFailures.proved 2001:db8:7::/48 clerk"})
                .toText(),
            vb::dateAdd("d", -3, now).iso())
      << "the latest proof of the /48";
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue WHERE ValueName LIKE '%/64%'").toInt64(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue WHERE ValueName = ?",
                   {"LoginFailures.customer.proved 2001:db8:8::/48 kehu"})
                .toInt64(),
            1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue WHERE ValueName = ?", {"LoginFailures.proved 10.0.0.5 clerk"})
                .toInt64(),
            1)
      << "an IPv4 address stays as it was";
  const auto host = secondHost();
  pause(*host, "2001:db8:7:9::1");
  EXPECT_TRUE(signInAt(*host, "clerk", "Clerk_1", "2001:db8:7:9::1").first) << "proven at another /64 of the /48";
  pause(*host, "2001:db8:6:1::1");
  EXPECT_FALSE(signInAt(*host, "clerk", "Clerk_1", "2001:db8:6:1::1").first) << "another /48 is not";
}

// On the embedded engine a failed try writes nothing to the database, so
// a flood of them takes no write lock from the pages' saves; a success
// writes where the account proved its password.
TEST_F(KeptSignIns, OnTheEmbeddedEngineAFailedTryWritesNothing) {
  if (!sqlite()) GTEST_SKIP() << "a server engine keeps the counts in the table";
  env_.settings.loginAddressFailuresBeforeDelay = 50;
  signInAt(env_, "clerk", "guess", kOffice);  // the first reads of the page, once
  // and the installation's key, made once, that names such names' counts
  signInAt(env_, "nobody", "x", kOffice);
  const long long before = db::writesOnThisThread();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(signInAt(env_, "clerk", "guess" + std::to_string(i), kOffice).first);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(signInAt(env_, "nobody" + std::to_string(i), "x", kOffice).first);
  EXPECT_EQ(db::writesOnThisThread(), before);
  ASSERT_TRUE(signInAt(env_, "clerk", "Clerk_1", kOffice).first);
  EXPECT_EQ(query("SELECT ValueName FROM OA_SharedValue WHERE ValueName = ?", {"LoginFailures.proved " + kOffice + " clerk"})
                .recordCount(),
            1);
}

// What a view reads of the sign-in values once the cache time has passed:
// on a database server the generation and the restore mark; on the
// embedded engine, whose one host writes the generations, the mark alone,
// until another writer (a restore) leaves a new one: then the host reads
// the generations afresh, and a session the restored one ends is ended.
TEST_F(KeptSignIns, AViewReadsTheGenerationAgainOnlyWhereAnotherMayHaveWrittenIt) {
  auto desk = signedIn("clerk", "Clerk_1");
  ASSERT_TRUE(stillIn(*desk));
  // The own information form reads the account's row at every view.
  const auto statements = [&] {
    const long long before = db::statementsOnThisThread();
    get(*desk, "/MyInfor.asp");
    return db::statementsOnThisThread() - before;
  };
  const long long own = statements();  // within the cache time: the page's own
  for (int i = 0; i < 3; ++i) {
    passCacheTime();
    EXPECT_EQ(statements() - own, sqlite() ? 1 : 2) << i;
  }
  // As a restore leaves them: another generation, a new mark.
  exec("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime) VALUES (?, ?, 1, ?)",
       {"StaffSignIns.clerk", "restored", db::databaseNow()});
  exec("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime) VALUES (?, ?, 1, ?)"
       " ON CONFLICT (ValueName) DO UPDATE SET ValueText = excluded.ValueText",
       {std::string(config::kSignInsRestoredValue), "a-new-mark", db::databaseNow()});
  passCacheTime();
  EXPECT_FALSE(stillIn(*desk));
}

// After a restore every session is judged at its next request against the
// restored accounts: the account the archive lacks and the one it holds as
// departed are signed out on each host, staff and customer alike; the
// others stay.
TEST_F(KeptSignIns, ARestoreSignsOutWhatTheArchiveDoesNotAllow) {
  addUser("stays", "Stays_1");
  addUser("leaver", "Leaver_1", "3");
  const auto addCustomer = [&](const std::string& account) {
    exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
         " VALUES (?, '客户甲', ?, 'k@lumora.cn', '1')",
         {account, runtime::hashPassword("Kehu_1")});
  };
  addCustomer("kehu");
  backUp();
  exec("UPDATE ZQ_UserInfor SET AccountState = '1' WHERE UserName = 'leaver'");
  addUser("newcomer", "Newcomer_1");
  addCustomer("kehunew");
  const auto other = secondHost();
  auto stays = signedIn("stays", "Stays_1");
  auto leaver = signedIn("leaver", "Leaver_1");
  auto newcomer = signedIn("newcomer", "Newcomer_1");
  auto newcomerThere = signedIn("newcomer", "Newcomer_1", other.get());
  auto staysThere = signedIn("stays", "Stays_1", other.get());
  auto kehu = customerSignedIn("kehu", "Kehu_1");
  auto kehunew = customerSignedIn("kehunew", "Kehu_1");
  for (Browser* b : {stays.get(), leaver.get(), newcomer.get(), newcomerThere.get(), staysThere.get()})
    ASSERT_TRUE(stillIn(*b));

  restore();
  passCacheTime();
  EXPECT_TRUE(stillIn(*stays));
  EXPECT_TRUE(stillIn(*staysThere)) << "on the other host";
  EXPECT_FALSE(stillIn(*leaver)) << "departed in the archive";
  for (Browser* b : {newcomer.get(), newcomerThere.get()})
    for (const std::string page : {"/MenuMain.asp", "/messagelist.asp", "/PeopleList.asp"})
      EXPECT_THAT(get(*b, page), ::testing::HasSubstr(std::string(runtime::kEntryPageScript))) << page;
  EXPECT_TRUE(customerStillIn(*kehu));
  EXPECT_FALSE(customerStillIn(*kehunew)) << "a customer the archive lacks";
  EXPECT_FALSE(signInAt(env_, "newcomer", "Newcomer_1", kElsewhere).first);
  EXPECT_TRUE(stillIn(*stays)) << "judged once, and kept";
}

// A restore that changes an account's password ends its sessions and
// revokes its passes, as the change itself would, whenever they were
// opened, and keeps an unchanged account's; an archive of the build before
// (whose embedded engine kept no sign-ins with the accounts) ends every
// account's, the unchanged one's too.
struct RestoredCase {
  std::string name;
  bool ofTheBuildBefore;
};
void PrintTo(const RestoredCase& c, std::ostream* os) { *os << c.name; }

class Restored : public KeptSignIns, public ::testing::WithParamInterface<RestoredCase> {};

TEST_P(Restored, TheSessionsAndPassesOfWhatItChangesEnd) {
  const RestoredCase& c = GetParam();
  addUser("stays", "Stays_1");
  if (c.ofTheBuildBefore) {
    exec("UPDATE OA_SchemaVersion SET Version = 21");
    if (sqlite()) exec("DELETE FROM OA_SharedValue WHERE ValueName LIKE 'StaffSignIns.%' OR ValueName LIKE 'LoginFailures.%'");
  }
  backUp();
  if (c.ofTheBuildBefore) runtime::prepareDatabase(db(), uploadDir_);
  setClerksPassword("Clerk_2");
  auto clerk = signedIn("clerk", "Clerk_2");
  auto stays = signedIn("stays", "Stays_1");
  const std::string clerkPass = signInAt(env_, "clerk", "Clerk_2", kElsewhere).second;
  const std::string staysPass = signInAt(env_, "stays", "Stays_1", kElsewhere).second;
  ASSERT_FALSE(clerkPass.empty());
  ASSERT_FALSE(staysPass.empty());

  restore();
  // The hosts reopen, which brings an older schema forward.
  runtime::prepareDatabase(db(), uploadDir_);
  passCacheTime();
  const auto host = secondHost();
  pause(*host, kHall);
  EXPECT_FALSE(stillIn(*clerk)) << "the session opened with the newer password";
  EXPECT_FALSE(signInAt(*host, "clerk", "Clerk_1", kHall, clerkPass).first) << "the pass opened with it";
  EXPECT_TRUE(signInAt(*host, "clerk", "Clerk_1", kElsewhere).first) << "the archive's password signs in";
  EXPECT_EQ(stillIn(*stays), !c.ofTheBuildBefore) << "the unchanged account's session";
  EXPECT_EQ(signInAt(*host, "stays", "Stays_1", kHall, staysPass).first, !c.ofTheBuildBefore)
      << "the unchanged account's pass";
}

INSTANTIATE_TEST_SUITE_P(Kept, Restored,
                         ::testing::Values(RestoredCase{"ArchiveBeforeAPasswordChange", false},
                                           RestoredCase{"ArchiveOfTheBuildBefore", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
