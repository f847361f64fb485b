// The bulk delete of the query: the right, the list read item by item
// whatever its stars, the requests with their records, the records' files
// and the points gone, the requests' own files gone as well, and one
// transaction: a failure at the second request deletes nothing.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Sends the bulk delete a dellist of request numbers with stars between them, then looks at the
// tables and the stored files. The fixture builds three requests of the same shape, of which the
// tests never list c, so it shows that a delete does not reach too far. boss is signed in with the
// deleting right from the start; a test that needs another user opens a new session first.
constexpr const char* kDelete = "/HelpDesk/MulQADel.asp";

class BulkDelete : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    const long long t = type("硬件");
    // Each request gets a point, a record on that point, one file under the record's key and one
    // under its own. The file names follow the number, as in a-A-1.doc and a-S-1.doc; gone and
    // kept build the same names, so the pattern must change in all three places.
    for (const char* n : {"a", "b", "c"}) {
      const long long key = request(n, t);
      const long long p = point(n, 1, "clerk");
      const long long rec = record(n, "clerk", p);
      attachment(rec, "A", 1, std::string(n) + "-A-1.doc");
      attachment(key, "S", 1, std::string(n) + "-S-1.doc");
    }
    // An official document's revision with the key of a's record keeps its file.
    attachment(scalar("SELECT QAID FROM QA_Accept WHERE QANumber = 'a'").toInt64(), "A", 2, "od.doc", "OD");
    signIn("boss", {"CHKQAA12"});
  }
  // Not the opposite of kept: a request deleted by half, say with its rows gone but a file left,
  // is neither. A test should therefore ask for the state it expects, not for the other one to be
  // false.
  bool gone(const std::string& n) {
    return count("QA_Manage", "QANumber = ?", {n}) == 0 && count("QA_Accept", "QANumber = ?", {n}) == 0 &&
           count("QA_Sequence", "QANumber = ?", {n}) == 0 && !stored(n + "-A-1.doc") && !stored(n + "-S-1.doc");
  }
  bool kept(const std::string& n) {
    return count("QA_Manage", "QANumber = ?", {n}) == 1 && count("QA_Accept", "QANumber = ?", {n}) == 1 &&
           stored(n + "-A-1.doc") && stored(n + "-S-1.doc");
  }
};

struct ListCase {
  std::string name, list;
};
class ListCases : public BulkDelete, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListCases, ReachTheSameEndState) {
  const Reply r = get(kDelete, {{"dellist", GetParam().list}});
  EXPECT_EQ(r.location, testkit::box("../MessageBoxURL.asp", "删除请求成功！", "HelpDesk/QA_Document.asp"));
  EXPECT_TRUE(gone("a"));
  // The list "a*a" never names b, so b is left out of the check there; with the other lists it has
  // to be gone.
  EXPECT_TRUE(gone("b") || GetParam().list == "a*a");
  EXPECT_TRUE(kept("c"));
  // Shares its key with a's record and differs by its module, so a delete that went by the key
  // alone would take this file and its row along.
  EXPECT_TRUE(stored("od.doc"));
  EXPECT_EQ(count("OA_XingWenAttach", "Module = 'OD'"), 1);
}

// "*a*b*" has empty items at its ends and "a**b" one in the middle, which must be passed over. In
// "a*a" the second a finds nothing left, yet the answer is still the success box. "A*B" must find
// the numbers stored as a and b.
INSTANTIATE_TEST_SUITE_P(Query, ListCases,
                         ::testing::Values(ListCase{"Plain", "a*b"}, ListCase{"Surrounded", "*a*b*"},
                                           ListCase{"Doubled", "a**b"}, ListCase{"Repeated", "a*a"},
                                           ListCase{"OtherLetterCase", "A*B"}),
                         [](const auto& info) { return info.param.name; });

// boss has the right but sends no list; clerk sends a good list but has no right. Both get an
// empty page, and the requests are checked after both.
TEST_F(BulkDelete, NothingWithoutTheRightOrAList) {
  EXPECT_EQ(get(kDelete).body, "");
  newSession();
  signIn("clerk");
  EXPECT_EQ(get(kDelete, {{"dellist", "a*b"}}).body, "");
  EXPECT_TRUE(kept("a"));
  EXPECT_TRUE(kept("b"));
}

TEST_F(BulkDelete, UnknownNumbersAreReported) {
  const Reply r = get(kDelete, {{"dellist", "x*y"}});
  EXPECT_EQ(r.location,
            testkit::box("../MessageBoxURL.asp", "对不起，您要删除的请求已经不存在。", "HelpDesk/QA_Document.asp"));
}

// a comes first in the list, so it is only kept if work already done for it is undone when b is
// refused. kept looks at the stored files too, which a database rollback would not bring back.
TEST_F(BulkDelete, AFailureAtTheSecondRequestDeletesNothing) {
  if (db().engine() == "postgresql") {
    exec("CREATE OR REPLACE FUNCTION lumora_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"
         " LANGUAGE plpgsql");
    exec("CREATE TRIGGER refuse_b BEFORE DELETE ON QA_Manage FOR EACH ROW WHEN (OLD.QANumber = 'b')"
         " EXECUTE FUNCTION lumora_refuse()");
  } else {
    // In SQLite, ABORT undoes the failing statement alone and leaves the transaction open, so a's
    // rows return only if the page's own code rolls back.
    exec("CREATE TRIGGER refuse_b BEFORE DELETE ON QA_Manage WHEN OLD.QANumber = 'b'"
         " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  const Reply r = get(kDelete, {{"dellist", "a*b"}});
  EXPECT_THAT(r.body, HasSubstr("PQHelmulqadel.I_init"));
  EXPECT_TRUE(kept("a"));
  EXPECT_TRUE(kept("b"));
}

TEST_F(BulkDelete, ConfirmAndWaitHandTheListOn) {
  // Neither page needs a login to pass the list on; no one is signed in here.
  newSession();
  const Reply confirm = get("/HelpDesk/DelMulQA.asp", {{"dellist", "a&b*c"}});
  EXPECT_THAT(confirm.body, HasSubstr("您确信要删除吗？"));
  EXPECT_THAT(confirm.body, HasSubstr("value=\"a&amp;b*c\""));
  const Reply wait = get("/HelpDesk/DelMulQAWait.asp", {{"dellist", "a&b*c"}});
  // In the address, & has to become %26: left as it is, it would end dellist at "a" and turn the
  // rest into another parameter. The form value above needs only the HTML encoding.
  EXPECT_THAT(wait.body, HasSubstr("MulQADel.asp?dellist=a%26b%2Ac"));
}

}  // namespace
}  // namespace lumora
