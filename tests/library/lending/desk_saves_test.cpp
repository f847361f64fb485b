// The librarians' saves: the reply from "1" to "3", the lending from "3"
// and the return from "4", each once; the counts and conditions checked
// first; the lent count moved with the record or not at all.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/library/refusing_trigger.h"
#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using lumora::testkit::PrintTo;
using testkit::Fields;
using testkit::Reply;

// Expected when a save finds its record in a state it does not act on. The reply, lending and
// return tests all compare it through box, so its wording has to match the pages' character for
// character.
constexpr std::string_view kHandled = "该借阅记录不存在或已被处理，操作未执行！";

// Builds the whole redirect a save is expected to send. Only the message is URL-encoded; the
// target is appended as it is, so its slash stays a plain slash.
std::string box(std::string_view msg, std::string_view url) {
  return "../MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=" + std::string(url);
}

struct ReplyCase {
  std::string name, opr, from;  // from "" : a key that names nothing
  std::string outcome;          // "saved", "handled", "empty"
};

class ReplySaves : public BorrowTest, public ::testing::WithParamInterface<ReplyCase> {};

// Runs one answer against one starting state. The session address is set to the reply list, so the
// redirect target is known and the cases differ only in message and record.
TEST_P(ReplySaves, AnswerOnlyWhatTheReplyListShows) {
  const ReplyCase& c = GetParam();
  signIn("lib", {"CHKBOO03"});
  session().set("PQCUrrentURL", "book/Book_ReplyList.asp");
  // No row is made for an empty from; 9999 then stands for a well-formed number without a record,
  // unlike the text keys tested further down.
  const long long key = c.from.empty() ? 9999 : record("u1", c.from, 0, "old");
  const Reply r = post("/book/BOOK_ReplyDo.asp", {{"BOID", std::to_string(key)}, {"OPR", c.opr}, {"HContent", "答复"}});
  if (c.outcome == "saved") {
    EXPECT_EQ(r.location, box("借阅申请回复成功", "book/Book_ReplyList.asp"));
    // Joining the columns checks state, user, note and date in one comparison, as in
    // "3|lib|答复|2026-1-5 8:03:09". The literal date holds only while the clock the page reads
    // stands at that moment.
    EXPECT_EQ(column(key, "Stag") + "|" + column(key, "HUser") + "|" + column(key, "HContent") + "|" +
                  column(key, "HDate"),
              c.opr + "|lib|答复|2026-1-5 8:03:09");
  } else if (c.outcome == "handled") {
    EXPECT_EQ(r.location, box(kHandled, "book/Book_ReplyList.asp"));
    if (!c.from.empty()) {
      EXPECT_EQ(column(key, "Stag"), c.from);
    }
  } else {
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location);
  }
  // Covers both refusals, the reported and the silent one: an existing record must not have taken
  // the new note even though no success was announced.
  if (!c.from.empty() && c.outcome != "saved") {
    EXPECT_NE(column(key, "HContent"), "答复");
  }
}

// Crosses four answers with six starting points into 24 cases. The answer is judged first, then
// the missing record, then the state: "3" from "2" is saved, "3" from "4" is handled, "4" from "1"
// is empty. The missing record has to come before the state, because an empty string also compares
// as <= "3".
std::vector<ReplyCase> replyCases() {
  std::vector<ReplyCase> cases;
  for (const std::string opr : {"3", "2", "", "4"})
    for (const std::string from : {"1", "2", "3", "4", "5", ""}) {
      // A record that is gone gets the empty answer; one that moved on is reported.
      std::string outcome = opr != "3" && opr != "2" ? "empty"
                            : from.empty()             ? "empty"
                            : from <= "3"              ? "saved"
                                                       : "handled";
      // Test names must be unique and not empty, so blanks are spelled out: an empty answer to a
      // missing record becomes OprEmptyFromMissing.
      cases.push_back({"Opr" + (opr.empty() ? std::string("Empty") : opr) + "From" +
                           (from.empty() ? std::string("Missing") : from),
                       opr, from, outcome});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Desks, ReplySaves, ::testing::ValuesIn(replyCases()),
                         [](const auto& info) { return info.param.name; });

// Each case spoils one thing, the right or the key, and expects an empty body without a redirect.
// That differs from a wrong state, which does redirect: a return posted for this "3" record with
// the proper right would get the handled message, so ReturnNoRight still proves the right check.
TEST_F(BorrowTest, SavesAnswerNothingWithoutARightOrAKey) {
  const long long key = record("u1", "3");
  struct Case {
    std::string name, page, right, boid;
    Fields fields;
  } cases[] = {{"ReplyNoRight", "/book/BOOK_ReplyDo.asp", "CHKBOO04", std::to_string(key), {{"OPR", "3"}}},
               {"ReplyEmptyKey", "/book/BOOK_ReplyDo.asp", "CHKBOO03", "", {{"OPR", "3"}}},
               {"ReplyTextKey", "/book/BOOK_ReplyDo.asp", "CHKBOO03", "abc", {{"OPR", "3"}}},
               {"LendNoRight", "/book/BOOK_LendDo.asp", "CHKBOO03", std::to_string(key), {{"JNumber", "1"}}},
               {"LendTextKey", "/book/BOOK_LendDo.asp", "CHKBOO04", "abc", {{"JNumber", "1"}}},
               {"ReturnNoRight", "/book/BOOK_ReturnDo.asp", "CHKBOO04", std::to_string(key),
                {{"GNumber", "1"}, {"IsStatus", "1"}}},
               {"ReturnEmptyKey", "/book/BOOK_ReturnDo.asp", "CHKBOO05", "", {{"GNumber", "1"}, {"IsStatus", "1"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rights must replace those of the round before: LendNoRight signs in with CHKBOO03 after
    // ReplyNoRight had CHKBOO04, and would lend if both were held.
    signIn("lib", {c.right});
    Fields f = c.fields;
    f.emplace_back("BOID", c.boid);
    const Reply r = post(c.page, f);
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location);
    // All cases share this one record, so it is checked after every post; a change would also
    // spoil the cases that follow.
    EXPECT_EQ(column(key, "Stag"), "3");
  }
}

// One posted count and whether it is accepted. Lending and returning share these cases, so a value
// here must be right or wrong for both.
struct CountCase {
  std::string name, value;
  bool stored;
};

class LendCounts : public BorrowTest, public ::testing::WithParamInterface<CountCase> {};

// A good count moves the record to "4" and raises the book's lent count from 0 by that number. "0"
// is accepted too: the record moves on while the lent count stays 0.
TEST_P(LendCounts, LendOnlyWholeCounts) {
  const CountCase& c = GetParam();
  signIn("lib", {"CHKBOO04"});
  const long long key = record("u1", "3");
  const Reply r = post("/book/BOOK_LendDo.asp", {{"BOID", std::to_string(key)}, {"JNumber", c.value}, {"JContent", "借"}});
  if (c.stored) {
    EXPECT_EQ(r.location, box("借阅操作成功", "book/Book_LendList.asp"));
    EXPECT_EQ(column(key, "Stag") + "|" + column(key, "JNumber") + "|" + column(key, "JUser"), "4|" + c.value + "|lib");
    EXPECT_EQ(lent(book), std::stoll(c.value));
  } else {
    // A bad count is reported as an error that names the routine, not with the empty answer a bad
    // key gets. Record and lent count must both stay put.
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQBookbooklenddo.I_init"));
    EXPECT_EQ(column(key, "Stag"), "3");
    EXPECT_EQ(lent(book), 0);
  }
}

class ReturnCounts : public BorrowTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ReturnCounts, ReturnOnlyWholeCounts) {
  const CountCase& c = GetParam();
  signIn("lib", {"CHKBOO05"});
  // The record is put straight into state "4" without a lending, so the lent count is set by hand.
  // Starting at 5 leaves room to subtract: returning 2 gives 3, and a refused count leaves 5.
  exec("UPDATE Book_List SET LendNumber = 5 WHERE BOID = ?", {book});
  const long long key = record("u1", "4");
  const Reply r = post("/book/BOOK_ReturnDo.asp",
                       {{"BOID", std::to_string(key)}, {"GNumber", c.value}, {"IsStatus", "1"}, {"GContent", "还"}});
  if (c.stored) {
    EXPECT_EQ(r.location, box("资料归还操作成功", "book/BOOK_ReturnList.asp"));
    EXPECT_EQ(column(key, "Stag") + "|" + column(key, "GNumber") + "|" + column(key, "IsStatus"), "5|" + c.value + "|1");
    EXPECT_EQ(lent(book), 5 - std::stoll(c.value));
  } else {
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQBoobookreturndo.I_init"));
    EXPECT_EQ(column(key, "Stag"), "4");
    EXPECT_EQ(lent(book), 5);
  }
}

// A negative count has to be refused because it would turn the sums round: returning -1 would
// raise the lent count. 1000000 is one digit longer than the lending form's maxlength of 6 allows,
// so the save must check the length itself.
const auto kCounts = ::testing::Values(CountCase{"Two", "2", true}, CountCase{"Zero", "0", true},
                                       CountCase{"Negative", "-1", false}, CountCase{"Fraction", "2.5", false},
                                       CountCase{"Text", "abc", false}, CountCase{"Empty", "", false},
                                       CountCase{"SevenDigits", "1000000", false});
INSTANTIATE_TEST_SUITE_P(Desks, LendCounts, kCounts, [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Desks, ReturnCounts, kCounts, [](const auto& info) { return info.param.name; });

// Tries "1" and "3" as accepted conditions, "4" and empty as refused ones; "2" is posted with
// success in StepsActOnlyFromTheirListsStates.
TEST_F(BorrowTest, ReturnConditionIsOneOfTheThree) {
  signIn("lib", {"CHKBOO05"});
  // Only the first element spells out std::pair; the braces after it take their type from it, so
  // it cannot be shortened like the others.
  for (const auto& [condition, stored] : {std::pair{"1", true}, {"3", true}, {"4", false}, {"", false}}) {
    SCOPED_TRACE(condition);
    // A stored return leaves its record in "5", so each condition needs a fresh record in "4".
    const long long key = record("u1", "4");
    const Reply r = post("/book/BOOK_ReturnDo.asp",
                         {{"BOID", std::to_string(key)}, {"GNumber", "1"}, {"IsStatus", condition}});
    EXPECT_EQ(column(key, "Stag"), stored ? "5" : "4");
    if (!stored) {
      EXPECT_THAT(r.body, HasSubstr(" Routine : PQBoobookreturndo.I_init"));
    }
  }
}

// Posts a lending and a return for every state. Lending works only from "3" and returning only
// from "4"; every other state gets the handled message.
TEST_F(BorrowTest, StepsActOnlyFromTheirListsStates) {
  signIn("lib", {"CHKBOO04", "CHKBOO05"});
  for (const char* state : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(state);
    exec("UPDATE Book_List SET LendNumber = 10 WHERE BOID = ?", {book});
    // Two records are needed: lending a from "3" moves it to "4", where a return of the same
    // record would succeed and hide the refusal.
    const long long a = record("u1", state), b = record("u1", state);
    const Reply lend = post("/book/BOOK_LendDo.asp", {{"BOID", std::to_string(a)}, {"JNumber", "2"}});
    const Reply back = post("/book/BOOK_ReturnDo.asp", {{"BOID", std::to_string(b)}, {"GNumber", "3"}, {"IsStatus", "2"}});
    const std::string s(state);
    EXPECT_EQ(lend.location, box(s == "3" ? "借阅操作成功" : kHandled, "book/Book_LendList.asp"));
    EXPECT_EQ(back.location, box(s == "4" ? "资料归还操作成功" : kHandled, "book/BOOK_ReturnList.asp"));
    // The count is reset to 10 each round, and the amounts 2 and 3 differ so the two steps can be
    // told apart: state "3" gives 12, state "4" gives 7, the others 10.
    EXPECT_EQ(lent(book), 10 + (s == "3" ? 2 : 0) - (s == "4" ? 3 : 0));
  }
}

// The first post moves the record on, so the second finds it in the wrong state. The lent count
// therefore reads 2 and not 4 after two lendings, and 0 and not -2 after two returns.
TEST_F(BorrowTest, SameFormTwiceCountsOnce) {
  signIn("lib", {"CHKBOO04", "CHKBOO05"});
  const long long key = record("u1", "3");
  const Fields lendForm = {{"BOID", std::to_string(key)}, {"JNumber", "2"}};
  post("/book/BOOK_LendDo.asp", lendForm);
  EXPECT_EQ(post("/book/BOOK_LendDo.asp", lendForm).location, box(kHandled, "book/Book_LendList.asp"));
  EXPECT_EQ(lent(book), 2);
  const Fields returnForm = {{"BOID", std::to_string(key)}, {"GNumber", "2"}, {"IsStatus", "1"}};
  post("/book/BOOK_ReturnDo.asp", returnForm);
  post("/book/BOOK_ReturnDo.asp", returnForm);
  EXPECT_EQ(lent(book), 0);
}

TEST_F(BorrowTest, FailingCountLeavesBothRowsAsTheyWere) {
  signIn("lib", {"CHKBOO04"});
  const long long key = record("u1", "3");
  // The trigger refuses every update of Book_List, so the lending fails at the lent count. It is
  // installed after the record is made, leaving the post as the step that meets it.
  for (const std::string& sql : librarytest::refusingTrigger(db().engine(), "Book_List", "UPDATE", "1 = 1"))
    exec(sql);
  const Reply r = post("/book/BOOK_LendDo.asp", {{"BOID", std::to_string(key)}, {"JNumber", "2"}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQBookbooklenddo.I_init"));
  // The record must still be in "3" with no lending user: a lending that cannot be counted may not
  // leave its record half saved.
  EXPECT_EQ(column(key, "Stag") + "|" + column(key, "JUser"), "3|");
  EXPECT_EQ(lent(book), 0);
}

TEST_F(BorrowTest, SaveReturnsToTheLibraryListTheSessionKept) {
  signIn("lib", {"CHKBOO03"});
  // A kept library list is used as the target. An empty value, or a page outside the book folder,
  // falls back to the reply list.
  const std::pair<Value, std::string> cases[] = {{"book/Book_LendList.asp", "book/Book_LendList.asp"},
                                                 {"", "book/Book_ReplyList.asp"},
                                                 {"workplan/OA_WorkLogList.asp", "book/Book_ReplyList.asp"}};
  for (const auto& [kept, target] : cases) {
    SCOPED_TRACE(kept.toText());
    session().set("PQCUrrentURL", kept);
    const long long key = record("u1", "1");
    EXPECT_EQ(post("/book/BOOK_ReplyDo.asp", {{"BOID", std::to_string(key)}, {"OPR", "3"}}).location,
              box("借阅申请回复成功", target));
  }
}

}  // namespace
}  // namespace lumora::borrowtest
