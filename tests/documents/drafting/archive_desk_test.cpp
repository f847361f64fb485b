// The archive desk: only the author's finished, unfiled documents, the
// number found only whole, the search within a result, paging and the
// session key the author's list owns left alone.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Each test begins signed in as clerk, who is also the default author in add.
class ArchiveDesk : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk", {"CHKODC01"});
  }
  // The defaults describe a document that the desk lists: flow finished (-1), not filed ("0") and
  // written by clerk. A test changes only the field it is about. The filed flag is a Value so that
  // NULL can be stored too.
  void add(const std::string& number, long long stag = -1, const Value& isDocument = Value("0"),
           const std::string& author = "clerk", const std::string& subject = "主题", const std::string& degree = "A") {
    // Every row gets the same date, so the date cannot decide the order; the tests count on the
    // row inserted last coming first.
    exec("INSERT INTO OD_Manage (ODNumber, ODSubject, Author, ImpDegree, CurrentStag, IsDocument, ODDate)"
         " VALUES (?, ?, ?, ?, ?, ?, '2026-01-02 03:04:05')", {number, subject, author, degree, stag, isDocument});
  }
  // Looks for the complete cell with its closing tag, so GW-1 is not mistaken for GW-10.
  static bool lists(const Reply& r, const std::string& number) {
    return r.body.find("<td align=\"left\" nowrap>" + number + "</td>") != std::string::npos;
  }
};

TEST_F(ArchiveDesk, ListsOnlyTheAuthorsFinishedUnfiledDocuments) {
  // Only the first two belong on the desk; a filed flag of NULL counts as not filed. Each of the
  // others misses one condition: the flow not started (0), the flow at a point (12), already
  // filed, or another author.
  add("DONE");
  add("UNSET", -1, Value());
  add("DRAFT", 0);
  add("RUNNING", 12);
  add("FILED", -1, Value("1"));
  add("BOSS", -1, Value("0"), "boss");
  // Stores another list's address first, so that a page overwriting the key would be noticed at
  // the end of the test.
  session().set("PQCUrrentURL", "OD_AcceptList.asp");
  const Reply r = get("/OD_Document.asp");
  EXPECT_TRUE(lists(r, "DONE"));
  EXPECT_TRUE(lists(r, "UNSET"));
  for (const char* hidden : {"DRAFT", "RUNNING", "FILED", "BOSS"}) EXPECT_FALSE(lists(r, hidden)) << hidden;
  EXPECT_LT(r.body.find(">UNSET<"), r.body.find(">DONE<"));  // newest first
  EXPECT_THAT(r.body, HasSubstr("action=\"OD_Document.asp?action=search\""));
  EXPECT_THAT(r.body, HasSubstr("公文归档</font>"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"green\">公文待归档</font>"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"OD_Display.asp?ODNumber=DONE\"><img src=\"images/info.gif\""));
  EXPECT_THAT(r.body, HasSubstr("OD_ManageDelAlert.asp?ODNumber=DONE&amp;ODSubject="));
  // Finished documents offer neither the flow definition nor the edit link that the author's list
  // shows for new ones.
  EXPECT_THAT(r.body, Not(HasSubstr("定义流程")));
  EXPECT_THAT(r.body, Not(HasSubstr("OD_Manage.asp?AddOrEdit=edit")));
  // The first kind offered is the number; none is marked on the first display.
  EXPECT_LT(r.body.find("<option value=\"ODNumber\""), r.body.find("<option value=\"ODSubject\""));
  EXPECT_THAT(r.body, Not(HasSubstr("\" selected>")));
  // The flow page's way back stays the list that stored it.
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "OD_AcceptList.asp");
}

TEST_F(ArchiveDesk, SearchFindsANumberOnlyWholeAndNarrowsWithinTheResult) {
  // GW-1 is the beginning of GW-10, which separates a whole match from a partial one. The
  // underscore and the percent sign are wildcards in a LIKE pattern but plain text here.
  add("GW-1", -1, Value("0"), "clerk", "年度计划");
  add("GW-10", -1, Value("0"), "clerk", "年度总结");
  add("GW_2", -1, Value("0"), "clerk", "100%完成");
  add("FILED", -1, Value("1"), "clerk", "年度计划");
  // Spaces around the keyword are dropped. The number must match completely, so GW finds nothing,
  // while part of a subject is enough: 0%完 lies within 100%完成. An unknown kind ignores the keyword
  // and lists every open document, but still not the filed one.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> form;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {"WholeNumber", {{"kind", "ODNumber"}, {"keyword", " GW-1 "}}, {"GW-1"}, {"GW-10", "GW_2"}},
      {"PartOfANumber", {{"kind", "ODNumber"}, {"keyword", "GW"}}, {}, {"GW-1", "GW-10", "GW_2"}},
      {"NumberWildcardIsText", {{"kind", "ODNumber"}, {"keyword", "GW_2"}}, {"GW_2"}, {"GW-1"}},
      {"Subject", {{"kind", "ODSubject"}, {"keyword", "年度"}}, {"GW-1", "GW-10"}, {"GW_2", "FILED"}},
      {"SubjectPercentIsText", {{"kind", "ODSubject"}, {"keyword", "0%完"}}, {"GW_2"}, {"GW-1"}},
      {"KindInOtherCaseIsAll", {{"kind", "odnumber"}, {"keyword", "x"}}, {"GW-1", "GW-10", "GW_2"}, {"FILED"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The action is passed apart from the form fields, as in the address that the search form
    // posts to.
    const Reply r = post("/OD_Document.asp", c.form, {{"action", "search"}});
    for (const std::string& n : c.shown) EXPECT_TRUE(lists(r, n)) << n;
    for (const std::string& n : c.hidden) EXPECT_FALSE(lists(r, n)) << n;
  }
  // A number search, then a subject search within its result.
  const Reply first = post("/OD_Document.asp", {{"kind", "ODSubject"}, {"keyword", "年度"}}, {{"action", "search"}});
  // The page hands its current condition to the next search in a hidden field. The value starts
  // after the opening quote and ends at the next one.
  const auto at = first.body.find("name=\"searchcondation\" value=\"");
  ASSERT_NE(at, std::string::npos);
  const auto from = at + std::string("name=\"searchcondation\" value=\"").size();
  std::string carried = first.body.substr(from, first.body.find('"', from) - from);
  // A browser decodes the attribute before it posts the form, so the test has to do the same or
  // the condition would come back altered.
  for (std::string::size_type p; (p = carried.find("&amp;")) != std::string::npos;) carried.replace(p, 5, "&");
  // The subject search found GW-1 and GW-10; the number then leaves only GW-10.
  const Reply within = post("/OD_Document.asp", {{"ReSearch", "result"}, {"searchcondation", carried},
                                                 {"kind", "ODNumber"}, {"keyword", "GW-10"}}, {{"action", "search"}});
  EXPECT_TRUE(lists(within, "GW-10"));
  EXPECT_FALSE(lists(within, "GW-1"));
  // The old condition is sent along but must be ignored for a new search. The subject of GW_2 does
  // not contain the earlier keyword, so it would be missing if the condition still applied.
  const Reply again = post("/OD_Document.asp", {{"ReSearch", "new"}, {"searchcondation", carried},
                                                {"kind", "ODNumber"}, {"keyword", "GW_2"}}, {{"action", "search"}});
  EXPECT_TRUE(lists(again, "GW_2"));
}

TEST_F(ArchiveDesk, PagesInTheDatabaseAndFillsThePage) {
  // N1 is the oldest of ten documents and so stands alone on the second page. It is also the only
  // one with the unknown priority Z, so each page shows one kind of priority.
  for (int i = 1; i <= 10; ++i) add("N" + std::to_string(i), -1, Value("0"), "clerk", "s", i == 1 ? "Z" : "B");
  const Reply first = get("/OD_Document.asp");
  // The field holds the number of pages, not of documents.
  EXPECT_THAT(first.body, HasSubstr("name=\"totalRecord\" value=\"2\""));
  EXPECT_TRUE(lists(first, "N10"));
  EXPECT_FALSE(lists(first, "N1"));
  const Reply second = post("/OD_Document.asp", {{"start", "2"}}, {{"action", "search"}});
  EXPECT_TRUE(lists(second, "N1"));
  EXPECT_FALSE(lists(second, "N2"));
  EXPECT_THAT(second.body, HasSubstr("name=\"prevPg\" value=\"1\""));
  EXPECT_THAT(second.body, HasSubstr("name=\"nextPg\" value=\"3\""));
  // One document and eight filler rows; an unknown priority shows no icon.
  std::string blank;
  // Seven blank cells in a row identify one filler row. Nine rows less the one document leave
  // eight.
  for (int i = 0; i < 7; ++i) blank += "<td align=\"center\">&nbsp;&nbsp;</td>";
  std::size_t fillers = 0;
  for (auto p = second.body.find(blank); p != std::string::npos; p = second.body.find(blank, p + 1)) ++fillers;
  EXPECT_EQ(fillers, 8u);
  // The second page holds only the document with priority Z, while the nine on the first have B
  // and show this icon.
  EXPECT_THAT(second.body, Not(HasSubstr("images/limportant.GIF")));
  EXPECT_THAT(first.body, HasSubstr("images/limportant.GIF"));
  // A page past the end shows the nearest one.
  EXPECT_TRUE(lists(post("/OD_Document.asp", {{"start", "5"}}, {{"action", "search"}}), "N1"));
}

TEST_F(ArchiveDesk, AnotherActionWritesTheBarAlone) {
  add("DONE");
  // An action other than search runs no query: the document exists, yet the bar reports no records
  // and zero pages.
  const Reply r = get("/OD_Document.asp", {{"action", "other"}});
  EXPECT_FALSE(lists(r, "DONE"));
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
  EXPECT_THAT(r.body, HasSubstr("name=\"totalRecord\" value=\"0\""));
  // A real search that finds nothing gives the same message, but the form keeps the chosen kind
  // marked.
  const Reply empty = get("/OD_Document.asp", {{"action", "search"}, {"kind", "ODNumber"}, {"keyword", "none"}});
  EXPECT_THAT(empty.body, HasSubstr("没有记录"));
  EXPECT_THAT(empty.body, HasSubstr("<option value=\"ODNumber\" selected>"));
}

}  // namespace
}  // namespace lumora
