// The recipient rows of the mail: what a stored list gives, the writers
// that keep them equal to EmailTo, and the upgrade that fills them.
#include "runtime/messages/mail_store.h"

#include <gmock/gmock.h>

#include "platform/db/schema.h"
#include "runtime/setup/install.h"
#include "testkit/mail_rows.h"
#include "testkit/page_test.h"

namespace lumora::runtime {
namespace {

using ::testing::UnorderedElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Flattens each parsed row to account|read|replied|deleted in the order recipientRows returns
// them. The bars keep an empty field visible: "li||0|" has an empty first and third flag.
std::vector<std::string> rowsOf(const std::string& list) {
  std::vector<std::string> out;
  for (const RecipientRow& r : recipientRows(RecipientList(list)))
    out.push_back(r.account + "|" + r.read.toText() + "|" + r.replied.toText() + "|" + r.deleted.toText());
  return out;
}

struct ParseCase {
  const char* name;
  std::string list;
  std::vector<std::string> rows;
};

// An account is taken once, and the first item for it decides its spelling and flags. Accounts are
// compared without letter case and trailing spaces, so "Li", "li" and "li " are one. In
// "*li-x0-0*" the fields are "x0", "0" and a missing one: a field that is not exactly one
// character is stored empty, which gives "li||0|". An account of 256 characters is dropped, and
// the items after it are still read.
TEST(RecipientRows, EachAccountOnceWithItsFirstItem) {
  const ParseCase cases[] = {
      {"TwoAccounts", "*li-0-0-0*lin-1-1-0*", {"li|0|0|0", "lin|1|1|0"}},
      {"FirstItemWins", "*li-0-0-0*li-1-1-1*", {"li|0|0|0"}},
      {"SameAccountByTheDatabasesComparison", "*Li-1-0-0*li-0-0-0*li -0-0-0*", {"Li|1|0|0"}},
      {"FieldsThatAreNotOneCharacter", "*li-x0-0*", {"li||0|"}},
      {"NoFields", "*li*", {"li|||"}},
      {"EmptyItemsAndAccountsSkipped", "**-0-0-0*li-1-0-0**", {"li|1|0|0"}},
      {"NoStarsAround", "li-0-1-0", {"li|0|1|0"}},
      {"NoRecipient", "*", {}},
      {"EmptyText", "", {}},
      {"WildcardsAreText", "*l_-0-0-0*%-1-0-0*", {"l_|0|0|0", "%|1|0|0"}},
      {"TooLongForAnAccount", "*" + std::string(256, 'a') + "-0-0-0*li-0-0-0*", {"li|0|0|0"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // ElementsAreArray compares in order, so the rows must also come in the order of the list.
    EXPECT_THAT(rowsOf(c.list), ElementsAreArray(c.rows));
  }
}

class MailStore : public testkit::PageTest {
 protected:
  // Stores a mail through the real writer and returns its id, the ZQID that the tests query by.
  // The default status "1" makes its rows listed ones.
  long long mail(const std::string& to, const std::string& status = "1") {
    return storeMail(db(), {.subject = Value("s"), .status = Value(status), .to = RecipientList(to)});
  }
  // Each text is mail id|account|read|replied|deleted|listed; the last field follows the mail's
  // status, not the list.
  std::vector<std::string> rows() { return testkit::storedRecipientRows(db()); }
};

TEST_F(MailStore, WritersKeepTheRowsEqualToTheListAndTheStatus) {
  const long long a = mail("*li-0-0-0*lin-0-0-0*", "0");
  const long long b = mail("*wang-0-0-0*");
  const std::string ka = std::to_string(a), kb = std::to_string(b);
  // Mail a was stored with status "0", so its rows end in 0; mail b has the default "1" and ends
  // in 1.
  EXPECT_THAT(rows(), UnorderedElementsAre(ka + "|li|0|0|0|0", ka + "|lin|0|0|0|0", kb + "|wang|0|0|0|1"));

  // The edit starts from the text in the table. Marking and removing change only the object in
  // memory; the table and the rows follow at setRecipients.
  RecipientList marked(scalar("SELECT EmailTo FROM ZQ_Email WHERE ZQID = ?", {a}).toText());
  marked.mark("lin", StatusField::Read);
  marked.remove("li");
  EXPECT_TRUE(setRecipients(db(), a, marked));
  // A status change alone must reach the rows: a goes from "0" to "1" and its last field turns to
  // 1, while b goes from "1" to "3" and stays listed.
  setMailStatus(db(), a, Value("1"));
  setMailStatus(db(), b, Value("3"));
  EXPECT_THAT(rows(), UnorderedElementsAre(ka + "|lin|1|0|0|1", kb + "|wang|0|0|0|1"));
  exec("UPDATE ZQ_Email SET EmailStatus = '0' WHERE ZQID = ?", {a});  // a draft again, written outside
  // The list is the same as before, but the direct UPDATE went past setMailStatus and left the row
  // saying 1. The call still has to succeed and take the status from the mail itself, which brings
  // the last field back to 0.
  EXPECT_TRUE(setRecipients(db(), a, marked));
  EXPECT_THAT(rows(), UnorderedElementsAre(ka + "|lin|1|0|0|0", kb + "|wang|0|0|0|1"));

  // Removing a mail takes its recipient rows along, and the other mail's rows stay.
  deleteMailRow(db(), b);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Email WHERE ZQID = ?", {b}).toInt64(), 0);
  EXPECT_THAT(rows(), UnorderedElementsAre(ka + "|lin|1|0|0|0"));
}

// An empty text counts as a set status and is listed, while an unset Value and a null are not. "0
// " with a trailing space is still zero.
TEST(RecipientRows, ListedOnlyWithASetStatusOtherThanZero) {
  const std::pair<Value, bool> cases[] = {{Value("1"), true}, {Value("3"), true}, {Value(""), true},
                                          {Value("0"), false}, {Value("0 "), false}, {Value(), false},
                                          {Value::null(), false}};
  for (const auto& [status, listed] : cases) EXPECT_EQ(isListed(status), listed) << status.toText();
}

// A list changed by someone else since it was read is not overwritten, and
// the refusal leaves the caller's own transaction usable.
TEST_F(MailStore, AStaleListIsRefusedWithoutSpoilingTheTransaction) {
  const long long a = mail("*li-0-0-0*");
  {
    auto tx = db().begin();
    // The last argument is the list the caller believes is stored. It names zhao, the table does
    // not, so the write is refused with false instead of an exception.
    EXPECT_FALSE(setRecipients(db(), a, RecipientList("*li-1-0-0*"), std::string("*li-0-0-0*zhao-0-0-0*")));
    // This insert runs in the same transaction after the refusal. The count of 1 below shows that
    // the refusal neither rolled the transaction back nor made it unusable.
    exec("INSERT INTO OA_ShortMsg (Sender, Receiver) VALUES ('li', 'wang')");
    tx.commit();
  }
  EXPECT_EQ(scalar("SELECT EmailTo FROM ZQ_Email WHERE ZQID = ?", {a}).toText(), "*li-0-0-0*");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_ShortMsg").toInt64(), 1);
  // With the expected text equal to the stored one, the same new list is accepted.
  EXPECT_TRUE(setRecipients(db(), a, RecipientList("*li-1-0-0*"), std::string("*li-0-0-0*")));
  EXPECT_RECIPIENT_ROWS_MATCH(db());
}

// A database from before the recipient rows is brought forward on start:
// the rows are made from the stored lists, once.
TEST_F(MailStore, StartUpFillsTheRowsOfAnOlderDatabase) {
  // Setting the version back makes prepareDatabase treat this database as an older one.
  exec("UPDATE OA_SchemaVersion SET Version = 3");
  // Plain SQL goes past storeMail, so no recipient rows arise here. The four mails get the ids 1
  // to 4; "*" and NULL name nobody, so the upgrade makes rows for mails 1 and 4 only.
  exec("INSERT INTO ZQ_Email (EmailTo, EmailStatus) VALUES ('*li-0-0-0*lin-1-0-0*', '1'),"
       " ('*', '1'), (NULL, '1'), ('*wang-1-1-1*li-1-0-0*', '0')");
  // Checks the starting point: without it, rows that already existed could pass for the upgrade's
  // work.
  ASSERT_THAT(rows(), IsEmpty());
  prepareDatabase(db());
  EXPECT_THAT(rows(), UnorderedElementsAre("1|li|0|0|0|1", "1|lin|1|0|0|1", "4|li|1|0|0|0", "4|wang|1|1|1|0"));
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);

  // The version is current by now, so a second start must not fill again. A mail inserted past the
  // writers therefore stays without rows.
  exec("INSERT INTO ZQ_Email (EmailTo, EmailStatus) VALUES ('*zhao-0-0-0*', '1')");
  prepareDatabase(db());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_EmailRecipient WHERE Account = 'zhao'").toInt64(), 0);
}

}  // namespace
}  // namespace lumora::runtime
