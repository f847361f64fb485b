// The removal of one account: the cut rule of the recipient lists, every
// table the account leaves, what stays, and files that go only when the
// caller has committed.
#include "runtime/people/user_removal.h"

#include "runtime/text/status_list.h"
#include "testkit/calendar_shares.h"
#include "testkit/mail_rows.h"

#include <gmock/gmock.h>

#include <fstream>

#include "tests/support/lookup_fixture.h"
#include "testkit/cases.h"

namespace lumora::testing_lookups {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the removal of an account on two levels. The first puts single recipient lists through
// RecipientList and looks at the text left and at whether the mail stays. The second fills the
// tables and the upload folder with data of u1 and u2, runs removeAccount within a page request
// and reads back rows and files. removeAccount works in the caller's transaction and notes freed
// files in a FreedUploads, which deleteFreedUploads takes after the commit. Rows that must go
// stand beside similar ones that must stay, so a condition that is too wide fails as well as one
// too narrow.
struct CutCase {
  std::string name, list, account, cut;
  bool mailStays;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// GoogleTest finds this through the namespace of its argument, so it must stay in the namespace of
// CutCase.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class RecipientCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(RecipientCut, CutsTheAccountsItemsAndDecidesWhetherTheMailStays) {
  const CutCase& c = GetParam();
  runtime::RecipientList list(c.list);
  // The result of remove tells whether anything was cut: it must be false exactly when the text
  // stays as it was.
  EXPECT_EQ(list.remove(c.account), c.cut != c.list);
  EXPECT_EQ(list.text(), c.cut);
  EXPECT_EQ(list.keptBySomeone(), c.mailStays);
}

// In these cases the mail stays when an item that is left has 0 in its last of three fields:
// u2-1-1-0 keeps it, u2-1-1-1 and u2-0-0-2 do not, nor does u2-0, which lacks that field. A cut
// takes the item with one star, so *u1-0-0-0**u2-1-1-0* becomes **u2-1-1-0* and the empty item
// survives.
INSTANTIATE_TEST_SUITE_P(
    Removal, RecipientCut,
    ::testing::Values(
        CutCase{"OnlyRecipient", "*u1-0-0-0*", "u1", "*", false},
        CutCase{"OtherStillInInbox", "*u1-0-0-0*u2-1-1-0*", "u1", "*u2-1-1-0*", true},
        CutCase{"OthersOnlyZeroInFirstFields", "*u1-0-0-0*u2-0-0-1*u3-0-0-2*", "u1",
                "*u2-0-0-1*u3-0-0-2*", false},
        CutCase{"AccountTwiceBothGo", "*u1-0-0-0*u1-1-0-1*u2-0-0-0*", "u1", "*u2-0-0-0*", true},
        CutCase{"LongerNameIsAnotherAccount", "*u10-0-0-0*u1-1-1-1*", "u1", "*u10-0-0-0*", true},
        CutCase{"OtherLetterCaseIsTheAccount", "*U1-0-0-0*u2-1-1-1*", "u1", "*u2-1-1-1*", false},
        CutCase{"ShortItemOfOtherIsNotInInbox", "*u1-0-0-0*u2-0*", "u1", "*u2-0*", false},
        CutCase{"EmptyItemsStay", "*u1-0-0-0**u2-1-1-0*", "u1", "**u2-1-1-0*", true},
        CutCase{"NotARecipient", "*u2-0-0-0*", "u1", "*u2-0-0-0*", true}),
    [](const auto& info) { return info.param.name; });

class AccountRemoval : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    fs::create_directories(uploadDir_ / "u1" / "inbox");
    for (const char* name : {"a1.doc", "p1.gif", "p2.gif", "kept.doc", "od-a.doc", "od-s.doc",
                             "hd-a.doc", "u1/inbox/x.eml"})
      std::ofstream(uploadDir_ / name) << "x";
    addUser("u1", "pw", "1", "", 5);
    addUser("u2", "pw", "1", "", 5);
    exec("INSERT INTO ZQ_LosePassword (UserName, SourceFrom) VALUES ('u1', '1'), ('u1', '2'),"
         " ('u2', '1')");
    // Mail 1 only to u1, with an attachment and two pictures; mail 2 also
    // to u2 who still has it; mail 3 sent by u1 to u2.
    exec("INSERT INTO ZQ_Email (ZQID, EmailFrom, EmailTo, EmailStatus) VALUES"
         " (1, 'u2', '*u1-0-0-0*', '1'), (2, 'u2', '*u1-0-0-0*u2-1-1-0*', '1'),"
         " (3, 'u1', '*u2-0-0-0*', '1')");
    // The mails went in by plain SQL, which fills EmailTo alone; the recipient rows must be
    // brought in line before removeAccount runs and before they are compared.
    runtime::rebuildRecipients(db());
    exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName) VALUES"
         " (1, 1, 'a1.doc'), (2, 1, 'kept.doc')");
    // Both rows have SourceID 1, but only the one with Source 1 belongs to mail 1. The other must
    // stay, along with kept.doc, which mail 2 has as its attachment.
    exec("INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES"
         " (1, '1', '*p1.gif*p2.gif'), (1, '2', '*kept.doc')");
    exec("INSERT INTO ZQ_EmailModel (UserName, Title) VALUES ('u1', 't'), ('u2', 't')");
    // Event 1 is u1's own and goes. Events 2 and 3 belong to u2 and only lose u1 from their lists,
    // in either letter case.
    exec("INSERT INTO ZQ_Calendar (ZQID, UserName, Subject, UserLists) VALUES (1, 'u1', 's', ';u2;'),"
         " (2, 'u2', 's', ';U1;u2;'), (3, 'u2', 's', ';u1;')");
    runtime::events::rebuildShares(db());
    // Reminder marks: u2's on u1's event, u1's on events of u2.
    exec("INSERT INTO ZQ_CalendarAware (ZQID, UserName) VALUES (1, 'u2'), (2, 'u1'), (3, 'U1'), (2, 'u2')");
    // Document N1 of u1 with receiving rows 40 and 41; 41 shares its key
    // with a help-desk processing record. N2 belongs to u2.
    exec("INSERT INTO OD_Manage (ODID, ODNumber, Author) VALUES (1, 'N1', 'u1'), (2, 'N2', 'u2')");
    exec("INSERT INTO OD_Accept (ODID, ODNumber, Acceptor) VALUES (40, 'N1', 'u2'),"
         " (41, 'N1', 'u2'), (42, 'N2', 'u1')");
    exec("INSERT INTO QA_Accept (QAID, QANumber) VALUES (41, 'Q1')");
    exec("INSERT INTO OD_Sequence (ODNumber, WorkStag) VALUES ('N1', 1), ('N2', 1)");
    // Only od-a.doc is to go, through receiving row 40. hd-a.doc has the number 41 too, but under
    // Module QA, so a match on the number alone would take a help-desk file.
    exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, FileName, Module) VALUES"
         " (40, 'A', 'od-a.doc', 'OD'), (1, 'S', 'od-s.doc', 'OD'), (41, 'A', 'hd-a.doc', 'QA')");
    // The lists cover an account named twice, a longer name that begins with u1, no list at all,
    // and the other letter case.
    exec("INSERT INTO OA_Document (OAID, CatNumber, LookedUser) VALUES"
         " (1, 1, '*u1*u2*u1*'), (2, 1, '*u10*'), (3, 1, NULL), (4, 1, '*U1*u2*')");
    exec("INSERT INTO HR_QianMing (UserName) VALUES ('u1'), ('u2')");
    exec("INSERT INTO HR_UserPhoto (UserName) VALUES ('u1')");
  }

  // Gives the first column of each row as text, with Null as "(null)" so that it cannot pass for
  // an empty string.
  std::vector<std::string> column(std::string_view sql) {
    std::vector<std::string> out;
    for (const auto& row : query(sql)) out.push_back(row[0].isNull() ? "(null)" : row[0].toText());
    return out;
  }
  // True for a folder as well, so the account's own folder u1 can be asked for like a file.
  bool stored(const std::string& name) { return fs::exists(uploadDir_ / name); }

  // The caller's pattern: one transaction, files after the commit.
  testkit::Reply removeAndCommit(const std::string& account, bool commit = true) {
    return run([&, account, commit](runtime::PageContext& ctx) {
      runtime::FreedUploads freed;
      {
        auto tx = ctx.db().begin();
        ctx.response.write(runtime::removeAccount(ctx, account, freed) ? "[removed]" : "[kept]");
        // Leaving here ends tx without a commit and skips the deletion of the files, so both rows
        // and files must still be there.
        if (!commit) return;
        tx.commit();
      }
      // Runs after the block has closed the transaction. Files removed before the commit could not
      // be brought back if it failed, and the rows would then name files that are gone.
      runtime::deleteFreedUploads(ctx, freed);
    });
  }
};

TEST_F(AccountRemoval, RemovesTheAccountsDataAcrossTheSystem) {
  EXPECT_EQ(removeAndCommit("u1").body, "[removed]");
  EXPECT_THAT(column("SELECT UserName FROM ZQ_UserInfor WHERE UserName LIKE 'u%'"), ElementsAre("u2"));
  // The two columns run together: u12 is account u1 with SourceFrom 2, a row that stays, while
  // u1's row with SourceFrom 1 goes.
  EXPECT_THAT(column("SELECT UserName || SourceFrom FROM ZQ_LosePassword ORDER BY ZQID"),
              ElementsAre("u12", "u21"));
  // Mail 1 had no other recipient and goes, mail 2 loses only u1's item, and mail 3, which u1
  // sent, stays for u2.
  EXPECT_THAT(column("SELECT ZQID || ':' || EmailTo FROM ZQ_Email ORDER BY ZQID"),
              ElementsAre("2:*u2-1-1-0*", "3:*u2-0-0-0*"));
  EXPECT_RECIPIENT_ROWS_MATCH(db());
  EXPECT_THAT(column("SELECT FileName FROM ZQ_EmailAttachments"), ElementsAre("kept.doc"));
  EXPECT_THAT(column("SELECT Source FROM OA_Picture"), ElementsAre("2"));
  EXPECT_THAT(column("SELECT UserName FROM ZQ_EmailModel"), ElementsAre("u2"));
  // Event 3 was shared with u1 alone and stays with an empty list. The list must not turn Null, as
  // the joined text would then be Null too.
  EXPECT_THAT(column("SELECT UserName || ':' || UserLists FROM ZQ_Calendar ORDER BY ZQID"),
              ElementsAre("u2:;u2;", "u2:"));
  EXPECT_SHARE_ROWS_MATCH(db());
  // u2's mark on event 1 goes with the event, and the marks of u1 and U1 go with the account,
  // which leaves u2's mark on event 2.
  EXPECT_THAT(column("SELECT ZQID || ':' || UserName FROM ZQ_CalendarAware ORDER BY ZQID"), ElementsAre("2:u2"));
  // No row of the schedule names the account any longer.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Calendar WHERE UserName = 'u1' OR UserLists LIKE '%u1%'").toInt32(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_CalendarShare WHERE UserName = 'u1'").toInt32(), 0);
  EXPECT_THAT(column("SELECT ODNumber FROM OD_Manage"), ElementsAre("N2"));
  // The author of the document decides, not the acceptor: 40 and 41 go with N1 though u2 received
  // them, and 42 stays with N2 though u1 received it.
  EXPECT_THAT(column("SELECT ODID FROM OD_Accept ORDER BY ODID"), ElementsAre("42"));
  EXPECT_THAT(column("SELECT ODNumber FROM OD_Sequence"), ElementsAre("N2"));
  EXPECT_THAT(column("SELECT FileName FROM OA_XingWenAttach ORDER BY OAID"),
              ElementsAre("od-s.doc", "hd-a.doc"));
  EXPECT_THAT(column("SELECT LookedUser FROM OA_Document ORDER BY OAID"),
              ElementsAre("*u2*", "*u10*", "(null)", "*u2*"));
  EXPECT_THAT(column("SELECT UserName FROM HR_QianMing"), ElementsAre("u2"));
  EXPECT_THAT(column("SELECT UserName FROM HR_UserPhoto"), IsEmpty());
  for (const char* gone : {"a1.doc", "p1.gif", "p2.gif", "od-a.doc", "u1"}) EXPECT_FALSE(stored(gone)) << gone;
  for (const char* kept : {"kept.doc", "od-s.doc", "hd-a.doc"}) EXPECT_TRUE(stored(kept)) << kept;
}

TEST_F(AccountRemoval, NothingHappensUntilTheCallerCommits) {
  // The answer is still "[removed]", since it tells what was done inside the transaction and not
  // whether that was committed.
  EXPECT_EQ(removeAndCommit("u1", /*commit=*/false).body, "[removed]");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'u1'").toInt32(), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Email").toInt32(), 3);
  EXPECT_TRUE(stored("a1.doc"));
  EXPECT_TRUE(stored("u1/inbox/x.eml"));
}

TEST_F(AccountRemoval, BuiltInAdministratorAndEmptyNameAreNeverTouched) {
  addUser("Sa", "pw");
  exec("INSERT INTO ZQ_EmailModel (UserName, Title) VALUES ('Sa', 't')");
  // Other letter case and a trailing space still mean the administrator. The empty name has to be
  // refused as well.
  for (const std::string account : {"Sa", "SA", "sa ", ""}) {
    SCOPED_TRACE(account);
    EXPECT_EQ(removeAndCommit(account).body, "[kept]");
  }
  // The mail model row is checked beside the account row to show that the refusal comes before
  // other tables are touched.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'Sa'").toInt32(), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_EmailModel WHERE UserName = 'Sa'").toInt32(), 1);
}

TEST_F(AccountRemoval, WildcardsInTheNameMatchOnlyThemselves) {
  exec("INSERT INTO ZQ_Email (ZQID, EmailFrom, EmailTo) VALUES (9, 'u2', '*ux-0-0-0*')");
  runtime::rebuildRecipients(db());
  exec("INSERT INTO OA_Document (OAID, CatNumber, LookedUser) VALUES (9, 1, '*ux*')");
  // Taken as a LIKE pattern, u_ would match ux and % would match any list, so either call could
  // cut an account that was not meant.
  removeAndCommit("u_");
  removeAndCommit("%");
  EXPECT_EQ(scalar("SELECT EmailTo FROM ZQ_Email WHERE ZQID = 9").toText(), "*ux-0-0-0*");
  EXPECT_RECIPIENT_ROWS_MATCH(db());
  EXPECT_EQ(scalar("SELECT LookedUser FROM OA_Document WHERE OAID = 9").toText(), "*ux*");
}

}  // namespace
}  // namespace lumora::testing_lookups
