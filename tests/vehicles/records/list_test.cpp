// The vehicle list: the right, the terms a request makes and carries, the
// names by join, paging in the database, and the multi-delete.
#include <gmock/gmock.h>

#include <cstring>
#include <set>

#include "testkit/cases.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;
using testkit::occurrences;
using lumora::testkit::PrintTo;

const std::string kList = "/car/Car_List.asp";

// The keys of the vehicles a list page shows, from their row boxes.
std::set<int> listed(const std::string& body, const std::vector<long long>& keys) {
  // Results are positions counted from 1, not keys, so the expected sets stay readable whatever
  // keys the database gives out. The closing quote in the search text keeps key 1 from matching
  // the box of key 12.
  std::set<int> out;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (body.find("name=\"check" + std::to_string(keys[i]) + "\"") != std::string::npos) out.insert(static_cast<int>(i + 1));
  return out;
}

// The value of a hidden field as the browser posts it back.
std::string hiddenValue(const std::string& body, const std::string& name) {
  const std::string lead = "name=\"" + name + "\" value=\"";
  const std::size_t at = body.find(lead);
  if (at == std::string::npos) return "(none)";
  const std::size_t from = at + lead.size();
  // The value runs to the next double quote. This works because a quote inside the value is
  // written as &quot; and so cannot end it early.
  std::string v = body.substr(from, body.find('"', from) - from);
  // The ampersand is decoded last. Done first, &amp;lt; would become &lt; and then <, which is one
  // decoding too many. Searching on from p + 1 likewise keeps a freshly written & from being read
  // again, so &amp;amp; ends as &amp;.
  for (const auto& [entity, ch] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t p = v.find(entity); p != std::string::npos; p = v.find(entity, p + 1)) v.replace(p, std::strlen(entity), ch);
  }
  return v;
}

class List : public testkit::VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    sedan_ = entry("1", "轿车");
    truck_ = entry("1", "货车");
    ready_ = entry("2", "可用<b>");
    // The order matters, since the expected sets name these vehicles by position. The third plate
    // holds a percent sign and the sixth name an underscore, both wildcards in LIKE. The fifth
    // plate starts with a blank. The sixth vehicle has a type key that names no entry, and a state
    // key that belongs to a type.
    keys_ = {car("京A100", "轿车一", {{"TRCode", "丰田"}, {"CarType", sedan_}, {"CarStatus", ready_}}),
             car("京A200", "货车二", {{"CarType", truck_}}),
             car("沪B%1", "", {{"TRCode", "本田_x"}}),
             car("", "面包", {{"TRCode", "五菱"}, {"CarType", sedan_}}),
             car(" 京A1", "轿车五", {{"TRCode", "丰田"}, {"CarType", truck_}}),
             car("粤C300", "a_b", {{"TRCode", "大众"}, {"CarType", 999}, {"CarStatus", sedan_}})};
    // NULL in place of the empty name and plate.
    exec("UPDATE OA_Car SET CarName = NULL WHERE OAID = ?", {keys_[2]});
    // NULL differs from empty text in a search: a LIKE condition does not match NULL, even when
    // the keyword is empty. The cases with blank or empty keywords rely on this.
    exec("UPDATE OA_Car SET CodeNumber = NULL WHERE OAID = ?", {keys_[3]});
    signIn("keeper", {"CHKCAR01"});
  }
  long long sedan_ = 0, truck_ = 0, ready_ = 0;
  std::vector<long long> keys_;
};

TEST_F(List, WithoutTheRightTheBodyIsEmptyAndTheSessionKeysStay) {
  signIn("clerk");
  // Known values are set first, so that a refused request which still wrote to the session would
  // be noticed.
  session().set("CurrentURL", "before.asp");
  session().set("PQCUrrentURL", "before.asp");
  EXPECT_EQ(get(kList).body, "");
  EXPECT_EQ(session().get("CurrentURL").toText(), "before.asp");
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "before.asp");
  signIn("keeper", {"CHKCAR01"});
  get(kList);
  // With the right, the same request overwrites both keys. They get different forms of the
  // address, one bare and one with its folder.
  EXPECT_EQ(session().get("CurrentURL").toText(), "Car_list.asp");
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "car/Car_list.asp");
}

struct TermsCase {
  std::string name;
  Fields post;
  std::set<int> shown;  // positions 1 to 6 of the fixture's vehicles
};
class ListTerms : public List, public ::testing::WithParamInterface<TermsCase> {};

// Posts one set of terms and compares the row boxes on the page with the expected positions.
TEST_P(ListTerms, TheRequestsTermsDecideTheRows) {
  const TermsCase& c = GetParam();
  const Reply r = post(kList, c.post);
  EXPECT_EQ(listed(r.body, keys_), c.shown);
  // An error page has no row boxes and would pass for an empty result, so it is ruled out
  // separately.
  EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
}

const std::string kSedanTerm = "CarType=";  // completed with the key in the case

// A blank name is trimmed to nothing and still drops vehicle 3, whose name is NULL; an empty plate
// keyword from the bar drops vehicle 4 in the same way. The plate " 京A" keeps its blank and finds
// vehicle 5 alone, while the bar trims the same text and finds 1, 2 and 5. Carried terms count
// only when ReSearch is exactly "result": with "Result" the carried plate term is ignored and five
// vehicles remain. In the carried text, a piece that is no known term is dropped, including one
// that holds SQL, and the valid name term after it still applies.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, ListTerms,
    ::testing::Values(
        TermsCase{"Nothing", {}, {1, 2, 3, 4, 5, 6}},
        TermsCase{"DialogPlate", {{"CodeNumber", "京A1"}}, {1, 5}},
        TermsCase{"DialogPlateKeepsItsBlanks", {{"CodeNumber", " 京A"}}, {5}},
        TermsCase{"DialogNameIsTrimmed", {{"CarName", " 轿车 "}}, {1, 5}},
        TermsCase{"NameOfBlanksMatchesEveryName", {{"CarName", "   "}}, {1, 2, 4, 5, 6}},
        TermsCase{"Make", {{"TRCode", "丰田"}}, {1, 5}},
        TermsCase{"PercentMatchesItself", {{"CodeNumber", "%"}}, {3}},
        TermsCase{"UnderscoreMatchesItself", {{"CarName", "_"}}, {6}},
        TermsCase{"BarPlateTrimmed", {{"kind", "CodeNumber"}, {"keyword", " 京A "}}, {1, 2, 5}},
        TermsCase{"BarEmptyKeywordNeedsAPlate", {{"kind", "CodeNumber"}, {"keyword", ""}}, {1, 2, 3, 5, 6}},
        TermsCase{"BarKindInAnotherCaseAddsNothing", {{"kind", "carname"}, {"keyword", "x"}}, {1, 2, 3, 4, 5, 6}},
        TermsCase{"SameKindTwiceNarrowsByBoth", {{"CodeNumber", "京A"}, {"kind", "CodeNumber"}, {"keyword", "100"}}, {1}},
        TermsCase{"WithinTheCarriedResult",
                  {{"ReSearch", "result"}, {"searchcondation", "TRCode=%E4%B8%B0%E7%94%B0"}, {"kind", "CarName"}, {"keyword", "五"}},
                  {5}},
        TermsCase{"NewSearchDropsTheCarriedTerms",
                  {{"ReSearch", "new"}, {"searchcondation", "TRCode=%E4%B8%B0%E7%94%B0"}, {"kind", "CarName"}, {"keyword", "五"}},
                  {5}},
        TermsCase{"ResultInAnotherCaseIsANewSearch",
                  {{"ReSearch", "Result"}, {"searchcondation", "CodeNumber=%E6%B2%AA"}, {"kind", "CarName"}, {"keyword", ""}},
                  {1, 2, 4, 5, 6}},
        TermsCase{"CarriedTermsOfOtherKindsAreDropped",
                  {{"ReSearch", "result"}, {"searchcondation", "Gcode=x&c.OAID%3D1%20OR%201=1&CarName=%E8%BD%BF"}},
                  {1, 5}},
        TermsCase{"OtherActionShowsTheBarAlone", {{"action", ""}}, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(List, TypeTermsCompareWholeNumbers) {
  EXPECT_EQ(listed(post(kList, {{"CarType", std::to_string(sedan_)}}).body, keys_), (std::set<int>{1, 4}));
  // Blanks around the key are accepted, since the term is read as a whole number and not compared
  // as text.
  EXPECT_EQ(listed(post(kList, {{"CarType", " " + std::to_string(truck_) + " "}}).body, keys_), (std::set<int>{2, 5}));
  // The carried type leaves vehicles 1 and 4. The plate term then removes 4, whose plate is NULL,
  // so 1 remains.
  const Reply carried = post(kList, {{"ReSearch", "result"}, {"searchcondation", "CarType=" + std::to_string(sedan_)},
                                     {"kind", "CodeNumber"}, {"keyword", "京"}});
  EXPECT_EQ(listed(carried.body, keys_), (std::set<int>{1}));
  // Text that is not a whole number is refused outright. It neither matches nothing quietly nor
  // reaches the SQL as text.
  for (const std::string bad : {"x", "1.5", "1 OR 1=1"}) {
    SCOPED_TRACE(bad);
    const Reply r = post(kList, {{"CarType", bad}});
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQCarcarlist.I_init"));
    // The list's form must be absent too, so the report stands in place of the list and not beside
    // it.
    EXPECT_THAT(r.body, Not(HasSubstr("name=\"form1\"")));
  }
}

TEST_F(List, RowsShowTheirNamesByJoinAndLinkTheCardAndTheForm) {
  const Reply r = get(kList);
  const std::string k1 = std::to_string(keys_[0]);
  EXPECT_THAT(r.body, HasSubstr("<input type=\"checkbox\" id=\"check" + k1 + "\" name=\"check" + k1 +
                                "\" value=\"on\" onclick=\"changechecked(this)\">"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"Javascript:OpenDocDetail('car_Display.asp?OAID=" + k1 + "')\">京A100</a>"));
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>&nbsp;轿车</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>&nbsp;可用&lt;b&gt;</td>"));
  EXPECT_THAT(r.body, HasSubstr("href=\"car_Infor.asp?AddOrEdit=edit&OAID=" + k1 + "\"><img src=\"../images/L_EDIT.GIF\""));
  // A type key that names no entry leaves the cell blank; a state key that
  // names a type entry shows its name.
  const std::string row6 = r.body.substr(r.body.find("name=\"check" + std::to_string(keys_[5]) + "\""));
  // Cutting the text at the first row end keeps the match inside the sixth vehicle's row; without
  // that, cells of a later row could satisfy it.
  EXPECT_THAT(row6.substr(0, row6.find("</tr>")), HasSubstr("<td nowrap>&nbsp;大众</td><td nowrap>&nbsp;</td><td nowrap>&nbsp;</td><td nowrap>&nbsp;轿车</td>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"添加车辆\" class=\"buttons02\" id=\"Clear\" name=\"Clear\" onclick=\"javascript: window.location.href = 'car_infor.asp?AddOrEdit=add'\""));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/first.gif\""));
}

TEST_F(List, AConditionRoundTripsThroughTheBar) {
  // Mixes characters that matter in HTML, in the carried name=value text and in LIKE patterns,
  // plus a letter outside ASCII. The term has to survive all of these on its way out and back.
  const std::string keyword = "a\"&*<%车";
  car("x" + keyword + "y", "round");
  const Reply first = post(kList, {{"kind", "CodeNumber"}, {"keyword", keyword}});
  EXPECT_THAT(first.body, HasSubstr("&nbsp;round<"));
  // Takes the term from the page as a browser would, so the second request sends exactly what the
  // first response offered.
  const std::string carried = hiddenValue(first.body, "searchcondation");
  EXPECT_THAT(first.body, Not(HasSubstr("value=\"" + keyword)));
  const Reply again = post(kList, {{"ReSearch", "result"}, {"searchcondation", carried}, {"kind", "CarName"}, {"keyword", "round"}});
  EXPECT_THAT(again.body, HasSubstr("round"));
  // One ticked-value box means one data row. The fixture's six vehicles must stay out, which fails
  // if the carried term is lost in a way that widens the search.
  EXPECT_EQ(occurrences(again.body, "value=\"on\""), 1u);
  // The new term is appended after an ampersand and the carried part comes back unchanged, so
  // repeated searches within a result do not encode it again.
  EXPECT_EQ(hiddenValue(again.body, "searchcondation"), carried + "&CarName=round");
  EXPECT_THAT(again.body, HasSubstr("class=\"shorttextkey\" value=\"round\""));
}

// The start is kept as text so that it can be empty, no number or too large. The marker "(absent)"
// stands for a request without the field, which is a separate case from an empty one.
struct PagingCase {
  std::string name;
  int vehicles, perPage;
  std::string start;
  std::string position;  // "第 P / M 页" or "没有记录"
  int dataRows;
};
class ListPaging : public testkit::VehicleTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ListPaging, PagesInTheDatabaseAndFillsUpToTheRowsPerPage) {
  const PagingCase& c = GetParam();
  for (int i = 0; i < c.vehicles; ++i) car("P" + std::to_string(i), "v");
  signIn("keeper", {"CHKCAR01"});
  // The rows per page come from the signed-in user's own record, so the name here must match the
  // one used to sign in.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('keeper', ?)", {c.perPage});
  Fields f;
  if (c.start != "(absent)") f.emplace_back("start", c.start);
  const Reply r = post(kList, f);
  EXPECT_THAT(r.body, HasSubstr(c.position));
  // Only rows with a vehicle have this box, so the count leaves out filler rows.
  EXPECT_EQ(occurrences(r.body, "value=\"on\""), static_cast<std::size_t>(c.dataRows));
  // Mirrors the page's lower limit: a stored value below 1 counts as one row per page.
  const int rowsPerPage = c.perPage < 1 ? 1 : c.perPage;
  // Filler rows carry the handler too, so this total stays at the page size. With 18 vehicles at
  // 15 per page, page 2 has 3 data rows and 12 fillers.
  EXPECT_EQ(occurrences(r.body, "onmouseout=\"this.style.backgroundColor='#ffffff'\""), static_cast<std::size_t>(rowsPerPage));
  EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
}

// The page count is rounded up: 10 vehicles at 9 per page make 2 pages, and 18 make exactly 2, not
// 3. A start past the end gives the last page, even for 99999999999, which does not fit in 32
// bits. Zero, negative, empty and non-numeric starts give the first. With 0 rows per page, 3
// vehicles make 3 pages of one row each.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, ListPaging,
    ::testing::Values(PagingCase{"NoVehicles", 0, 9, "(absent)", "没有记录", 0},
                      PagingCase{"OneFullPage", 9, 9, "(absent)", "第 1 / 1 页", 9},
                      PagingCase{"SecondPageOfTen", 10, 9, "2", "第 2 / 2 页", 1},
                      PagingCase{"EighteenMakeTwoPages", 18, 9, "2", "第 2 / 2 页", 9},
                      PagingCase{"BeyondTheEndShowsTheLastPage", 18, 9, "3", "第 2 / 2 页", 9},
                      PagingCase{"FifteenRowsPerPage", 18, 15, "2", "第 2 / 2 页", 3},
                      PagingCase{"ZeroIsTheFirstPage", 18, 15, "0", "第 1 / 2 页", 15},
                      PagingCase{"EmptyStart", 10, 9, "", "第 1 / 2 页", 9},
                      PagingCase{"StartThatIsNoNumber", 10, 9, "abc", "第 1 / 2 页", 9},
                      PagingCase{"NegativeStart", 10, 9, "-4", "第 1 / 2 页", 9},
                      PagingCase{"HugeStart", 10, 9, "99999999999", "第 2 / 2 页", 1},
                      PagingCase{"RowsPerPageBelowOne", 3, 0, "2", "第 2 / 3 页", 1}),
    [](const auto& info) { return info.param.name; });

class ListDelete : public testkit::VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    // Twelve vehicles give two-digit positions as well, and leave enough untouched ones to notice
    // a delete that goes too far.
    for (int i = 1; i <= 12; ++i) keys_.push_back(car("D" + std::to_string(i)));
    signIn("keeper", {"CHKCAR01"});
  }
  // "#4*#7" with the keys of the fourth and seventh vehicles.
  std::string list(const std::string& pattern) {
    // Each # must be followed by a position from 1 to 12: the number is used as an index without a
    // check, and a # without digits makes std::stoi throw. Other characters are copied, so
    // "abc*#5" keeps its abc.
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] != '#') {
        out += pattern[i];
        continue;
      }
      // Reads all the digits that follow, so "#12" means the twelfth vehicle and not the first
      // followed by a 2.
      std::size_t end = i + 1;
      while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end]))) ++end;
      out += std::to_string(keys_[std::stoi(pattern.substr(i + 1, end - i - 1)) - 1]);
      // Steps back by one because the loop's own increment then moves to the character after the
      // digits.
      i = end - 1;
    }
    return out;
  }
  // Asks the table for each key, so the answer does not depend on what the list page shows.
  std::set<int> remaining() {
    std::set<int> out;
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (scalar("SELECT COUNT(*) FROM OA_Car WHERE OAID = ?", {keys_[i]}).toInt64() == 1) out.insert(static_cast<int>(i + 1));
    return out;
  }
  std::vector<long long> keys_;
};

struct DeleteCase {
  std::string name, list;
  std::set<int> deleted;
  bool redirected;
};
class ListDeletes : public ListDelete, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ListDeletes, DeletesTheListedVehiclesAndReturnsToTheList) {
  const DeleteCase& c = GetParam();
  const Reply r = get("/car/Car_listDel.asp", {{"dellist", list(c.list)}});
  // Builds the complement of the expected deletions. Comparing the full set of survivors catches a
  // vehicle deleted by mistake as well as one left behind.
  std::set<int> left;
  for (int i = 1; i <= 12; ++i)
    if (!c.deleted.count(i)) left.insert(i);
  EXPECT_EQ(remaining(), left);
  // The redirect says that a list was processed, not that something was deleted: a key of no
  // vehicle still returns to the list. An empty list gives an empty body instead.
  if (c.redirected)
    EXPECT_EQ(r.location, "Car_list.asp");
  else
    EXPECT_EQ(r.body, "");
}

INSTANTIATE_TEST_SUITE_P(Vehicles, ListDeletes,
                         ::testing::Values(DeleteCase{"ThreeKeys", "#4*#7*#12", {4, 7, 12}, true},
                                           DeleteCase{"EmptyItemsSkipped", "#4**#7*", {4, 7}, true},
                                           DeleteCase{"ItemThatIsNoKeySkipped", "abc*#5", {5}, true},
                                           DeleteCase{"SameKeyTwice", "#5*#5", {5}, true},
                                           DeleteCase{"KeyOfNoVehicle", "99999", {}, true},
                                           DeleteCase{"EmptyList", "", {}, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ListDelete, WithoutTheRightNothingIsDeleted) {
  signIn("clerk");
  const Reply r = get("/car/Car_listDel.asp", {{"dellist", list("#1*#2")}});
  EXPECT_EQ(r.body, "");
  // The location is checked as well, because a redirect can also come with an empty body.
  EXPECT_FALSE(r.location);
  EXPECT_EQ(remaining().size(), 12u);
}

TEST_F(ListDelete, AFailureOnTheSecondKeyDeletesNothing) {
  // Makes the delete of the seventh vehicle fail. The request lists 4, 7 and 12, so vehicle 4
  // comes before the failure.
  failOn("OA_Car", "DELETE", "OLD.OAID = " + std::to_string(keys_[6]));
  const Reply r = get("/car/Car_listDel.asp", {{"dellist", list("#4*#7*#12")}});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQCarcarlistdel.I_init"));
  EXPECT_FALSE(r.location);
  // All twelve remain, so the delete of vehicle 4 was undone too. The keys of one request have to
  // share a transaction; committing each by itself would leave eleven.
  EXPECT_EQ(remaining().size(), 12u);
}

TEST_F(ListDelete, ApplicationsKeepTheKeyOfADeletedVehicle) {
  // The application refers to the first vehicle, which is then deleted. No cascade or clean-up may
  // touch this row.
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag, CarID) VALUES ('alice', 9998, ?)", {keys_[0]});
  get("/car/Car_listDel.asp", {{"dellist", list("#1")}});
  EXPECT_EQ(scalar("SELECT CarID FROM OA_Car_Apply").toInt64(), keys_[0]);
  const long long next = car("NEW");
  // The new vehicle's key lies above the earlier ones and does not fill the gap. If the freed key
  // were given out again, the old application would point to a vehicle it was never made for.
  EXPECT_GT(next, keys_.back());
}

}  // namespace
}  // namespace lumora
