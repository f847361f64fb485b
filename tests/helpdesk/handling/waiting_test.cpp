// The waiting list's membership and rows, the processing frame and form
// for those who may open the request, and the withdrawal of the user's
// record at the current point.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

constexpr const char* kList = "/HelpDesk/QA_AcceptList.asp";

// Fixture for the waiting tests: handlers a and b, one customer whose name holds angle brackets so
// that missing encoding shows, and one stage and one request type, whose keys at() and the tests
// reuse. Each test builds its flow, signs a user in and then reads the pages as that user.
class Waiting : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    for (const char* u : {"a", "b"}) addUser(u, "pw");
    customer("cust", "客<户>");
    stage_ = stage("受理");
    typeKey_ = type("硬件");
  }
  // Creates a request with two points and makes it stand at one of them: current 0 picks the
  // first, any other value the second. The rule goes to both points. The returned key is what
  // record() needs to place a record at the current point.
  long long at(const std::string& number, const std::string& first, const std::string& second,
               const std::string& rule = "0", int current = 0) {
    request(number, typeKey_);
    const long long p1 = point(number, 1, first, stage_, rule);
    const long long p2 = point(number, 2, second, stage_, rule);
    const long long now = current == 0 ? p1 : p2;
    // CurrentStag holds the key of a point, not its order number, so it can be set only after both
    // points are inserted. Until then request() leaves it at 0.
    exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = ?", {now, number});
    return now;
  }
  long long stage_ = 0, typeKey_ = 0;
};

struct MemberCase {
  std::string name;
  std::string first, second;  // the UserLists of the two points
  int current;                // which point the request stands at
  // Becomes ContinueNext of the record. An empty string inserts no record, which is a different
  // case from "0".
  std::string record;         // the user's record there: "", "0" saved, "1" passed on
  bool listed;
};
class MemberCases : public Waiting, public ::testing::WithParamInterface<MemberCase> {};

// The user is always a, and the record, if there is one, is placed at the current point. Comparing
// the search result with the flag checks absence as strictly as presence.
TEST_P(MemberCases, ListsTheRequestsWaitingForTheUser) {
  const MemberCase& c = GetParam();
  const long long now = at("Q1", c.first, c.second, "0", c.current);
  if (!c.record.empty()) record("Q1", "a", now, c.record);
  signIn("a");
  const Reply r = get(kList);
  EXPECT_EQ(r.body.find(">Q1</td>") != std::string::npos, c.listed);
}

// User lists are joined by stars and match by whole names regardless of letter case: "A*b" lists
// a, while "ab*b" does not, although it contains the letter. The ending star in "b*a*" must not
// hide a. In the passed case the request still stands at the first point, so only the record of a
// takes it off the list.
INSTANTIATE_TEST_SUITE_P(Handling, MemberCases,
                         ::testing::Values(MemberCase{"AtTheCurrentPoint", "a*b", "b", 0, "", true},
                                           MemberCase{"OnlyAtALaterPoint", "b", "a", 0, "", false},
                                           MemberCase{"PassedAtAnAllHandlersPoint", "a*b", "b", 0, "1", false},
                                           MemberCase{"SavedButNotPassed", "a*b", "b", 0, "0", true},
                                           MemberCase{"OtherLetterCase", "A*b", "b", 0, "", true},
                                           MemberCase{"TrailingStar", "b*a*", "b", 0, "", true},
                                           MemberCase{"NotASubstring", "ab*b", "b", 0, "", false},
                                           MemberCase{"ReachedTheSecondPoint", "b", "a", 1, "", true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Waiting, RowsAreEncodedAndCarryTheirLinks) {
  at("Q&1", "a", "b");
  exec("UPDATE QA_Manage SET ODSubject = '<b>主题</b>', UserName = 'cust' WHERE QANumber = 'Q&1'");
  // Its CurrentStag stays 0 and it has no points, so it waits for nobody.
  request("Q2", typeKey_);  // not started
  signIn("a");
  const Reply r = get(kList);
  // The ampersand in the number is written differently by place: Q&amp;1 in cell text, Q%261 in a
  // link's query.
  EXPECT_THAT(r.body, HasSubstr("<td align=\"left\">Q&amp;1</td>"));
  EXPECT_THAT(r.body, HasSubstr("&lt;b&gt;主题&lt;/b&gt;"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;客&lt;户&gt;［cust］&nbsp;</a>"));
  // This address sits in a script string inside an HTML attribute, so two encodings meet: the
  // quotes are HTML entities, and the ampersand is the script escape \x26, which the script turns
  // back into a character only when it runs.
  EXPECT_THAT(r.body, HasSubstr("window.open(&#39;../Usr_InfoDetail.asp?id=cust\\x26CurrentUsrID=ZQ_Customer"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"QA_FeedBackMain.asp?QANumber=Q%261\">"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"QA_ManageSequenceDis.asp?QANumber=Q%261\">受理</a>"));
  EXPECT_THAT(r.body, HasSubstr("QA_ManageDel.asp?QANumber=Q%261\" onclick=\"return isdelete()\""));
  EXPECT_THAT(r.body, Not(HasSubstr(">Q2</td>")));
  EXPECT_THAT(r.body, Not(HasSubstr("gotoFirst")));  // every row on one page: no paging line
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "QA_AcceptList.asp");
}

TEST_F(Waiting, SearchNarrowsAndFillerRowsCompleteThePage) {
  at("Q1", "a", "b");
  at("Q2", "a", "b");
  exec("UPDATE QA_Manage SET ODSubject = '打印50%' WHERE QANumber = 'Q2'");
  signIn("a");
  // Counts filler rows by their blank cells, eight to a row, hence the division. A change in the
  // number of columns must change the 8 too.
  const auto fillers = [](const std::string& body) {
    int n = 0;
    for (auto p = body.find("<td align=\"center\">&nbsp;&nbsp;</td>"); p != std::string::npos;
         p = body.find("<td align=\"center\">&nbsp;&nbsp;</td>", p + 1))
      ++n;
    return n / 8;
  };
  const Reply all = get(kList);
  // Two requests and seven fillers make nine rows; after the search below, one request and eight
  // fillers make nine again.
  EXPECT_EQ(fillers(all.body), 7);
  // The subject ends in 50% with no space after it, so the padded keyword finds Q2 only if its
  // outer spaces are dropped.
  const Reply found = get(kList, {{"action", "search"}, {"kind", "ODSubject"}, {"keyword", " 50% "}});
  EXPECT_THAT(found.body, HasSubstr(">Q2</td>"));
  EXPECT_THAT(found.body, Not(HasSubstr(">Q1</td>")));
  EXPECT_EQ(fillers(found.body), 8);
  const Reply bar = get(kList, {{"action", ""}});
  EXPECT_THAT(bar.body, HasSubstr("name=\"lastPg\" value=\"0\""));
  EXPECT_THAT(bar.body, Not(HasSubstr("接收请求列表")));
}

// ---- Frame and form ------------------------------------------------------

TEST_F(Waiting, FrameAndFormOpenOnlyForThoseWhoMayOpenTheRequest) {
  const long long now = at("Q1", "a", "b");
  // An ampersand in the account must arrive as %26 inside the id value, while the ampersands
  // between parameters appear as &amp; in the markup.
  exec("UPDATE QA_Manage SET UserName = 'c&d' WHERE QANumber = 'Q1'");
  signIn("a");
  const Reply frame = get("/HelpDesk/QA_FeedBackMain.asp", {{"QANumber", "Q1"}});
  EXPECT_THAT(frame.body, HasSubstr("QA_FeedBack.asp?QANumber=Q1"));
  EXPECT_THAT(frame.body, HasSubstr("QA_FeedDis.asp?QANumber=Q1&amp;none=none"));
  EXPECT_THAT(frame.body, HasSubstr("../Usr_InfoDetail.asp?id=c%26d&amp;CurrentUsrID=ZQ_Customer&amp;TableType=C&amp;btnClose=None"));
  const Reply form = get("/HelpDesk/QA_FeedBack.asp", {{"QANumber", "Q1"}});
  EXPECT_THAT(form.body, HasSubstr("请求反馈【请求编号：Q1  请求标题：主题 】"));
  EXPECT_THAT(form.body, HasSubstr("name=\"CurrentStag\" value=\"" + std::to_string(now) + "\""));
  EXPECT_THAT(form.body, HasSubstr("value=\"C\" checked"));
  EXPECT_THAT(form.body, HasSubstr("cols=\"105\""));
  // The stranger stands in neither point's user list and is neither the request's customer nor its
  // author, so both pages answer with an empty body.
  newSession();
  signIn("stranger");
  EXPECT_EQ(get("/HelpDesk/QA_FeedBackMain.asp", {{"QANumber", "Q1"}}).body, "");
  EXPECT_EQ(get("/HelpDesk/QA_FeedBack.asp", {{"QANumber", "Q1"}}).body, "");
  EXPECT_EQ(get("/HelpDesk/QA_FeedBackMain.asp", {{"QANumber", "Q9"}}).body, "");
}

TEST_F(Waiting, FormShowsTheUsersOwnRecordAndItsFiles) {
  const long long now = at("Q1", "a", "b");
  const long long rec = record("Q1", "a", now, "0");
  // record() fills in a text of its own; it is emptied here so that a fallback to the request's
  // text would show up in the last check.
  exec("UPDATE QA_Accept SET ODContent = '', ODSubject = '我的\"标题' WHERE QAID = ?", {rec});
  attachment(rec, "A", 1, "r'1.doc", "QA", true, "<附件>");
  signIn("a");
  const Reply form = get("/HelpDesk/QA_FeedBack.asp", {{"QANumber", "Q1"}});
  EXPECT_THAT(form.body, HasSubstr("value=\"我的&quot;标题\""));
  EXPECT_THAT(form.body, HasSubstr("name=\"DelAttach1\""));
  EXPECT_THAT(form.body, HasSubstr("&lt;附件&gt;"));
  // The quote in the file name is escaped twice, with a backslash for the script string and as an
  // entity for the attribute around it.
  EXPECT_THAT(form.body, HasSubstr("../file/r\\&#39;1.doc"));
  EXPECT_THAT(form.body, Not(HasSubstr("&lt;p&gt;内容")));  // an empty record text is not the request's
}

// ---- Withdrawal -----------------------------------------------------------

TEST_F(Waiting, WithdrawalTakesOnlyTheUsersRecordAtTheCurrentPointWithItsFiles) {
  // Built by hand instead of with at(), because the two points need different rules.
  request("Q1", typeKey_);
  const long long p1 = point("Q1", 1, "a", stage_, "1");
  const long long p2 = point("Q1", 2, "a*b", stage_);
  exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'Q1'", {p2});
  // Each of the other two records differs from mine in one respect: earlier has the same user at
  // another point, theirs the same point with another user. A delete that ignored either condition
  // would take one of them.
  const long long earlier = record("Q1", "a", p1);
  const long long mine = record("Q1", "a", p2);
  const long long theirs = record("Q1", "b", p2);
  attachment(mine, "A", 1, "mine.doc");
  // Same owner key and letter but another module, so this row is not the record's and its file
  // must survive.
  attachment(mine, "A", 2, "od.doc", "OD");
  signIn("a");
  const Reply r = get("/HelpDesk/QA_AcceptDel.asp", {{"QANumber", "Q1"}});
  EXPECT_EQ(r.location, testkit::box("../MessageBoxURL.asp", "删除请求成功！", "HelpDesk/QA_Acceptlist.asp"));
  EXPECT_EQ(count("QA_Accept", "QAID = ?", {mine}), 0);
  EXPECT_EQ(count("QA_Accept", "QAID IN (?, ?)", {earlier, theirs}), 2);
  EXPECT_FALSE(stored("mine.doc"));
  EXPECT_TRUE(stored("od.doc"));
  // Withdrawal leaves the request where it stands. The record carried ContinueNext "1", so
  // removing it is what puts the request back on the user's list.
  EXPECT_EQ(scalar("SELECT CurrentStag FROM QA_Manage WHERE QANumber = 'Q1'").toInt64(), p2);
  EXPECT_THAT(get(kList).body, HasSubstr(">Q1</td>"));  // waiting for him again
  // The record at the first point still exists, yet the answer is that nothing is left, because
  // only the current point counts.
  const Reply again = get("/HelpDesk/QA_AcceptDel.asp", {{"QANumber", "Q1"}});
  EXPECT_EQ(again.location,
            testkit::box("../MessageBoxURL.asp", "对不起，您要删除的请求处理记录已经不存在。", "HelpDesk/QA_AcceptList.asp"));
  EXPECT_EQ(get("/HelpDesk/QA_AcceptDel.asp").body, "");
}

// No request with this number is inserted, so the pages have only the query values to show. The
// number is HTML-encoded in the form field and URL-encoded in the address the wait page goes on
// to.
TEST_F(Waiting, WithdrawalConfirmAndWaitPagesCarryTheNumber) {
  const Reply alert = get("/HelpDesk/QA_AcceptDelAlert.asp", {{"QANumber", "Q&1"}, {"ODSubject", "<i>x</i>"}});
  EXPECT_THAT(alert.body, HasSubstr("您确信要删除请求：&lt;i&gt;x&lt;/i&gt;"));
  EXPECT_THAT(alert.body, HasSubstr("action=\"QA_AcceptDelWait.asp\""));
  EXPECT_THAT(alert.body, HasSubstr("value=\"Q&amp;1\""));
  const Reply wait = get("/HelpDesk/QA_AcceptDelWait.asp", {{"QANumber", "Q&1"}});
  EXPECT_THAT(wait.body, HasSubstr("QA_AcceptDel.asp?QANumber=Q%261"));
}

}  // namespace
}  // namespace lumora
