// The finance queue and the unchecked bills: one row per bill with an
// unchecked line, newest bill date first, sixteen a page, and each list's
// own links.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Writes bill lines straight into CS_MaterialVar, fetches the finance queue and the list of
// unchecked bills as a signed-in user, and reads the result out of the returned markup. The line
// helper creates the bills, check and unchecked fetch the two pages, and occurrences counts a
// piece of text to show how many rows a bill or a page has. The paging test empties the table
// before each case, because its cases share one test's database. The signed-in user holds both
// lists' rights until a test signs in someone else.
std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

class Queues : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("acct", {"CHKFIN03", "CHKFIN05"});
  }
  // An empty finance name leaves the line unchecked. The date is stored twice, as month/day/year
  // text and as a real date key, so that a test can tell sorting by date from sorting by text.
  void line(const std::string& kind, const std::string& order, const Date& date, const std::string& finance = "") {
    exec("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, FinanceMan) VALUES"
         " ('0101001', ?, ?, ?, ?, ?)",
         {kind, order, std::to_string(date.month) + "/" + std::to_string(date.day) + "/" + std::to_string(date.year),
          date, finance});
  }
  std::string check(const testkit::Fields& q = {}) { return get("/material/FinanceMaterialCheck.asp", q).body; }
  std::string unchecked(const testkit::Fields& q = {}) { return get("/material/FinanceMaterialNotCheck.asp", q).body; }
};

TEST_F(Queues, OneRowPerBillWithAnUncheckedLine) {
  // Bills 7 in and 7 out share a number but differ in kind, so they must give two rows, R7 and C7.
  line("1", "7", {2024, 1, 5});
  line("0", "7", {2024, 1, 5});
  line("1", "8", {2023, 12, 31});
  // Bill 8 now has one checked and one unchecked line; it still belongs in the queue, and only
  // once.
  line("1", "8", {2023, 12, 31}, "会计");
  // A finance name of blanks alone counts as unchecked.
  line("0", "9", {2023, 12, 30}, "   ");
  line("1", "10", {2023, 12, 1}, "会计");
  // Kind 5 stays out of the queue although its line is unchecked and has the newest date.
  line("5", "11", {2024, 2, 1});
  line("3", "12", {2023, 6, 1});
  const std::string body = check();
  EXPECT_THAT(body, HasSubstr("&nbsp;R7&nbsp;</td><td align=\"center\" nowrap>&nbsp;入库单&nbsp;"));
  EXPECT_THAT(body, HasSubstr("&nbsp;C7&nbsp;</td><td align=\"center\" nowrap>&nbsp;出库单&nbsp;"));
  EXPECT_EQ(occurrences(body, "&nbsp;R8&nbsp;"), 1u);
  EXPECT_THAT(body, HasSubstr("&nbsp;C9&nbsp;"));
  EXPECT_THAT(body, Not(HasSubstr("R10")));
  EXPECT_THAT(body, Not(HasSubstr("S11")));
  // A transfer opens its own page and carries no target; receipts and issues share a page and are
  // told apart by target=in and target=out.
  EXPECT_THAT(body, HasSubstr("href=\"MaterialTransPort3.asp?OrderCode=12&amp;source=lookthrough\">审核</a>"));
  EXPECT_THAT(body, HasSubstr("href=\"MaterialInOrOutS3.asp?OrderCode=7&amp;target=in&amp;source=lookthrough\">审核</a>"));
  EXPECT_THAT(body, HasSubstr("href=\"MaterialInOrOutS3.asp?OrderCode=7&amp;target=out&amp;source=lookthrough\">审核</a>"));
  // Newest first by the date, not by its text: 1/5/2024 before 12/31/2023.
  EXPECT_LT(body.find("R7"), body.find("R8"));
  EXPECT_LT(body.find("R8"), body.find("C9"));
  EXPECT_LT(body.find("C9"), body.find("Z12"));
  EXPECT_THAT(body, HasSubstr("&nbsp;2024-1-5&nbsp;"));
  const std::string list = unchecked();
  EXPECT_THAT(list, HasSubstr("MaterialOrderDis.asp?OrderCode=7\\x26target=in\\x26source=display&#39;,&#39;&#39;,"
                              "&#39;resizable=yes,top=100,left=120, width=600, height=350, scrollbars=yes, toolbar=no&#39;); "
                              "return false;\">R7</a>"));
  EXPECT_THAT(list, HasSubstr("&nbsp;Z12&nbsp;"));
  // The same bills lead to the same pages as in the queue, but with source=edit instead of
  // source=lookthrough.
  EXPECT_THAT(list, HasSubstr("href=\"MaterialInOrOutS3.asp?OrderCode=7&amp;target=out&amp;source=edit\"><img"));
  EXPECT_THAT(list, HasSubstr("href=\"MaterialTransPort3.asp?OrderCode=12&amp;source=edit\"><img"));
}

struct PageCase {
  int bills;
  std::optional<std::string> pageNo;
  // The page expected after the request's PageNo has been rounded and brought into range.
  long long page;
};

TEST_F(Queues, SixteenAPageInTheDatabase) {
  std::vector<PageCase> cases;
  // No bills, exactly one full page, one bill over, and one bill over two pages.
  for (int n : {0, 16, 17, 33}) {
    // Rounds up: 16 bills give 1 page, 17 give 2, 33 give 3.
    const long long pages = (n + 15) / 16;
    for (const auto& p : std::vector<std::optional<std::string>>{std::nullopt, "", "0", "-1", "2", "2.5", "3.5", "99", "abc"}) {
      double wanted = 1;
      // A missing, empty or non-numeric PageNo keeps the first page.
      if (p && !p->empty() && p != "abc") wanted = std::stod(*p);
      // Halves go to the even neighbour, so 2.5 means page 2 and 3.5 means page 4, which the next
      // line then limits to the last page.
      long long page = wanted == 2.5 ? 2 : wanted == 3.5 ? 4 : static_cast<long long>(wanted);
      // The inner max keeps the upper limit at 1 when there are no bills. With 33 bills 99 becomes
      // 3, and -1 becomes 1 whatever the count.
      page = std::max<long long>(1, std::min<long long>(page, std::max<long long>(pages, 1)));
      cases.push_back({n, p, page});
    }
  }
  for (const PageCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.bills) + " bills, PageNo " + c.pageNo.value_or("(none)"));
    exec("DELETE FROM CS_MaterialVar");
    // Bill i is dated i days before 1 January 2024, so newest first is also the order of the bill
    // numbers and page 2 starts at R17.
    for (int i = 1; i <= c.bills; ++i) line("1", std::to_string(i), Date{2024, 1, 1}.fromDayNumber(Date{2024, 1, 1}.dayNumber() - i));
    testkit::Fields q;
    if (c.pageNo) q.emplace_back("PageNo", *c.pageNo);
    const std::string body = check(q);
    const long long pages = (c.bills + 15) / 16;
    // The last page holds the rest: page 3 of 33 bills shows 33 - 32 = 1.
    const long long shown = c.bills == 0 ? 0 : std::min<long long>(16, c.bills - (c.page - 1) * 16);
    EXPECT_EQ(occurrences(body, ">审核</a>"), static_cast<std::size_t>(shown));
    if (shown > 0) EXPECT_THAT(body, HasSubstr("&nbsp;R" + std::to_string((c.page - 1) * 16 + 1) + "&nbsp;"));
    // With a single page or none there is no pager, so the link checks below do not apply.
    if (pages <= 1) {
      EXPECT_THAT(body, Not(HasSubstr("首页")));
      continue;
    }
    auto link = [](long long p, const char* text) {
      return "<a href=\"FinanceMaterialCheck.asp?PageNo=" + std::to_string(p) + "\">" + text + "</a>";
    };
    // Comparing two truth values checks both ways: the link must be there after page 1 and must be
    // absent on it.
    EXPECT_EQ(body.find(link(1, "首页")) != std::string::npos, c.page > 1);
    EXPECT_EQ(body.find(link(c.page - 1, "前页")) != std::string::npos, c.page > 1);
    EXPECT_EQ(body.find(link(c.page + 1, "后页")) != std::string::npos, c.page < pages);
    EXPECT_EQ(body.find(link(pages, "尾页")) != std::string::npos, c.page < pages);
  }
}

TEST_F(Queues, EachListNeedsItsRight) {
  line("1", "7", {2024, 1, 5});
  signIn("clerk", {"CHKFIN03"});
  // Without its right a page answers with an empty body. CHKFIN03 opens the unchecked bills and
  // CHKFIN05 the queue, and neither stands in for the other.
  EXPECT_EQ(check(), "");
  EXPECT_THAT(unchecked(), HasSubstr("R7"));
  signIn("checker", {"CHKFIN05"});
  EXPECT_EQ(unchecked(), "");
  EXPECT_THAT(check(), HasSubstr("R7"));
}

}  // namespace
}  // namespace lumora::materials
