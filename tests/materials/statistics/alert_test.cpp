// The stock alert: the current stock of each material, the bounds and the
// status text, the scan from the page's first material, the pager and the
// requests that show it alone.
#include "tests/materials/report_fixture.h"

#include <cstdio>
#include <optional>

#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Line;
using testing::rows;
using testkit::PrintTo;

// Sets up materials with bounds and stock lines, posts to the alert page and reads the list and
// the pager's hidden fields back from the markup. The stock helper writes a bill line whose
// SpareNumber is the stock it leaves. The list helper turns the page's rows into cell texts, with
// {} for the blank rows that fill up a page, and field reads one hidden input. Statuses and Paging
// build on this fixture, the first with a table of single materials, the second with twenty
// materials spread over three pages.
class Alert : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    firstClass("01", "办公用品");
    secondClass("0101", "纸张");
    room_ = room("总库房");
  }
  void stock(const std::string& code, Value spare, const Date& checked = {2024, 3, 7, 9, 0, 0},
             const std::string& kind = "1", const std::string& finance = "会计", const Value& seq = Value::null()) {
    Line l;
    // A null place leaves the choice to checkPlace; a test gives one when two lines are checked in
    // the same second.
    l.seq = seq;
    l.code = code;
    l.kind = kind;
    l.room = room_;
    l.finance = finance;
    l.checked = checked;
    l.spareNumber = spare;
    line(l);
  }
  testkit::Reply alert(const testkit::Fields& form = {}) { return post("/material/MaterialAlert.asp", form); }
  // The list's rows under its header: filled ones as their cells, empty ones as {}.
  std::vector<std::vector<std::string>> list(const std::string& body) {
    std::vector<std::vector<std::string>> out;
    // The list's own rows carry onmouseover in their opening tag, which keeps the header and the
    // layout rows out.
    for (auto r : rows(body, "onmouseover")) {
      bool blank = true;
      for (const std::string& c : r) blank = blank && c.empty();
      out.push_back(blank ? std::vector<std::string>{} : r);
    }
    return out;
  }
  // Finds an input whose value directly follows its name. "(none)" for a missing input keeps it
  // apart from one whose value is empty.
  static std::string field(const std::string& body, const std::string& name) {
    const std::string mark = "name=\"" + name + "\" value=\"";
    const std::size_t p = body.find(mark);
    if (p == std::string::npos) return "(none)";
    return body.substr(p + mark.size(), body.find('"', p + mark.size()) - p - mark.size());
  }
  long long room_ = 0;
};

// The status of one material: its stock, bounds and what the list shows.
struct StatusCase {
  const char* name;
  Value stock;  // Null: no checked line
  // The minimum comes first here, while material() takes the maximum first.
  Value min, max;
  const char* status;  // nullptr: not listed
};

// A stock equal to a bound is within it. A material without a checked line counts as 0, so a
// minimum of 5 gives a shortfall of 5. With crossed bounds both texts show: for a stock of 7,
// minimum 10 and maximum 5, 10 - 7 = 3 short and 7 - 5 = 2 over.
const StatusCase kStatuses[] = {
    {"NoLineBelowTheMinimum", Value::null(), 5, Value::null(), "<font color=red>缺：5</font>"},
    {"OnTheMinimum", 5, 5, 10, nullptr},
    {"OnTheMaximum", 10, 5, 10, nullptr},
    {"AboveTheMaximum", 12.5, 5, 10, "<font color=DarkGreen >超：2.5</font>"},
    {"NoBounds", -100, Value::null(), Value::null(), nullptr},
    {"BothWhenTheBoundsCross", 7, 10, 5, "<font color=red>缺：3</font><font color=DarkGreen >超：2</font>"},
};

// Alert already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring a second copy of that base.
class Statuses : public Alert, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(Statuses, ShowTheShortfallAndTheExcess) {
  const StatusCase& c = GetParam();
  material("0101001", "复印纸", c.max, c.min);
  if (!c.stock.isNull()) stock("0101001", c.stock);
  const std::string body = alert().body;
  const auto r = list(body);
  // The list is filled up to nine rows even when nothing is listed. ASSERT stops the test here,
  // because r[0] below needs a row.
  ASSERT_EQ(r.size(), 9u);
  if (!c.status) {
    EXPECT_TRUE(r[0].empty());
    return;
  }
  EXPECT_EQ(r[0][0], "0101001");
  EXPECT_EQ(r[0][4], c.stock.isNull() ? "0" : testing::cellText(c.stock.toText()));
  // The cells in r have lost their markup, so the colour of the status is checked in the raw body.
  EXPECT_THAT(body, HasSubstr(std::string("&nbsp;") + c.status + "&nbsp;</td></tr>"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Statuses, ::testing::ValuesIn(kStatuses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Alert, OnlyTheNewestCheckedReceiptOrIssueCounts) {
  material("0101001", "复印纸", Value::null(), 5);
  // Place 2 makes this the newer of the two lines checked at 9:00:00, although it is written
  // first; the order of insertion must not decide. The other lines leave a stock of 50, which is
  // above the minimum of 5 and would take the material off the list.
  stock("0101001", 3, {2024, 3, 7, 9, 0, 0}, "1", "会计", 2);
  stock("0101001", 50, {2024, 3, 7, 9, 0, 0}, "0", "会计", 1);  // checked before it in the same second
  stock("0101001", 50, {2024, 3, 7, 10, 0, 0}, "1", "");  // a later unchecked receipt
  stock("0101001", 50, {2024, 3, 7, 11, 0, 0}, "3");      // a transfer
  stock("0101001", 50, {2024, 3, 7, 12, 0, 0}, "5");      // an application
  const auto r = list(alert().body);
  EXPECT_EQ(r[0][4], "3");
  EXPECT_EQ(r[0][7], "缺：2");
}

TEST_F(Alert, TheRowsCellsAndTheHeader) {
  material("0101001", "复印纸", 200, 20);
  const std::string body = alert().body;
  // With no stock line the stock is 0 and the shortfall the whole minimum, 20. The maximum's
  // column stands before the minimum's.
  EXPECT_THAT(list(body)[0], ElementsAre("0101001", "复印纸", "A4", "70g", "0", "200", "20", "缺：20"));
  EXPECT_THAT(body, HasSubstr("<td align=\"center\" nowrap><font color=\"#ff6000\"><b>物资编号</b></font></td>"));
  EXPECT_THAT(body, HasSubstr("物资使用情况警示"));
  EXPECT_THAT(body, HasSubstr("<form name=\"info\" method=\"post\">"));
}

// Twenty materials, the 2nd and the 15th out of bounds, nine rows a page.
class Paging : public Alert {
 protected:
  void SetUp() override {
    Alert::SetUp();
    for (int i = 1; i <= 20; ++i) {
      char code[8];
      // Gives 0101001 to 0101020: seven characters and the closing zero, which fill the buffer
      // exactly.
      std::snprintf(code, sizeof code, "0101%03d", i);
      // None of the materials has a stock line, so a minimum of 5 alone puts the 2nd and the 15th
      // on the list.
      material(code, "物资" + std::to_string(i), Value::null(), i == 2 || i == 15 ? Value(5) : Value::null());
    }
  }
  std::vector<std::string> codes(const std::string& body) {
    std::vector<std::string> out;
    for (const auto& r : list(body)) out.push_back(r.empty() ? "" : r[0]);
    return out;
  }
};

TEST_F(Paging, TheScanRunsOnFromThePagesFirstMaterial) {
  struct PageCase {
    std::string start;
    std::vector<std::string> codes;
    std::string page;
  };
  // A page number sets only where the scan starts, at material (page - 1) * 9 + 1; it then runs on
  // past that page's nine materials. Page 1 starts at the 1st and finds both, page 2 at the 10th
  // and finds the 15th again, page 3 at the 19th and finds none. The three pages come from all
  // twenty materials, not from the two listed.
  const std::vector<PageCase> cases = {
      {"1", {"0101002", "0101015", "", "", "", "", "", "", ""}, "1"},
      {"2", {"0101015", "", "", "", "", "", "", "", ""}, "2"},
      {"3", {"", "", "", "", "", "", "", "", ""}, "3"},
      {"4", {"", "", "", "", "", "", "", "", ""}, "3"},  // beyond the end: the last page
  };
  for (const PageCase& c : cases) {
    const std::string body = alert({{"start", c.start}, {"action", "search"}}).body;
    EXPECT_EQ(codes(body), c.codes) << c.start;
    EXPECT_EQ(field(body, "start"), c.page) << c.start;
    EXPECT_EQ(field(body, "currentPg"), c.page) << c.start;
    EXPECT_EQ(field(body, "lastPg"), "3") << c.start;
    // This field carries the number of pages, 3, and not the twenty materials.
    EXPECT_EQ(field(body, "totalRecord"), "3") << c.start;
    // The neighbours are not held within range: page 1 has 0 before it and page 3 has 4 after it.
    EXPECT_EQ(field(body, "prevPg"), std::to_string(std::stoi(c.page) - 1)) << c.start;
    EXPECT_EQ(field(body, "nextPg"), std::to_string(std::stoi(c.page) + 1)) << c.start;
    EXPECT_THAT(body, HasSubstr("第 " + c.page + " / 3 页")) << c.start;
  }
}

TEST_F(Paging, StartValuesBroughtToANearPage) {
  for (const auto& [start, page] : {std::pair{"", "1"}, {"abc", "1"}, {"-1", "1"}, {"0", "1"}, {"2.5", "2"}}) {
    const std::string body = alert({{"start", start}}).body;
    EXPECT_EQ(field(body, "start"), page) << start;
    // A start that is no number must lead to a page and not to an error text.
    EXPECT_THAT(body, Not(HasSubstr(" Error "))) << start;
  }
}

TEST_F(Paging, RowsPerPageFromTheUsersSettings) {
  // Without a settings row for the user, a page has nine rows.
  EXPECT_EQ(codes(alert().body).size(), 9u);
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('sa', 20)");
  const std::string twenty = alert().body;
  EXPECT_EQ(codes(twenty).size(), 20u);
  EXPECT_EQ(field(twenty, "lastPg"), "1");
  // A setting of 0 is taken as one row a page, which makes twenty pages. Page 3 then scans from
  // the 3rd material and stops at its first find, the 15th.
  exec("UPDATE SA_SysPersonal SET MaxRowPerPage = 0");
  const std::string one = alert({{"start", "3"}}).body;
  EXPECT_THAT(codes(one), ElementsAre("0101015"));
  EXPECT_EQ(field(one, "lastPg"), "20");
}

TEST_F(Paging, TheActionChoosesTheList) {
  // The list is shown when action is absent or exactly "search". Another case of the word or an
  // empty value gives the page without its list.
  for (const auto& [action, listed] :
       {std::pair<std::optional<std::string>, bool>{std::nullopt, true}, {"search", true}, {"Search", false}, {"", false}}) {
    testkit::Fields form;
    if (action) form.emplace_back("action", *action);
    const std::string body = alert(form).body;
    EXPECT_EQ(list(body).size(), listed ? 9u : 0u) << action.value_or("(absent)");
    EXPECT_EQ(field(body, "start"), listed ? "1" : "") << action.value_or("(absent)");
    if (!listed) {
      // With no list the page count is 0 and start is empty; the neighbours are then those of page
      // 0, -1 and 1.
      EXPECT_EQ(field(body, "lastPg"), "0");
      EXPECT_EQ(field(body, "prevPg"), "-1");
      EXPECT_EQ(field(body, "nextPg"), "1");
      EXPECT_THAT(body, HasSubstr("没有记录"));
    }
  }
}

TEST_F(Paging, ThePagerPostsTheForm) {
  const std::string body = alert().body;
  // The link to the first page has an empty address, unlike the other four below.
  EXPECT_THAT(body, HasSubstr("<a href=\"\" onclick=\"return gotoFirst(info)\">"));
  for (const char* f : {"gotoPrev(info)", "gotoNext(info)", "gotoLast(info)", "validateGoto(info);"})
    EXPECT_THAT(body, HasSubstr(std::string("<a href=\"contact/\" onclick=\"return ") + f + "\">")) << f;
  EXPECT_THAT(body, HasSubstr("<input type=\"hidden\" name=\"action\" value=\"search\">"));
  EXPECT_THAT(body, HasSubstr("<font face=\"Arial\" size=\"2\"><b>"));
  EXPECT_THAT(body, HasSubstr("name=\"txtGoto\" size=\"3\" class=\"shorttextgoto\""));
}

TEST_F(Alert, AnEmptyCatalogue) {
  // The list is asked for as usual, but with no materials there are no pages and the page says so
  // in two places.
  const std::string body = alert().body;
  EXPECT_THAT(body, HasSubstr("<font color=\"#FF0000\"> 没有记录！</font>"));
  EXPECT_THAT(body, HasSubstr("没有记录</font>"));
  EXPECT_EQ(field(body, "lastPg"), "0");
  EXPECT_EQ(field(body, "totalRecord"), "0");
}

}  // namespace
}  // namespace lumora::materials
