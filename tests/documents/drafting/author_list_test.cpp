// The author's list and its second address: only the author's documents,
// the cells by flow state, paging and the search within a result.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// The fixture prepares one stage and two flow points, so that a document can refer to a point by
// its key.
class AuthorList : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk", {"CHKODC01"});
    exec("INSERT INTO OD_WorkStag (ODID, StagName, OrderNumber) VALUES (3, '审核', 1)");
    // The first value is the key of a flow point, which CurrentStag of a document refers to. Point
    // 7 names stage 3, which exists; point 8 names stage 99, which does not.
    exec("INSERT INTO OD_Sequence (ODID, ODNumber, WorkStag, OrderNumber) VALUES (7, 'RUN', 3, 1), (8, 'GONE', 99, 1)");
  }
  // The stag value is 0 before a flow is defined, -1 once it has finished, and otherwise the key
  // of a point in OD_Sequence.
  void add(const std::string& number, long long stag, const std::string& isDocument = "0",
           const std::string& author = "clerk", const std::string& subject = "主题") {
    exec("INSERT INTO OD_Manage (ODNumber, ODSubject, Author, ImpDegree, CurrentStag, IsDocument)"
         " VALUES (?, ?, ?, 'A', ?, ?)", {number, subject, author, stag, isDocument});
  }
  // Cuts out the table row around the cell that ends in the number, so a check on one document
  // cannot be met by text from another. Without such a cell the result is empty, and a check for
  // contained text then fails.
  static std::string rowOf(const std::string& body, const std::string& number) {
    const auto at = body.find(">" + number + "</td>");
    if (at == std::string::npos) return {};
    const auto begin = body.rfind("<tr", at);
    return body.substr(begin, body.find("</tr>", at) - begin);
  }
};

TEST_F(AuthorList, CellsFollowTheFlowState) {
  add("NEW", 0);
  add("RUN", 7);
  add("DONE", -1);
  add("FILED", -1, "1");
  add("GONE", 8);
  add("BOSS", 0, "0", "boss");
  // The last field applies to the first address only; the second must offer the delete link in
  // every state.
  struct Case { std::string number, state, operation, manageDelete; };
  // RUN has CurrentStag 7, point 7 names stage 3, and so the cell shows 审核. GONE leads through
  // point 8 to the missing stage 99 and is shown as waiting to be filed, like DONE. Only NEW can
  // still be edited and have its flow defined.
  const Case cases[] = {
      {"NEW", "value=\"定义流程\"", "OD_Manage.asp?AddOrEdit=edit&amp;ODID=", "OD_ManageDelAlert.asp?ODNumber=NEW&amp;ODSubject="},
      {"RUN", "<a href=\"OD_ManageSequenceDis.asp?ODNumber=RUN\">审核</a>", "OD_DisplayOnly.asp?ODNumber=RUN", "正在办理"},
      {"DONE", "公文待归档", "OD_DisplayOnly.asp?ODNumber=DONE", "正在办理"},
      {"FILED", "公文已归档", "OD_DisplayOnly.asp", "正在办理"},
      {"GONE", "公文待归档", "OD_DisplayOnly.asp", "正在办理"},
  };
  const Reply manage = get("/OD_ManageList.asp");
  // The second address shows the same documents and differs in the delete column.
  const Reply apply = get("/OD_ApplyList.asp");
  for (const Case& c : cases) {
    const std::string row = rowOf(manage.body, c.number);
    EXPECT_THAT(row, HasSubstr(c.state)) << c.number;
    EXPECT_THAT(row, HasSubstr(c.operation)) << c.number;
    // On the first address the delete link gives way to the text 正在办理 as soon as a flow is
    // defined, and this stays so after the document has finished or been filed.
    EXPECT_THAT(row, HasSubstr(c.manageDelete)) << c.number;
    EXPECT_THAT(row, HasSubstr("images/important.GIF"));
    const std::string applied = rowOf(apply.body, c.number);
    EXPECT_THAT(applied, HasSubstr("OD_ManageDelAlert.asp?ODNumber=" + c.number)) << c.number;
    EXPECT_THAT(applied, Not(HasSubstr("正在办理")));
  }
  EXPECT_THAT(manage.body, Not(HasSubstr("BOSS")));
  // The form on the second address posts to the first, so a search from there continues on the
  // first list.
  EXPECT_THAT(apply.body, HasSubstr("action=\"OD_ManageList.asp?action=search\""));
  // Other pages use this key as the way back, and after both requests it must name the first
  // address.
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "OD_ManageList.asp");
}

TEST_F(AuthorList, PagesNewestFirstAndFillsTheLastPage) {
  // The newest nine, N10 down to N2, fill the first page and leave N1 for the second. The closing
  // tag in the checks keeps N10 from passing for N1.
  for (int i = 1; i <= 10; ++i) add("N" + std::to_string(i), 0);
  const Reply first = get("/OD_ManageList.asp");
  EXPECT_THAT(first.body, HasSubstr(">N10</td>"));
  EXPECT_THAT(first.body, Not(HasSubstr(">N1</td>")));
  const Reply second = get("/OD_ManageList.asp", {{"start", "2"}});
  EXPECT_THAT(second.body, HasSubstr(">N1</td>"));
  EXPECT_THAT(second.body, Not(HasSubstr(">N2</td>")));
  // Ten documents make two pages, and the field counts the pages.
  EXPECT_THAT(second.body, HasSubstr("name=\"totalRecord\" value=\"2\""));
}

TEST_F(AuthorList, SearchesWithinTheResult) {
  // Each document fails a different part of the combined search: GW-2 has another subject, XX-3
  // another number, and GW-4 another author. Only GW-1 meets all of it.
  add("GW-1", 0, "0", "clerk", "预算通知");
  add("GW-2", 0, "0", "clerk", "人事通知");
  add("XX-3", 0, "0", "clerk", "预算报告");
  add("GW-4", 0, "0", "boss", "预算通知");
  // Unlike the archive desk, this list finds a number by a part of it: GW, with its spaces
  // dropped, matches both GW-1 and GW-2.
  const Reply byNumber = get("/OD_ManageList.asp", {{"action", "search"}, {"kind", "ODNumber"}, {"keyword", " GW "}});
  EXPECT_THAT(byNumber.body, HasSubstr(">GW-1<"));
  EXPECT_THAT(byNumber.body, HasSubstr(">GW-2<"));
  EXPECT_THAT(byNumber.body, Not(HasSubstr(">XX-3<")));
  // Reads the condition of the first search from the hidden field, as the browser would send it
  // with the next form.
  const auto at = byNumber.body.find("name=\"searchcondation\" value=\"");
  ASSERT_NE(at, std::string::npos);
  const auto from = at + std::string("name=\"searchcondation\" value=\"").size();
  const std::string carried = byNumber.body.substr(from, byNumber.body.find('"', from) - from);
  const Reply within = post("/OD_ManageList.asp", {{"ReSearch", "result"}, {"searchcondation", carried},
                                                    {"kind", "ODSubject"}, {"keyword", "预算"}},
                            {{"action", "search"}});
  EXPECT_THAT(within.body, HasSubstr(">GW-1<"));
  EXPECT_THAT(within.body, Not(HasSubstr(">GW-2<")));
  // XX-3 matches the second search by itself, so it would appear if the carried condition were
  // lost.
  EXPECT_THAT(within.body, Not(HasSubstr(">XX-3<")));
  EXPECT_THAT(within.body, Not(HasSubstr(">GW-4<")));
}

TEST_F(AuthorList, AnotherActionWritesOnlyTheBar) {
  add("NEW", 0);
  // The heading of the list is missing along with its rows; only the bar with its message is left.
  const Reply r = get("/OD_ManageList.asp", {{"action", "other"}});
  EXPECT_THAT(r.body, Not(HasSubstr("我的公文列表")));
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
}

}  // namespace
}  // namespace lumora
