// The processing save: one record per request, handler and point; the
// advance by the shared rule (distinct active handlers, case-blind, one
// move of two at once); the posts that store nothing; the record's files.
#include <gmock/gmock.h>

#include <algorithm>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testkit::Fields;
using testkit::FilePart;
using testkit::Reply;
using lumora::testkit::PrintTo;

// A save that was stored and one that came too late lead to the same list page; the message is the
// one difference, so the tests compare the whole address.
const std::string kSaved = "../MessageBoxPURL.asp?msg=" + urlEncode("请求处理成功！") + "&url=HelpDesk/QA_AcceptList.asp";
const std::string kStale = "../MessageBoxPURL.asp?msg=" + urlEncode("该请求已不在此工作点，您的处理没有保存！") +
                           "&url=HelpDesk/QA_AcceptList.asp";

// Posts the processing form for Q1 as different handlers. a, b and c are active, while d has the
// status 3 and is not waited for. The points are made by the tests themselves.
class ProcessingSave : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    for (const char* u : {"a", "b", "c"}) addUser(u, "pw");
    addUser("d", "pw", "3");
    request("Q1", type("硬件"));
  }
  // Signs in the user and posts a complete form. A field in extra replaces the one of the same
  // name, or is added at the end if the form has none.
  Reply save(const std::string& user, const std::string& op, long long at, Fields extra = {},
             const std::vector<FilePart>& files = {}) {
    signIn(user);
    Fields f{{"QANumber", "Q1"}, {"CurrentStag", std::to_string(at)}, {"ImpDegree", "B"}, {"ODSubject", "处理"},
             {"ODContent", "<p>已处理</p>"}, {"QAIDea", "小结"}};
    // An empty op leaves the field out altogether, which is a case of its own: the save stores the
    // record but does not move the flow.
    if (!op.empty()) f.insert(f.begin() + 1, {"operate", op});
    for (auto& [name, value] : extra) {
      const auto same = std::find_if(f.begin(), f.end(), [&](const auto& p) { return p.first == name; });
      if (same != f.end())
        same->second = value;
      else
        f.emplace_back(name, value);
    }
    return postMultipart("/HelpDesk/QA_FeedBackDo.asp", f, files);
  }
  long long stag() { return scalar("SELECT CurrentStag FROM QA_Manage WHERE QANumber = 'Q1'").toInt64(); }
  // Puts the request at a point directly, without a start, so no receiving records are written.
  void at(long long p) { exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'Q1'", {p}); }
};

// The receiving record has no CurrentStag, so the first save must add a record and not take over
// that one. The second save finds the handler's record at this point and rewrites it under the
// same key.
TEST_F(ProcessingSave, OneRecordPerHandlerAndPointRewrittenByLaterSaves) {
  const long long p = point("Q1", 1, "a*b");
  at(p);
  exec("INSERT INTO QA_Accept (QANumber, ODSubject, Acceptor) VALUES ('Q1', '主题', 'a')");  // the start's
  EXPECT_EQ(save("a", "0", p).location, kSaved);
  const long long key = scalar("SELECT QAID FROM QA_Accept WHERE CurrentStag = ?", {p}).toInt64();
  // 120 letters are sent and 50 are kept. The cut has to work on a rewrite as well as on a new
  // record.
  EXPECT_EQ(save("a", "0", p, {{"QAIDea", std::string(30, 'x') + std::string(30 * 3, 'x')}}).location, kSaved);
  const db::Recordset rec = query("SELECT QAID, QAIDea, ImpDegree, ContinueNext FROM QA_Accept WHERE CurrentStag = ?", {p});
  EXPECT_EQ(rec["QAID"].toInt64(), key);
  EXPECT_EQ(rec["QAIDea"].toText(), std::string(50, 'x'));
  EXPECT_EQ(rec["ContinueNext"].toText(), "0");
  EXPECT_EQ(count("QA_Accept", "CurrentStag IS NULL"), 1);  // the start's row is neither rewritten nor counted
  EXPECT_EQ(stag(), p);
}

// The character takes three bytes in UTF-8, so 50 of them are 150 bytes. A cut at 50 bytes would
// keep 16 whole characters and two bytes of the next.
TEST_F(ProcessingSave, SummaryIsCutAtFiftyCharactersNotBytes) {
  const long long p = point("Q1", 1, "a");
  at(p);
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "结";
  save("a", "0", p, {{"QAIDea", sixty}});
  EXPECT_EQ(scalar("SELECT QAIDea FROM QA_Accept").toText(), sixty.substr(0, 50 * 3));
}

// Each step: a handler saves with operate; then where the request stands,
// as an index into the points (-1 the end).
struct AdvanceCase {
  std::string name;
  // ContinueType 1 lets the first handler who passes the request on move it; with 0 all active
  // handlers of the point have to do so.
  std::vector<std::pair<std::string, std::string>> points;  // UserList, ContinueType
  std::vector<std::pair<std::string, std::string>> saves;    // user, operate
  int expected;  // index of the point, or -1
};

class AdvanceCases : public ProcessingSave, public ::testing::WithParamInterface<AdvanceCase> {};

// The saves run one after another, and only the place where the request ends up is compared.
TEST_P(AdvanceCases, MovesWhenEveryDistinctActiveHandlerPassedItOn) {
  const AdvanceCase& c = GetParam();
  std::vector<long long> keys;
  long long order = 2;
  for (const auto& [users, rule] : c.points) {
    keys.push_back(point("Q1", order, users, 0, rule));
    // The orders don't start at 1 and have gaps, so the next point must be found as the lowest
    // higher order. Adding one to the current order would miss the step from 3 to 5.
    order += order == 2 ? 1 : 2;  // orders 2, 3, 5, 7
  }
  at(keys[0]);
  // The place is read again before each save, so no form here is stale and the rule for moving on
  // is tested by itself.
  for (const auto& [user, op] : c.saves) save(user, op, stag());
  EXPECT_EQ(stag(), c.expected < 0 ? -1 : keys[c.expected]);
}

// In "a*a*b" and "a**b" two handlers are needed, not three, and in "a*d" one. When a passes on and
// then saves with 0, the rewritten record no longer counts, so b's finish alone leaves the request
// at point 0.
INSTANTIATE_TEST_SUITE_P(
    Handling, AdvanceCases,
    ::testing::Values(
        AdvanceCase{"OneHandlerPointsInOrderToTheEnd", {{"a", "1"}, {"b", "1"}, {"a", "1"}},
                    {{"a", "1"}, {"b", "1"}, {"a", "1"}}, -1},
        AdvanceCase{"AllHandlersInOrderAbc", {{"a*b*c", "0"}, {"a", "0"}}, {{"a", "1"}, {"b", "1"}, {"c", "1"}}, 1},
        AdvanceCase{"AllHandlersInOrderCab", {{"a*b*c", "0"}, {"a", "0"}}, {{"c", "1"}, {"a", "1"}, {"b", "1"}}, 1},
        AdvanceCase{"TwoOfThreeWait", {{"a*b*c", "0"}, {"a", "0"}}, {{"a", "1"}, {"c", "1"}}, 0},
        AdvanceCase{"EmptyPartNotCounted", {{"a**b", "0"}, {"a", "0"}}, {{"a", "1"}, {"b", "1"}}, 1},
        AdvanceCase{"RepeatedHandlerCountedOnce", {{"a*a*b", "0"}, {"a", "0"}}, {{"a", "1"}, {"b", "1"}}, 1},
        AdvanceCase{"DepartedHandlerNotWaitedFor", {{"a*d", "0"}, {"a", "0"}}, {{"a", "1"}}, 1},
        AdvanceCase{"HandlerInAnotherLetterCase", {{"A*b", "0"}, {"a", "0"}}, {{"a", "1"}, {"b", "1"}}, 1},
        AdvanceCase{"SaveAfterPassingOnTakesTheFinishBack", {{"a*b", "0"}, {"a", "0"}},
                    {{"a", "1"}, {"a", "0"}, {"b", "1"}}, 0},
        AdvanceCase{"NoOperateDoesNotMove", {{"a", "1"}, {"b", "1"}}, {{"a", ""}}, 0},
        AdvanceCase{"IdleNextPointIsPassedBy", {{"a", "1"}, {"d", "1"}, {"b", "1"}}, {{"a", "1"}}, 2},
        AdvanceCase{"OneOfAnyOnePoint", {{"a*b*c", "1"}, {"a", "1"}}, {{"b", "1"}}, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(ProcessingSave, RemovedHandlersRecordDoesNotCount) {
  const long long p = point("Q1", 1, "a*b*c");
  const long long next = point("Q1", 2, "a");
  at(p);
  save("a", "1", p);
  save("b", "1", p);
  // c is taken off the point; b's record stays, a removed handler's record
  // (here: "x") never moves the flow.
  exec("UPDATE QA_Sequence SET UserList = 'a*c' WHERE QAID = ?", {p});
  // The list is kept twice, in UserList and in the handler rows. A change made by hand has to
  // update both, or the two would name different handlers.
  runtime::record_flow::writeHandlers(db(), runtime::record_flow::kRequestFlow, p, "a*c");
  // Now a, b and x have passed on, three records for a point with the two handlers a and c.
  // Counting records would move the flow; they have to be matched to the present handlers, and c's
  // is not there yet.
  record("Q1", "x", p);
  EXPECT_EQ(stag(), p);
  save("c", "1", p);
  EXPECT_EQ(stag(), next);
}

// a handles both points, so being a handler does not stop the second post. Only the CurrentStag in
// the form shows that it was filled in for the first point. Taken as a save for the second, it
// would move the flow on to the end.
TEST_F(ProcessingSave, AStaleFormStoresNothing) {
  const long long p1 = point("Q1", 1, "a", 0, "1");
  const long long p2 = point("Q1", 2, "a*b", 0, "1");
  at(p1);
  EXPECT_EQ(save("a", "1", p1).location, kSaved);
  ASSERT_EQ(stag(), p2);
  EXPECT_EQ(save("a", "1", p1).location, kStale);
  EXPECT_EQ(stag(), p2);
  EXPECT_EQ(count("QA_Accept", "CurrentStag = ?", {p2}), 0);
}

struct RefusedCase {
  std::string name, user, number;
  // The number stands for a place because the key of the point is not known when the cases are
  // listed.
  int stag;  // 1 the point, 0 before the start, -1 after the end, 2 a removed point
};
class RefusedCases : public ProcessingSave, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCases, EmptyResponseAndNothingStored) {
  const RefusedCase& c = GetParam();
  const long long p = point("Q1", 1, "a");
  // p + 100 is a key that no point has, as if the point had been removed while the request stood
  // at it. The form names p in all cases, so what differs is the stored place, the user or the
  // number.
  at(c.stag == 1 ? p : c.stag == 2 ? p + 100 : c.stag);
  signIn(c.user);
  const Reply r = postMultipart("/HelpDesk/QA_FeedBackDo.asp",
                                {{"QANumber", c.number}, {"operate", "1"}, {"CurrentStag", std::to_string(p)},
                                 {"ODContent", "x"}, {"AttachTitle1", "t"}},
                                {{"Attach1", "a.doc", "text/plain", "x"}});
  EXPECT_FALSE(r.location);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(count("QA_Accept"), 0);
  EXPECT_EQ(count("OA_XingWenAttach"), 0);
  // The upload must not leave a file behind either. No row would point to it, so nothing would
  // ever remove it.
  EXPECT_TRUE(std::filesystem::is_empty(uploadDir_));
}

INSTANTIATE_TEST_SUITE_P(Handling, RefusedCases,
                         ::testing::Values(RefusedCase{"NotAHandler", "b", "Q1", 1},
                                           RefusedCase{"UnknownRequest", "a", "Q9", 1},
                                           RefusedCase{"NotStarted", "a", "Q1", 0},
                                           RefusedCase{"Ended", "a", "Q1", -1},
                                           RefusedCase{"RemovedPoint", "a", "Q1", 2}),
                         [](const auto& info) { return info.param.name; });

// c has finished before, so a and b are the last two. If neither saw the other's record the flow
// would stay; if both moved it, it would run past the next point to the end.
TEST_F(ProcessingSave, TwoLastHandlersAtOnceMoveTheFlowOnce) {
  const long long p = point("Q1", 1, "a*b*c");
  const long long next = point("Q1", 2, "a", 0, "1");
  at(p);
  save("c", "1", p);
  // a and b pass on at the same moment, each on a connection of its own.
  std::vector<std::thread> threads;
  for (const char* user : {"a", "b"}) {
    // user is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference, which holds since the threads are joined before those variables go.
    threads.emplace_back([&, user] {
      // Each thread has its own session with the sign-in values set by hand, as the fixture's
      // sign-in would work on the one session the tests share.
      Session browser(std::string("AT-ONCE-") + user);
      browser.set("UserName", Value(user));
      browser.set("islongin", Value("true"));
      Request request{testkit::multipartRequest("/HelpDesk/QA_FeedBackDo.asp",
                                                {{"QANumber", "Q1"}, {"operate", "1"}, {"CurrentStag", std::to_string(p)},
                                                 {"ODContent", "x"}},
                                                {})};
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, browser);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(stag(), next);
  EXPECT_EQ(count("QA_Accept", "CurrentStag = ? AND ContinueNext = '1'", {p}), 3);
}

// ---- Files ----------------------------------------------------------------

class ProcessingFiles : public ProcessingSave {
 protected:
  void SetUp() override {
    ProcessingSave::SetUp();
    p_ = point("Q1", 1, "a*b");
    at(p_);
    own_ = record("Q1", "a", p_, "0");
    k_ = std::to_string(own_);
  }
  std::string oaid(const std::string& name) {
    return scalar("SELECT OAID FROM OA_XingWenAttach WHERE FileName = ?", {name}).toText();
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT FileName FROM OA_XingWenAttach WHERE XingWenID = ? AND Module = 'QA'"
                               " ORDER BY SerialNumber",
                               {own_}))
      out.push_back(r["FileName"].toText());
    return out;
  }
  // The three fields that mark the n-th listed file for removal: the tick, the file name and the
  // row's key. They belong together by the number at their end.
  static Fields tick(int n, const std::string& file, const std::string& key) {
    return {{"DelAttach" + std::to_string(n), "1"}, {"DelFile" + std::to_string(n), file},
            {"AttachOAID" + std::to_string(n), key}};
  }
  long long p_ = 0, own_ = 0;
  std::string k_;
};

// With serials 1 and 3 the new file gets 4. The gap at 2 stays free, as the next serial is the
// highest one plus one.
TEST_F(ProcessingFiles, NewFileTakesTheNextSerial) {
  attachment(own_, "A", 1, k_ + "-A-1.doc");
  attachment(own_, "A", 3, k_ + "-A-3.doc");
  save("a", "0", p_, {{"AttachTitle1", "新"}}, {{"Attach1", "n.doc", "text/plain", "new"}});
  EXPECT_THAT(names(), ElementsAre(k_ + "-A-1.doc", k_ + "-A-3.doc", k_ + "-A-4.doc"));
  EXPECT_TRUE(stored(k_ + "-A-4.doc"));
}

// The ticked row goes before the new serial is worked out, so with 3 gone the highest is 1 and the
// new file gets 2. The posted name "ignored" matches nothing: the stored file is found by the
// row's key.
TEST_F(ProcessingFiles, TickedHighestIsFreedAndTaken) {
  attachment(own_, "A", 1, k_ + "-A-1.doc");
  attachment(own_, "A", 3, k_ + "-A-3.doc");
  Fields f = tick(2, "ignored", oaid(k_ + "-A-3.doc"));
  f.emplace_back("AttachTitle1", "新");
  save("a", "0", p_, f, {{"Attach1", "n.doc", "text/plain", "new"}});
  EXPECT_THAT(names(), ElementsAre(k_ + "-A-1.doc", k_ + "-A-2.doc"));
  EXPECT_FALSE(stored(k_ + "-A-3.doc"));
}

// The old and the new file share one name here. The old one must not be deleted after the new one
// was written, so the test reads the content and not just the name.
TEST_F(ProcessingFiles, FreedNameTakenByTheSameSaveKeepsTheNewFile) {
  for (int s : {1, 2, 3}) attachment(own_, "A", s, k_ + "-A-" + std::to_string(s) + ".doc");
  Fields f = tick(3, k_ + "-A-3.doc", oaid(k_ + "-A-3.doc"));
  f.emplace_back("AttachTitle1", "新");
  save("a", "0", p_, f, {{"Attach1", "n.doc", "text/plain", "new"}});
  EXPECT_THAT(names(), ElementsAre(k_ + "-A-1.doc", k_ + "-A-2.doc", k_ + "-A-3.doc"));
  std::ifstream in(uploadDir_ / (k_ + "-A-3.doc"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

// Ticks three rows that are not this record's own files: one of another handler's record, one of
// the module OD under the same key, and one of the kind S. The save succeeds and leaves rows and
// files in place.
TEST_F(ProcessingFiles, OnlyThisRecordsOwnRowsGo) {
  const long long other = record("Q1", "b", p_, "0");
  attachment(other, "A", 1, "b-A-1.doc");
  attachment(own_, "A", 1, "od-A-1.doc", "OD");  // a document's record with the same key
  attachment(own_, "S", 1, "s-1.doc");
  Fields f = tick(1, "b-A-1.doc", oaid("b-A-1.doc"));
  for (const auto& more : {tick(2, "x", oaid("od-A-1.doc")), tick(3, "x", oaid("s-1.doc"))})
    f.insert(f.end(), more.begin(), more.end());
  EXPECT_EQ(save("a", "0", p_, f).location, kSaved);
  for (const char* kept : {"b-A-1.doc", "od-A-1.doc", "s-1.doc"}) EXPECT_TRUE(stored(kept)) << kept;
  EXPECT_EQ(count("OA_XingWenAttach"), 3);
}

// A title alone makes no attachment. A row without data would show a link to a file that does not
// exist.
TEST_F(ProcessingFiles, FieldWithoutDataGetsNoRow) {
  save("a", "0", p_, {{"AttachTitle1", "空"}}, {{"Attach1", "", "", ""}});
  EXPECT_EQ(count("OA_XingWenAttach"), 0);
}

// The failing insert comes after the ticked row was deleted, so the row has to come back. A file
// can't be rolled back, so the old one may be removed only once the transaction holds.
TEST_F(ProcessingFiles, AFailureRollsEverythingBackAndKeepsTheFiles) {
  attachment(own_, "A", 1, k_ + "-A-1.doc");
  refuseOn("OA_XingWenAttach", "INSERT");
  Fields f = tick(1, k_ + "-A-1.doc", oaid(k_ + "-A-1.doc"));
  f.emplace_back("AttachTitle1", "新");
  const Reply r = save("a", "1", p_, f, {{"Attach1", "n.doc", "text/plain", "new"}});
  EXPECT_THAT(r.body, HasSubstr("PQHelqafeedbackdo.I_init"));
  EXPECT_THAT(names(), ElementsAre(k_ + "-A-1.doc"));
  EXPECT_TRUE(stored(k_ + "-A-1.doc"));
  // One file is left, the old one. The new upload must be taken away again when its row can't be
  // stored.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(uploadDir_), {}), 1);
  // The save asked to pass the request on. Its record still says 0 and the flow has not moved, so
  // the record, the files and the move share one transaction.
  EXPECT_EQ(scalar("SELECT ContinueNext FROM QA_Accept WHERE QAID = ?", {own_}).toText(), "0");
  EXPECT_EQ(stag(), p_);
}

}  // namespace
}  // namespace lumora
