// The application save: new applications, changes of one's own waiting
// application only, the counts and keys checked first, and the answer's
// return address.
#include <gmock/gmock.h>

#include <map>
#include <optional>

#include "testkit/cases.h"
#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using lumora::testkit::PrintTo;
using testkit::Fields;
using testkit::Reply;

// Posts the application form to the save page and checks three things together: the answer, the
// number of records and the stored columns. The fixture prepares a record of u1 in each state, one
// of u2 and the key of a deleted one, so a test can aim a change at each of them. form() decides
// between a new application and a change by whether it is given a key, and box() builds the
// message address a successful or refused save redirects to. Input that is not a proper number
// ends in an error report instead, and the record count shows that nothing was stored.
constexpr std::string_view kGone = "该借阅申请不存在或已被回复，不能修改！";

class ApplicationSave : public BorrowTest {
 protected:
  void SetUp() override {
    BorrowTest::SetUp();
    signIn("u1", {"CHKBOO02"});
    for (const char* s : {"1", "2", "3", "4", "5"}) own[s] = record("u1", s);
    foreign = record("u2", "1");
    // Stored and deleted again, so that the key is one the database really gave out. Six records
    // remain: five of u1 and one of u2.
    gone = record("u1", "1");
    exec("DELETE FROM Book_BorrowInfor WHERE BOID = ?", {gone});
  }
  // The count 3 and the new note differ from the 2 and "申请<i>" that record() stores, so a check
  // can tell a saved form from an untouched record.
  Fields form(const std::string& key, const std::string& source = "Apply") {
    return {{"Source", source},     {"AddOrEdit", key.empty() ? "add" : "edit"}, {"BOID", key},
            {"BookID", std::to_string(book)}, {"SNumber", "3"}, {"SContent", "新的说明"}, {"btnOK", "确认"}};
  }
  std::map<std::string, long long> own;
  long long foreign = 0, gone = 0;
};

// The message is URL-encoded but the return address is appended as it stands, so box() matches a
// plain address after url=.
std::string box(std::string_view msg, std::string_view url) {
  return "../MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=" + std::string(url);
}

struct SaveCase {
  std::string name, key;  // "own1".."own5", "foreign", "gone", "", "abc"
  std::string source;
  std::string outcome;    // "new", "changed", "gone", "empty", "report"
};

class SaveCases : public ApplicationSave, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCases, StoreOnlyWhatTheApplicantMayChange) {
  const SaveCase& c = GetParam();
  std::string key = c.key;
  // The case table is built before any record exists, so it holds words that become keys here:
  // "own3" gives own["3"]. "" and "abc" pass through unchanged.
  if (key.rfind("own", 0) == 0) key = std::to_string(own[key.substr(3)]);
  if (key == "foreign") key = std::to_string(foreign);
  if (key == "gone") key = std::to_string(gone);
  session().set("PQCUrrentURL", "book/Book_BorrowList.asp");
  const long long before = count("SELECT COUNT(*) FROM Book_BorrowInfor");
  const Reply r = post("/book/BOOK_BorrowDo.asp", form(key, c.source));
  if (c.outcome == "new") {
    EXPECT_EQ(r.location, box("新建借阅申请信息成功", "book/Book_BorrowList.asp"));
    // The new record is taken as the one with the highest key.
    const long long added = count("SELECT MAX(BOID) FROM Book_BorrowInfor");
    // The applicant and state 1 are not among the fields form() sends, so the page must supply
    // them. The date differs from record()'s 2026-1-2 9:00:00, which shows that saving sets its
    // own time.
    EXPECT_EQ(column(added, "SUser") + "|" + column(added, "Stag") + "|" + column(added, "SNumber") + "|" +
                  column(added, "SContent") + "|" + column(added, "SDate") + "|" + column(added, "BookID"),
              "u1|1|3|新的说明|2026-1-5 8:03:09|" + std::to_string(book));
    // The checks below expect an unchanged number of records, which does not hold after an insert.
    return;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_BorrowInfor"), before);
  if (c.outcome == "changed") {
    EXPECT_EQ(r.location, box("更新借阅申请信息成功", "book/Book_BorrowList.asp"));
    // A change renews the date too, but the record stays in state 1 with no replier.
    EXPECT_EQ(column(own["1"], "SNumber") + "|" + column(own["1"], "SContent") + "|" + column(own["1"], "SDate") +
                  "|" + column(own["1"], "Stag") + "|" + column(own["1"], "HUser"),
              "3|新的说明|2026-1-5 8:03:09|1|");
  } else if (c.outcome == "gone") {
    EXPECT_EQ(r.location, box(kGone, "book/Book_BorrowList.asp"));
  } else if (c.outcome == "empty") {
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location);
  } else {
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQBoobookborrowdo.I_init"));
  }
  // Nothing else changed.
  for (const auto& [state, k] : own) {
    EXPECT_EQ(column(k, "Stag"), state);
    // The one note allowed to differ is that of own["1"], and only when the change was to succeed.
    // The states are compared in each case.
    if (c.outcome != "changed" || state != "1") {
      EXPECT_EQ(column(k, "SContent"), "申请<i>");
    }
  }
  EXPECT_EQ(column(foreign, "SContent"), "申请<i>");
}

// A record already answered, one of another user and a deleted one get the same message, so the
// answer does not tell them apart. A source other than Apply stores nothing even when the key is
// good.
INSTANTIATE_TEST_SUITE_P(Borrowing, SaveCases,
                         ::testing::Values(SaveCase{"New", "", "Apply", "new"},
                                           SaveCase{"OwnWaiting", "own1", "Apply", "changed"},
                                           SaveCase{"OwnRefused", "own2", "Apply", "gone"},
                                           SaveCase{"OwnAgreed", "own3", "Apply", "gone"},
                                           SaveCase{"OwnLent", "own4", "Apply", "gone"},
                                           SaveCase{"OwnReturned", "own5", "Apply", "gone"},
                                           SaveCase{"OthersWaiting", "foreign", "Apply", "gone"},
                                           SaveCase{"Deleted", "gone", "Apply", "gone"},
                                           SaveCase{"TextKey", "abc", "Apply", "report"},
                                           SaveCase{"NewFromOtherSource", "", "x", "empty"},
                                           SaveCase{"ChangeFromOtherSource", "own1", "x", "empty"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ApplicationSave, ReturnAddressIsTheLibraryListTheSessionKept) {
  // The two library lists are accepted with their folder, in any letter case, and returned in the
  // spelling that was kept. An empty or null value, a page of another folder and a full address
  // containing the list's path fall back to the user's own list.
  const std::pair<Value, std::string> cases[] = {{"book/Book_List.asp", "book/Book_List.asp"},
                                                 {"book/Book_BorrowList.asp", "book/Book_BorrowList.asp"},
                                                 {"BOOK/book_list.asp", "BOOK/book_list.asp"},
                                                 {"", "book/Book_BorrowList.asp"},
                                                 {Value(), "book/Book_BorrowList.asp"},
                                                 {"workplan/OA_WorkLogList.asp", "book/Book_BorrowList.asp"},
                                                 {"http://x/book/Book_List.asp", "book/Book_BorrowList.asp"}};
  for (const auto& [kept, target] : cases) {
    SCOPED_TRACE(kept.toText());
    session().set("PQCUrrentURL", kept);
    // Each round stores another new application, since the return address is checked on a
    // successful save.
    EXPECT_EQ(post("/book/BOOK_BorrowDo.asp", form("")).location, box("新建借阅申请信息成功", target));
  }
}

TEST_F(ApplicationSave, ReplyBetweenTheFormAndTheChangeIsKept) {
  // Proves the form really loaded the record while it was still waiting, before the reply below
  // arrives.
  EXPECT_THAT(get("/book/Book_Borrow.asp", {{"Source", "Apply"}, {"AddOrEdit", "edit"},
                                             {"BOID", std::to_string(own["1"])}}).body,
              HasSubstr("申请&lt;i&gt;</textarea>"));
  // The librarian's reply comes in after the form was opened. The save must look at the state
  // again at that moment, or the applicant would change a record that has already been agreed to.
  exec("UPDATE Book_BorrowInfor SET Stag = '3', HUser = 'lib', HContent = '同意' WHERE BOID = ?", {own["1"]});
  const Reply r = post("/book/BOOK_BorrowDo.asp", form(std::to_string(own["1"])));
  EXPECT_EQ(r.location, box(kGone, "book/Book_BorrowList.asp"));
  EXPECT_EQ(column(own["1"], "Stag") + "|" + column(own["1"], "HContent") + "|" + column(own["1"], "SContent"),
            "3|同意|申请<i>");
}

struct ValueCase {
  std::string name, value;
  // One text may be good for one field and not for the other: "-1" is refused as a count but
  // stored as a key.
  bool countStored, keyStored;  // as SNumber, as BookID
};

class CountAndKeyValues : public ApplicationSave, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(CountAndKeyValues, AreStoredOnlyAsWholeNumbers) {
  const ValueCase& c = GetParam();
  for (const char* field : {"SNumber", "BookID"}) {
    SCOPED_TRACE(field);
    Fields f = form("");
    for (auto& [k, v] : f)
      if (k == field) v = c.value;
    const long long before = count("SELECT COUNT(*) FROM Book_BorrowInfor");
    const Reply r = post("/book/BOOK_BorrowDo.asp", f);
    const bool stored = std::string(field) == "BookID" ? c.keyStored : c.countStored;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Book_BorrowInfor"), before + (stored ? 1 : 0));
    if (!stored) {
      EXPECT_THAT(r.body, HasSubstr(" Error 类型不匹配 LINE0 Routine : PQBoobookborrowdo.I_init"));
    }
  }
}

// A count is at most six digits without a sign, so "000002" passes while "1000000" and "+2" do
// not. A key may have a sign and must fit a signed 32-bit column: 2147483647 is stored, 2147483648
// is refused. Blanks around the number are accepted for both. The key is not checked against the
// materials, as the stored -1 shows.
INSTANTIATE_TEST_SUITE_P(Borrowing, CountAndKeyValues,
                         ::testing::Values(ValueCase{"Two", "2", true, true}, ValueCase{"Zero", "0", true, true},
                                           ValueCase{"Negative", "-1", false, true},
                                           ValueCase{"Fraction", "2.5", false, false},
                                           ValueCase{"Text", "abc", false, false}, ValueCase{"Empty", "", false, false},
                                           ValueCase{"SevenDigits", "1000000", false, true},
                                           ValueCase{"Plus", "+2", false, true},
                                           ValueCase{"Blanks", " 2 ", true, true},
                                           ValueCase{"LeadingZerosInTheField", "000002", true, true},
                                           ValueCase{"LargestKey", "2147483647", false, true},
                                           ValueCase{"PastTheIntColumn", "2147483648", false, false},
                                           ValueCase{"NineteenDigits", "1234567890123456789", false, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ApplicationSave, WithoutTheRightNothingIsStored) {
  signIn("u1", {"CHKBOO01"});
  const Reply r = post("/book/BOOK_BorrowDo.asp", form(""));
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(r.location);
  // The six records left by SetUp.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Book_BorrowInfor"), 6);
}

}  // namespace
}  // namespace lumora::borrowtest
