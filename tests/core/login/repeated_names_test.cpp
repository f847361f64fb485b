// A name that is no one's, sent again and again from one address (a
// departed colleague's notifier left running, a script, a browser resending
// one form), on every page that takes a name: it is the one failure it was,
// it pauses only itself there, a real user's reset request at that address
// is filed all the while, and its answers take the hashes an account's
// take. Guessers who change the name or the password at each try are
// paused as before.
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/access/password.h"
#include "runtime/frame/shared_values.h"
#include "testkit/page_test.h"
#include "tests/core/login/counts_fixture.h"
#include "tests/core/login/name_pages.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::Fields;
using testkit::Reply;

const std::string kOffice = "10.0.0.7";

using Page = testkit::NamePage;
using testkit::hashes;
using testkit::isCustomers;
const auto& kPageNames = testkit::kNamePages;

// The wait the sign-ins and the reset pages tell, with or without minutes.
const std::string kWaitText = urlEncode("对不起,登录尝试过于频繁,请");
const std::string kStaffStored =
    "MessageBoxClose.asp?msg=" + urlEncode("操作成功，请您耐心等待!<br>管理员会通知您所需的用户信息！");

class RepeatedNames : public testkit::CountsTest {
 protected:
  void SetUp() override {
    CountsTest::SetUp();
    // The pages' clock moves only when the test moves it: a pause is told
    // at once rather than waited out.
    env_.settings.loginWaitSeconds = 0;
    // No sender takes a mail here: a portal reset that gets as far as its
    // mail is reported as a failed send.
    env_.settings.smtpHost = "127.0.0.1";
    env_.settings.smtpPort = 1;
    addUser("zhang", "Secret_1");
    addUser("wang", "Secret_2");
    // Deleted: his name is no one's.
    addUser("departed", "Secret_d");
    exec("DELETE FROM ZQ_UserInfor WHERE UserName = 'departed'");
    exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
         " VALUES ('kehu1', '客户甲', ?, 'k@lumora.cn', '1')",
         {runtime::hashPassword("Kehu_pw1")});
    // The office has a history, so that its failures count against its week.
    for (int k = 0; k < 3; ++k) {
      addUser("hist" + std::to_string(k), "Secret_h");
      EXPECT_EQ(run(Page::SignIn, "hist" + std::to_string(k), "Secret_h", kOffice).location, "main.asp");
    }
  }
  Reply run(Page page, const std::string& name, const std::string& password, const std::string& address) {
    newSession();
    return send(testkit::namePageRequest(page, name, password, address));
  }
  long long hashesRun() { return runtime::passwordHashLoad().run; }
  static std::string prefix(bool customers) { return customers ? "LoginFailures.customer." : "LoginFailures."; }
  // The address's count of names that are no one's, and the network's
  // failures of the week.
  long long unknownAt(bool customers, const std::string& address) {
    return failures(prefix(customers) + "unknown " + address);
  }
  long long weekAt(const std::string& address) { return failures("LoginFailures.failed " + address); }
  // A real user's reset requests at the address: wang's for the
  // administrator, filed; kehu1's mail, sent for.
  void realUsersAskAt(const std::string& address, const std::string& when) {
    SCOPED_TRACE(when);
    const long long filed = scalar("SELECT COUNT(*) FROM ZQ_LosePassword").toInt64();
    EXPECT_EQ(run(Page::StaffReset, "wang", "", address).location, kStaffStored);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_LosePassword").toInt64(), filed == 0 ? 1 : filed);
    const Reply mailed = run(Page::PortalReset, "kehu1", "", address);
    EXPECT_FALSE(mailed.location.has_value()) << *mailed.location;
    EXPECT_THAT(mailed.body, HasSubstr("Routine : PQSyslosepassacti.cdonts"));
  }
};

// ---- One name, again and again ----

struct RepeatCase {
  Page page;
  long long every;  // seconds between its requests
};
std::string nameOf(const RepeatCase& c) {
  return std::string(kPageNames[static_cast<int>(c.page)]) + "Every" + std::to_string(c.every) + "Seconds";
}
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << nameOf(c); }

class Repeats : public RepeatedNames, public ::testing::WithParamInterface<RepeatCase> {};

// Over four hours, the one name counts once in the address's count of such
// names and once in the office's week, whatever answer it gets; real
// users' reset requests at the address, after a minute, an hour and four
// hours, are filed each time.
TEST_P(Repeats, CountOnceAndLeaveTheResetPagesToRealUsers) {
  const RepeatCase& c = GetParam();
  const bool customers = isCustomers(c.page);
  // The departed colleague's name at the staff's pages, a staff name at the
  // portal's.
  const std::string name = customers ? "zhang" : "departed";
  const long long week = weekAt(kOffice);
  long long most = 0;
  const long long hours = 4 * 3600;
  for (long long at = 0; at <= hours; at += c.every) {
    run(c.page, name, "Secret_d", kOffice);
    most = std::max(most, unknownAt(customers, kOffice));
    for (const long long checkpoint : {60LL, 3600LL, hours})
      if (at <= checkpoint && checkpoint < at + c.every) realUsersAskAt(kOffice, std::to_string(checkpoint) + " s on");
    clock_.advanceSeconds(c.every);
  }
  EXPECT_EQ(most, 1) << "the address's count of names that are no one's";
  EXPECT_EQ(weekAt(kOffice) - week, 1) << "the office's failures of the week";
  EXPECT_EQ(unknownAt(!customers, kOffice), 0) << "the other portal's count";
}

std::vector<RepeatCase> repeatCases() {
  std::vector<RepeatCase> out;
  for (int p = 0; p < 7; ++p)
    for (const long long every : {10LL, 60LL, 300LL}) out.push_back({static_cast<Page>(p), every});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Names, Repeats, ::testing::ValuesIn(repeatCases()),
                         [](const auto& info) { return nameOf(info.param); });

// A name that is no one's again after its own count has faded is a failure
// of late again, but not again in the week; the name as accounts are
// compared is the one name; and past the week's names that fit, a new name
// still counts once while its own count stands.
TEST_F(RepeatedNames, ANameCountsAgainOnceItsCountHasFadedButOnceAWeek) {
  env_.settings.loginAddressFailuresBeforeDelay = 1000;
  const long long week = weekAt(kOffice);
  run(Page::SignIn, "departed", "x", kOffice);
  clock_.advanceSeconds(3600);  // its count of one, halved away
  run(Page::SignIn, "departed", "x", kOffice);
  EXPECT_EQ(unknownAt(false, kOffice), 1) << "once more of late";
  EXPECT_EQ(weekAt(kOffice) - week, 1) << "still once in the week";
  run(Page::SignIn, "DEPARTED ", "x", kOffice);
  EXPECT_EQ(unknownAt(false, kOffice), 1) << "another letter case, trailing blanks: the same name";
  // Sixty-four names fill the week's list, this one among them.
  for (int i = 0; i < 70; ++i) {
    run(Page::SignIn, "ghost" + std::to_string(i), "x", kOffice);
    run(Page::SignIn, "ghost" + std::to_string(i), "x", kOffice);
    clock_.advanceSeconds(60);
  }
  EXPECT_EQ(weekAt(kOffice) - week, 71);
}

// A name typed where a password belongs, at every page that takes a name:
// the counts keep a keyed digest of it, never the name, nor anything of
// the password sent with it.
TEST_F(RepeatedNames, NothingOfWhatWasTypedIsKept) {
  if (db().engine() == "sqlite") GTEST_SKIP() << "the embedded engine keeps the counts in the host's memory";
  for (int p = 0; p < 7; ++p)
    for (int i = 0; i < 3; ++i) run(static_cast<Page>(p), "Typed_Secret_9", "Other_Secret_8", kOffice);
  EXPECT_GT(scalar("SELECT COUNT(*) FROM OA_SharedValue WHERE ValueName LIKE 'LoginFailures.%nobod%'").toInt64(), 0);
  for (const std::string typed : {"typed_secret_9", "other_secret_8"})
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_SharedValue WHERE LOWER(ValueName) LIKE ? OR LOWER(ValueText) LIKE ?",
                     {"%" + typed + "%", "%" + typed + "%"})
                  .toInt64(),
              0)
        << typed;
}

// ---- Guessers ----

// A guesser at the address: new unknown names each try (with one password,
// or a new one each), one account with a new password each try, accounts
// in turn with a wrong password each, or one unknown name with a new
// password each try.
enum class Guess { NewNames, NewNamesNewPasswords, OneAccountNewPasswords, AccountsInTurn, OneNameNewPasswords };
const char* const kGuessNames[] = {"NewNames", "NewNamesNewPasswords", "OneAccountNewPasswords", "AccountsInTurn",
                                   "OneNameNewPasswords"};
struct GuessCase {
  Page page;
  Guess guess;
};
std::string nameOf(const GuessCase& c) {
  return std::string(kPageNames[static_cast<int>(c.page)]) + "_" + kGuessNames[static_cast<int>(c.guess)];
}
void PrintTo(const GuessCase& c, std::ostream* os) { *os << nameOf(c); }

class Guessers : public RepeatedNames, public ::testing::WithParamInterface<GuessCase> {};

constexpr int kAddressLimit = 12;

// Tries one after another, the clock still: the first told to wait is the
// one past the count that judges it, the address's for names or accounts
// that change, the name's or the account's own (as an account's from an
// address it never signed in from) for one that does not; the tries after
// it wait too, untested.
TEST_P(Guessers, ArePausedByTheCountThatJudgesThem) {
  const GuessCase& c = GetParam();
  env_.settings.loginAddressFailuresBeforeDelay = kAddressLimit;
  const bool customers = isCustomers(c.page);
  const int limit = env_.settings.loginFailuresBeforeDelay;
  for (int k = 0; k < kAddressLimit + 3; ++k) {
    if (customers) {
      exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
           " VALUES (?, '客户', ?, 'k@lumora.cn', '1')",
           {"guessed" + std::to_string(k), runtime::hashPassword("Pw_right")});
    } else {
      addUser("guessed" + std::to_string(k), "Pw_right");
    }
  }
  const std::string address = "10.0.3.3";
  const auto nameAt = [&](int i) {
    switch (c.guess) {
      case Guess::NewNames:
      case Guess::NewNamesNewPasswords: return "nobody" + std::to_string(i);
      case Guess::OneAccountNewPasswords: return std::string("guessed0");
      case Guess::AccountsInTurn: return "guessed" + std::to_string(i);
      case Guess::OneNameNewPasswords: return std::string("nobody");
    }
    return std::string();
  };
  const bool newPasswords = c.guess != Guess::NewNames && c.guess != Guess::AccountsInTurn;
  const int expected = c.guess == Guess::NewNames || c.guess == Guess::NewNamesNewPasswords || c.guess == Guess::AccountsInTurn
                           ? kAddressLimit
                           : limit;
  int firstWait = -1;
  for (int i = 0; i < kAddressLimit + 3; ++i) {
    const long long before = hashesRun();
    const Reply r = run(c.page, nameAt(i), newPasswords ? "guess" + std::to_string(i) : "guess", address);
    const bool waited = hashes(c.page) ? hashesRun() == before
                                       : r.location && r.location->find(kWaitText) != std::string::npos;
    if (hashes(c.page) && (c.page == Page::SignIn || c.page == Page::Portal))
      EXPECT_EQ(waited, r.location && r.location->find(kWaitText) != std::string::npos) << i << " " << *r.location;
    if (waited && firstWait < 0) firstWait = i;
    if (firstWait >= 0) EXPECT_TRUE(waited) << i << ": paused from " << firstWait;
  }
  EXPECT_EQ(firstWait, expected);
}

std::vector<GuessCase> guessCases() {
  std::vector<GuessCase> out;
  for (const Page page : {Page::Handshake, Page::SignIn, Page::Portal})
    for (int g = 0; g < 5; ++g) out.push_back({page, static_cast<Guess>(g)});
  // The reset pages take names alone.
  for (const Page page : {Page::StaffReset, Page::PortalReset})
    for (const Guess g : {Guess::NewNames, Guess::OneNameNewPasswords}) out.push_back({page, g});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Names, Guessers, ::testing::ValuesIn(guessCases()),
                         [](const auto& info) { return nameOf(info.param); });

// ---- What an answer costs ----

// A name that is no one's sent again and again and a real account with
// the same wrong password sent as often, each from an address of its own:
// at the notifier's handshake and at the portal's sign-in both take the
// same hashes, at full speed and once every ten seconds for an hour, so
// their answers take the same time and tell nothing of which is real.
TEST_F(RepeatedNames, ANameThatIsNoOnesTakesTheHashesARealPairTakes) {
  for (const Page page : {Page::Handshake, Page::Portal}) {
    const bool customers = isCustomers(page);
    const std::string real = customers ? "kehu1" : "wang";
    for (const long long every : {0LL, 10LL}) {
      SCOPED_TRACE(std::string(kPageNames[static_cast<int>(page)]) + " every " + std::to_string(every) + " s");
      const std::string tag = std::to_string(static_cast<int>(page)) + "." + std::to_string(every);
      const std::string nobodyAt = "10.1." + tag, realAt = "10.2." + tag;
      long long nobodysHashes = 0, realHashes = 0;
      const long long repeats = every == 0 ? 30 : 3600 / every;
      for (long long i = 0; i < repeats; ++i) {
        long long before = hashesRun();
        run(page, "departed", "Secret_d", nobodyAt);
        nobodysHashes += hashesRun() - before;
        before = hashesRun();
        run(page, real, "Secret_d", realAt);
        realHashes += hashesRun() - before;
        clock_.advanceSeconds(every);
      }
      EXPECT_EQ(nobodysHashes, realHashes);
      EXPECT_LT(nobodysHashes, repeats / 4);
    }
  }
}

}  // namespace
}  // namespace lumora
