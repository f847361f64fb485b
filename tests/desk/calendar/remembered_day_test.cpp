// The remembered-day editor: own and company rows, the right that guards
// company rows, values checked on the server, and keys that name no row.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Advances one character past each hit, so overlapping matches count as well.
std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

// Nobody is signed in here: each test does it itself, since the rights given to signIn decide what
// the page shows and allows.
class RememberedDays : public testkit::PageTest {
 protected:
  long long day(const std::string& owner, const std::string& record, const std::string& name,
                const std::string& monthDay = "0305", const std::string& dayType = "1") {
    exec("INSERT INTO OA_RemberDay (Username, RecordType, DayType, MonthDay, FeastName) VALUES (?, ?, ?, ?, ?)",
         {owner, record, dayType, monthDay, name});
    return db().lastInsertId("OA_RemberDay").toInt64();
  }
  // Starts from a form that is valid throughout and overwrites the fields named in extra, so a
  // case states just what differs. A name that is not in the base form is ignored.
  Reply add(const Fields& extra) {
    Fields f{{"submit", "加"}, {"RecordTypeA", "0"}, {"DayTypeA", "1"}, {"monthA", "2"}, {"dayA", "5"}, {"FeastNameA", "日子"}};
    for (const auto& [k, v] : extra)
      for (auto& [fk, fv] : f)
        if (fk == k) fv = v;
    return post("/OA_RemberDay.asp", f);
  }
  long long count() { return scalar("SELECT COUNT(*) FROM OA_RemberDay").toInt64(); }
  static std::string box(std::string_view msg) { return "MessageBoxReturn.asp?msg=" + urlEncode(msg); }
};

TEST_F(RememberedDays, AddStoresTwoDigitDatesAndChecksValues) {
  signIn("me");
  struct Case { std::string name; Fields fields; std::string monthDay, refusal; };
  // An empty refusal marks a case that must be stored. Month and day are padded to two digits, 2
  // and 5 giving 0205, and are checked one by one, not as a date: 31 February is kept while month
  // 13 is refused.
  const Case cases[] = {
      {"Plain", {}, "0205", ""},
      {"December", {{"monthA", "12"}, {"dayA", "31"}}, "1231", ""},
      {"NoSuchDayKept", {{"monthA", "2"}, {"dayA", "31"}}, "0231", ""},
      {"EmptyName", {{"FeastNameA", ""}}, "", "纪念日名称不能为空！"},
      {"LongName", {{"FeastNameA", std::string(51 * 3, 'x')}}, "", "对不起，纪念日的类别、日期或名称不正确！"},
      {"Month13", {{"monthA", "13"}}, "", "对不起，纪念日的类别、日期或名称不正确！"},
      {"DayText", {{"dayA", "1 OR 1"}}, "", "对不起，纪念日的类别、日期或名称不正确！"},
      {"DayType2", {{"DayTypeA", "2"}}, "", "对不起，纪念日的类别、日期或名称不正确！"},
      {"CompanyWithoutRight", {{"RecordTypeA", "1"}}, "", "对不起，您没有修改公司万年历的权限！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first leaves at most this case's row, so the select by user reads the right one and
    // a count of zero proves the refusal.
    exec("DELETE FROM OA_RemberDay");
    const Reply r = add(c.fields);
    if (c.refusal.empty()) {
      EXPECT_FALSE(r.location);
      EXPECT_EQ(scalar("SELECT MonthDay FROM OA_RemberDay WHERE Username = 'me'").toText(), c.monthDay);
    } else {
      EXPECT_EQ(r.location, box(c.refusal));
      EXPECT_EQ(count(), 0);
    }
  }
  // "加" only counts when posted.
  get("/OA_RemberDay.asp", {{"submit", "加"}, {"FeastNameA", "x"}, {"monthA", "1"}, {"dayA", "1"}});
  // The last case was refused, so the table was empty before this request.
  EXPECT_EQ(count(), 0);
}

TEST_F(RememberedDays, ListsOwnRowsAndForKeepersEveryCompanyRow) {
  // The four rows cross own and other with personal and company. Without the right, a user sees
  // both own rows and neither of the others.
  day("me", "0", "我的<i>");
  const long long ownCompany = day("me", "1", "我的公司日");
  day("other", "1", "别人公司日");
  day("other", "0", "别人私有");
  signIn("me");
  const Reply plain = get("/OA_RemberDay.asp");
  EXPECT_THAT(plain.body, HasSubstr("我的&lt;i&gt;"));
  EXPECT_THAT(plain.body, HasSubstr("我的公司日"));
  EXPECT_THAT(plain.body, Not(HasSubstr("别人公司日")));
  EXPECT_THAT(plain.body, Not(HasSubstr("别人私有")));
  EXPECT_THAT(plain.body, HasSubstr("3月5日"));
  EXPECT_THAT(plain.body, Not(HasSubstr("DeleteOAID=" + std::to_string(ownCompany))));  // no links without the right
  EXPECT_THAT(plain.body, Not(HasSubstr(">类别<")));
  // Two listed rows need eight fillers to make ten, with four such cells in a filler.
  EXPECT_EQ(occurrences(plain.body, "<td align=\"center\" nowrap>&nbsp;&nbsp;</td>"), 8u * 4);
  // Naming the own company row opens no edit row.
  EXPECT_THAT(get("/OA_RemberDay.asp", {{"OAID", std::to_string(ownCompany)}}).body, Not(HasSubstr("value=\"改\"")));

  // With this right the company rows of other owners are listed too, along with the class column
  // and the delete links, but another user's personal row still is not.
  signIn("keeper", {"CHKSYS11"});
  const Reply keeper = get("/OA_RemberDay.asp");
  EXPECT_THAT(keeper.body, HasSubstr("别人公司日"));
  EXPECT_THAT(keeper.body, HasSubstr("我的公司日"));
  EXPECT_THAT(keeper.body, Not(HasSubstr("别人私有")));
  EXPECT_THAT(keeper.body, HasSubstr(">类别<"));
  EXPECT_THAT(keeper.body, HasSubstr("DeleteOAID=" + std::to_string(ownCompany)));
}

TEST_F(RememberedDays, ChangeAndDeleteActOnlyOnListedRowsTheUserMayChange) {
  const long long mine = day("me", "0", "我的", "1231", "0");
  const long long company = day("me", "1", "公司日");
  const long long foreign = day("other", "0", "别人私有");
  signIn("me");
  // The stored 1231 is split back into a month and a day box.
  const Reply edit = get("/OA_RemberDay.asp", {{"OAID", std::to_string(mine)}});
  EXPECT_THAT(edit.body, HasSubstr("value=\"改\""));
  EXPECT_THAT(edit.body, HasSubstr("<option value=\"12\" selected>12</option>"));
  EXPECT_THAT(edit.body, HasSubstr("<option value=\"31\" selected>31</option>"));
  EXPECT_THAT(edit.body, HasSubstr("name=\"RecordType\" id=\"RecordType\" value=\"0\""));

  // The copies below patch this form by position: index 1 is OAID and index 2 RecordType.
  // Reordering the fields would make those cases post something else.
  const Fields change{{"submit", "改"}, {"OAID", std::to_string(mine)}, {"RecordType", "0"}, {"DayType", "0"},
                      {"month", "7"}, {"day", "3"}, {"FeastName", "新名"}};
  const Reply changed = post("/OA_RemberDay.asp", change);
  EXPECT_FALSE(changed.location);
  EXPECT_THAT(changed.body, Not(HasSubstr("value=\"改\"")));
  EXPECT_EQ(scalar("SELECT MonthDay FROM OA_RemberDay WHERE OAID = ?", {mine}).toText(), "0703");
  EXPECT_EQ(scalar("SELECT FeastName FROM OA_RemberDay WHERE OAID = ?", {mine}).toText(), "新名");

  // Both the posted and the stored type call for the right: turning an own personal row into a
  // company one is refused, and so is turning an own company row into a personal one.
  Fields toCompany = change;
  toCompany[2].second = "1";
  EXPECT_EQ(post("/OA_RemberDay.asp", toCompany).location, box("对不起，您没有修改公司万年历的权限！"));
  Fields ofCompany = change;
  ofCompany[1].second = std::to_string(company);
  EXPECT_EQ(post("/OA_RemberDay.asp", ofCompany).location, box("对不起，您没有修改公司万年历的权限！"));
  EXPECT_EQ(get("/OA_RemberDay.asp", {{"DeleteOAID", std::to_string(company)}}).location,
            box("对不起，您没有删除公司万年历的权限！"));
  // Another user's personal row is not on the list, so the change ends without a message and
  // without effect.
  Fields ofForeign = change;
  ofForeign[1].second = std::to_string(foreign);
  EXPECT_FALSE(post("/OA_RemberDay.asp", ofForeign).location);
  get("/OA_RemberDay.asp", {{"DeleteOAID", std::to_string(foreign)}});
  EXPECT_EQ(scalar("SELECT FeastName FROM OA_RemberDay WHERE OAID = ?", {foreign}).toText(), "别人私有");

  // Keys that are no whole number name no row: the list, not an error.
  for (const char* bad : {"x", "1 OR 1=1", "1.5"}) {
    SCOPED_TRACE(bad);
    const Reply r = get("/OA_RemberDay.asp", {{"DeleteOAID", bad}});
    EXPECT_THAT(r.body, HasSubstr("纪念日维护"));
    EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
    Fields badChange = change;
    badChange[1].second = bad;
    EXPECT_THAT(post("/OA_RemberDay.asp", badChange).body, Not(HasSubstr(" Error ")));
  }
  // None of the refused or unmatched requests removed a row; the own key then deletes exactly one.
  EXPECT_EQ(count(), 3);
  get("/OA_RemberDay.asp", {{"DeleteOAID", std::to_string(mine)}});
  EXPECT_EQ(count(), 2);

  signIn("keeper", {"CHKSYS11"});
  Fields keeperChange = change;
  // The form posts RecordType 0 for a company row owned by me, which the right now permits.
  keeperChange[1].second = std::to_string(company);
  post("/OA_RemberDay.asp", keeperChange);
  // The row becomes personal but keeps its owner.
  EXPECT_EQ(scalar("SELECT Username FROM OA_RemberDay WHERE OAID = ?", {company}).toText(), "me");
  EXPECT_EQ(scalar("SELECT RecordType FROM OA_RemberDay WHERE OAID = ?", {company}).toText(), "0");
}

TEST_F(RememberedDays, FillerRowsMakeGroupsOfTen) {
  signIn("me");
  for (int i = 0; i < 11; ++i) day("me", "0", "d" + std::to_string(i));
  const Reply r = get("/OA_RemberDay.asp");
  // Eleven rows run into a second group of ten, so nine fillers bring the table to 20.
  EXPECT_EQ(occurrences(r.body, "<td align=\"center\" nowrap>&nbsp;&nbsp;</td>"), 9u * 4);
}

}  // namespace
}  // namespace lumora
