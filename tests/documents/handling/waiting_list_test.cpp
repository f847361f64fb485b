// The waiting list: who sees which document at its current work point, the
// row's cells and links, the quick search and the page filler.
#include <gmock/gmock.h>

#include <optional>

#include "runtime/output/search_bar.h"

#include "tests/documents/handling/handling_fixture.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests the waiting list as li and checks which documents it shows, how a row is written, and
// how search and paging narrow the result. waitingAt() creates a document, gives it a single point
// and places it there; a document is listed while its current point names the user and the user
// has not passed it on. Tests change one of these conditions or add query fields, then look for
// subjects, numbers or links in the body returned by list().
class WaitingList : public testkit::HandlingTest {
 protected:
  void SetUp() override {
    HandlingTest::SetUp();
    signIn("li");
  }
  // A document standing at a point with this handler list.
  long long waitingAt(const std::string& number, const std::string& users, const std::string& subject = "通知") {
    document(number, subject);
    const long long p = point(number, 1, users);
    at(number, p);
    return p;
  }
  Reply list(const testkit::Fields& q = {}) { return get("/OD_AcceptList.asp", q); }
  // Counts how often a marker occurs in the page. The search resumes one byte after each hit, so a
  // marker that could overlap itself would be counted more than once per row.
  static long long rows(const std::string& body, const std::string& marker) {
    long long n = 0;
    for (std::size_t at = body.find(marker); at != std::string::npos; at = body.find(marker, at + 1)) ++n;
    return n;
  }
};

// One situation for li: the handler list of the point, where the document stands, and li's own
// record there, if any.
struct WhoCase {
  std::string name, userList;
  std::optional<long long> stag;  // none: the document stands at the point
  std::string ownRecord;  // "" none, else ContinueNext of li's record at the point
  bool listed;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

// Adds the case parameter to the list fixture, whose SetUp has already signed in li.
class WaitingWho : public WaitingList, public ::testing::WithParamInterface<WhoCase> {};

TEST_P(WaitingWho, ListsTheDocumentOnlyWhileItWaitsForTheUser) {
  const WhoCase& c = GetParam();
  const long long p = waitingAt("GW-1", c.userList, "待办");
  // Moves the document off the point after waitingAt() has put it there; the records below still
  // belong to the point itself.
  if (c.stag) at("GW-1", *c.stag);
  if (!c.ownRecord.empty()) record("GW-1", "li", p, c.ownRecord);
  record("GW-1", "wang", p, "1");  // another handler's finish plays no part
  const Reply r = list();
  EXPECT_EQ(r.body.find("待办") != std::string::npos, c.listed) << r.body;
}

// Handlers are matched by whole account: "li" is neither found inside "lin" nor matched by "l". A
// record with ContinueNext "0" keeps the document waiting, and "1" takes it off the list. At 0 or
// -1 it is not listed although the point still names li.
INSTANTIATE_TEST_SUITE_P(Handling, WaitingWho, ::testing::Values(
    WhoCase{"NamedHandler", "wang*li*zhao", {}, "", true},
    WhoCase{"OnlyHandler", "li", {}, "", true},
    WhoCase{"PartOfAnAccount", "lin*wang", {}, "", false},
    WhoCase{"AccountHoldsAPart", "l*wang", {}, "", false},
    WhoCase{"NotListed", "wang", {}, "", false},
    WhoCase{"SavedWithoutPassingOn", "li*wang", {}, "0", true},
    WhoCase{"PassedOnOrDropped", "li*wang", {}, "1", false},
    WhoCase{"BeforeTheStart", "li", 0, "", false},
    WhoCase{"AfterTheEnd", "li", -1, "", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(WaitingList, RowsNewestFirstWithTheirCellsAndLinks) {
  addUser("clerk", "pw", "1", "", 1, "王<文>");
  waitingAt("GW&1", "li", "旧的");
  // Both documents have the same ODDate, so the one added later must come first on some ground
  // other than the date.
  document("GW-2", "<b>新</b>");
  const long long p2 = point("GW-2", 1, "li", "0", 99);  // a stage that is gone
  at("GW-2", p2);
  // An unknown priority is shown with the text and icon of the lowest one instead of being left
  // blank.
  exec("UPDATE OD_Manage SET ImpDegree = 'X' WHERE ODNumber = 'GW-2'");
  const Reply r = list();
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "OD_AcceptList.asp");
  ASSERT_LT(r.body.find("&lt;b&gt;新&lt;/b&gt;"), r.body.find("旧的"));
  EXPECT_THAT(r.body, Not(HasSubstr("<b>新</b>")));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"images/limportant.GIF\" alt=\"紧急\">"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"PeopleInforDis.asp?UserName=clerk\">王&lt;文&gt;</a>"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"OD_ManageSequenceDis.asp?ODNumber=GW%261\">审核</a>"));
  // GW-2's point refers to stage 99, which has no row, so this red text stands in for the stage
  // name and the document is still listed.
  EXPECT_THAT(r.body, HasSubstr("<font color=\"red\">不清楚</font>"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"OD_FeedBackMain.asp?ODNumber=GW%261\"><img src=\"images/L_EDIT.GIF\""));
  const std::string p1 = std::to_string(scalar("SELECT CurrentStag FROM OD_Manage WHERE ODNumber = 'GW&1'").toInt64());
  // The subject is percent-encoded as UTF-8 bytes, and the link carries the point at which the row
  // was listed.
  EXPECT_THAT(r.body, HasSubstr("OD_AcceptDelAlert.asp?ODNumber=GW%261&amp;ODSubject=%E6%97%A7%E7%9A%84&amp;CurrentStag=" + p1));
  EXPECT_THAT(r.body, HasSubstr("接收公文列表"));
}

TEST_F(WaitingList, SearchesBySubjectOrNumberAndWithinTheResult) {
  waitingAt("A-1", "li", "年度计划");
  waitingAt("B-2", "li", "年度总结");
  waitingAt("C-3", "li", "100%完成");
  waitingAt("D-4", "li", "它's");
  // Collects the numbers found in the page in the fixed order of this array, so the results below
  // say which rows are shown, not how they are sorted.
  const auto shown = [&](const testkit::Fields& q) {
    const std::string body = list(q).body;
    std::string out;
    for (const char* n : {"A-1", "B-2", "C-3", "D-4"})
      if (body.find(std::string(">") + n + "<") != std::string::npos) out += n;
    return out;
  };
  EXPECT_EQ(shown({}), "A-1B-2C-3D-4");
  // The blanks around the keyword are trimmed; with them no subject would match.
  EXPECT_EQ(shown({{"action", "search"}, {"kind", "ODSubject"}, {"keyword", " 年度 "}}), "A-1B-2");
  EXPECT_EQ(shown({{"action", "search"}, {"kind", "ODNumber"}, {"keyword", "B"}}), "B-2");
  // "%" is matched literally and finds only the subject that contains it, where an unescaped LIKE
  // wildcard would find all four. The quote in the next search must likewise arrive as data.
  EXPECT_EQ(shown({{"kind", "ODSubject"}, {"keyword", "%"}}), "C-3");
  EXPECT_EQ(shown({{"kind", "ODSubject"}, {"keyword", "'s"}}), "D-4");
  // A kind outside the offered fields is ignored and the full list is shown, not an empty one.
  EXPECT_EQ(shown({{"kind", "Author"}, {"keyword", "nothing"}}), "A-1B-2C-3D-4");
  // Within the result both terms hold; without a carried result it is a new search.
  const std::string carried = runtime::search::encodeCriteria({{"ODSubject", "年度"}});
  // The carried term alone gives A-1 and B-2; the new keyword then leaves B-2.
  EXPECT_EQ(shown({{"ReSearch", "result"}, {"searchcondation", carried}, {"kind", "ODSubject"}, {"keyword", "总结"}}), "B-2");
  EXPECT_EQ(shown({{"ReSearch", "result"}, {"kind", "ODSubject"}, {"keyword", "计划"}}), "A-1");
  EXPECT_THAT(list({{"ReSearch", "result"}, {"searchcondation", carried}, {"kind", "ODSubject"}, {"keyword", "总结"}}).body,
              HasSubstr("value=\"result\" checked"));
}

// A page has nine rows and is filled up with blank ones: an empty list shows nine blanks, and
// eleven documents give nine rows, then two rows and seven blanks. Newest come first, so the
// second page holds N-2 and N-1.
TEST_F(WaitingList, FillsThePageAndPagesInTheDatabase) {
  const std::string blank = "<td align=\"center\">&nbsp;&nbsp;</td></tr>";
  EXPECT_EQ(rows(list().body, blank), 9);
  for (int i = 1; i <= 11; ++i) waitingAt("N-" + std::to_string(i), "li");
  const Reply first = list();
  EXPECT_EQ(rows(first.body, "OD_FeedBackMain.asp"), 9);
  EXPECT_EQ(rows(first.body, blank), 0);
  const Reply second = list({{"start", "2"}});
  EXPECT_EQ(rows(second.body, "OD_FeedBackMain.asp"), 2);
  EXPECT_EQ(rows(second.body, blank), 7);
  EXPECT_THAT(second.body, HasSubstr(">N-1<"));
}

// With an action the page does not know, no list is produced: the totals stay 0 even though a
// document is waiting for li.
TEST_F(WaitingList, AnotherActionShowsTheSearchBarAlone) {
  waitingAt("GW-1", "li", "待办");
  const Reply r = list({{"action", "other"}});
  EXPECT_THAT(r.body, HasSubstr("name=\"lastPg\" value=\"0\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"totalRecord\" value=\"0\""));
  EXPECT_THAT(r.body, Not(HasSubstr("待办")));
  EXPECT_THAT(r.body, Not(HasSubstr("接收公文列表")));
}

}  // namespace
}  // namespace lumora
