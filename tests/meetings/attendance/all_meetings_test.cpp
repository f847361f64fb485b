// The all-meetings search: who sees which meeting, the conditions as data
// from the dialog and the carried field, the day bounds and the footer.
#include <gmock/gmock.h>

#include <regex>

#include "testkit/cases.h"
#include "tests/meetings/support/meeting_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Returns the link texts in page order, so the list's sorting is tested along with its contents. A
// link counts when its opening tag ends in toolbar=no')"> and its text holds no "<"; a change to
// that markup would make the result empty rather than raise an error.
std::vector<std::string> titles(const std::string& body) {
  std::vector<std::string> out;
  const std::regex title("toolbar=no'\\)\">([^<]*)</a>");
  for (std::sregex_iterator it(body.begin(), body.end(), title), end; it != end; ++it) out.push_back((*it)[1]);
  return out;
}

class AllMeetings : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    // The right CHKHYS06 is needed for the page to answer at all; the visibility test signs in
    // again without it and gets an empty body.
    signIn("me", {"CHKHYS06"});
    // Six meetings the user sees, and one of another.
    meeting({.title = "甲会", .regMan = "boss", .list = "*me-0-0-0*", .start = "2005-3-7 9:0", .end = "2005-3-7 23:0",
             .recorder = "rec", .host = "王五"});
    // The user is neither in this list nor its registrant; being the recorder alone makes the
    // meeting visible.
    meeting({.title = "乙会", .regMan = "boss2", .list = "*x-0-0-0*", .start = "2005-3-8 9:0", .end = "2005-3-9 9:0",
             .recorder = "me", .host = "王五六"});
    // Scope "0" opens the minutes, so a meeting whose list names only x is still shown to me, and
    // to mex later.
    meeting({.title = "丙会", .list = "*x-0-0-0*", .start = "2005-3-6 9:0", .end = "2005-3-6 9:0", .scope = Value("0")});
    // 31 February is stored on purpose. The row must stay in the unfiltered list, and in the day
    // filters it falls before 2005-3-7 instead of causing an error.
    meeting({.title = "丁会", .list = "*me-1-1-0*", .start = "2005-2-31 9:0", .end = "2005-2-31 10:0"});
    // The list holds the account in capitals, so showing this row proves that letter case is
    // ignored.
    meeting({.title = "戊会", .list = "*ME-0-0-0*", .start = "2005-4-1 0:0", .end = "2005-4-1 1:0", .host = ""});
    meeting({.title = "己50%会", .list = "*me-0-0-0*", .start = "2005-3-7 0:0", .end = "2005-3-7 0:0"});
    // The account mex begins with me. If the list were matched by a bare prefix, this restricted
    // meeting would appear for the wrong user.
    meeting({.title = "别人的", .list = "*mex-0-0-0*", .recorder = "mex", .scope = Value("1")});
    exec("UPDATE OA_MeetingReg SET HeaderTitle = '纪要一', HeaderContent = '<p>决定</p>' WHERE Title = '甲会'");
  }
  Reply search(const Fields& posted) { return post("/meetingroom/OA_MeetingALLList.asp", posted); }
};

// Three sign-ins read the same seven rows. As me the list gives six; as mex it gives the open 丙会
// and the meeting of mex's own; without the right the body is empty.
TEST_F(AllMeetings, VisibilityIsParticipantRecorderOrOpenMinutes) {
  const Reply r = get("/meetingroom/OA_MeetingALLList.asp");
  EXPECT_THAT(titles(r.body), ElementsAreArray({"甲会", "乙会", "丙会", "丁会", "戊会", "己50%会"}));
  EXPECT_THAT(r.body, HasSubstr("meetingAllInfoDis.asp?OAID=1&amp;HuiFu=No"));
  EXPECT_THAT(r.body, HasSubstr("\n第\n1\n/\n1\n页\n"));
  EXPECT_THAT(r.body, HasSubstr("<script language=\"javascript\" src=\"popwin2.js\"></script>"));
  signIn("mex", {"CHKHYS06"});
  EXPECT_THAT(titles(get("/meetingroom/OA_MeetingALLList.asp").body), ElementsAreArray({"丙会", "别人的"}));
  signIn("me");
  EXPECT_EQ(get("/meetingroom/OA_MeetingALLList.asp").body, "");
}

// One posted condition and its outcome. When report is true the test returns before comparing
// titles, so shown is left empty there; an empty shown without report means a normal page with no
// rows.
struct FilterCase {
  std::string name;
  std::string field, value;
  std::vector<std::string> shown;  // empty with report = the standard error report
  bool report = false;
};

class AllMeetingsFilters : public AllMeetings, public ::testing::WithParamInterface<FilterCase> {};

// Each case posts a single field, so a wrong result points at that condition. The check for
// "Routine :" comes before the titles because an error report would also give no titles and could
// pass for an empty result.
TEST_P(AllMeetingsFilters, EachConditionNarrowsTheList) {
  const FilterCase& c = GetParam();
  const Reply r = search({{c.field, c.value}});
  if (c.report) {
    EXPECT_THAT(r.body, HasSubstr("Routine : PQMeeoameetingall.I_init"));
    return;
  }
  EXPECT_THAT(r.body, Not(HasSubstr("Routine :")));
  EXPECT_THAT(titles(r.body), ElementsAreArray(c.shown));
}

// The day cases trace the bounds. From 2005-3-7, 己50%会 at 0:0 and 甲会 at 9:0 both stay while 丙会 of
// 3-6 drops out. Up to 2005-3-7, 甲会 stays although it ends at 23:0, and 乙会 of 3-8 goes. BOSS finds
// boss but not boss2: equality without regard to letter case.
INSTANTIATE_TEST_SUITE_P(Meetings, AllMeetingsFilters, ::testing::Values(
    FilterCase{"TitleContains", "title", "会", {"甲会", "乙会", "丙会", "丁会", "戊会", "己50%会"}},
    FilterCase{"TitlePercentMatchesItself", "title", "50%", {"己50%会"}},
    // Too long for the server's regular-expression engine: nothing found.
    FilterCase{"TitleOfAHundredThousandLetters", "title", std::string(100000, 'A'), {}},
    FilterCase{"HostContains", "ZhuChiRen", "王五", {"甲会", "乙会"}},
    FilterCase{"HostOfBlanksMatchesEveryHost", "ZhuChiRen", "   ", {"甲会", "乙会", "丙会", "丁会", "戊会", "己50%会"}},
    FilterCase{"RecorderEquals", "ShuJiYuan", "me", {"乙会"}},
    FilterCase{"RecorderDoesNotContain", "ShuJiYuan", "m", {}},
    FilterCase{"RegistrantEquals", "RegMan", "BOSS", {"甲会"}},
    FilterCase{"MinutesTitle", "HeaderTitle", "纪要", {"甲会"}},
    FilterCase{"MinutesContent", "HeaderContent", "决定", {"甲会"}},
    FilterCase{"StartDayInclusiveWhateverTheHour", "StartDate", "2005-3-7", {"甲会", "乙会", "戊会", "己50%会"}},
    FilterCase{"StartDayWithSlashes", "StartDate", "2005/3/8", {"乙会", "戊会"}},
    FilterCase{"EndDayInclusiveWhateverTheHour", "EndDate", "2005-3-7", {"甲会", "丙会", "丁会", "己50%会"}},
    FilterCase{"ImpossibleDayRefused", "EndDate", "2005-2-30", {}, true},
    FilterCase{"WordsRefused", "StartDate", "昨天", {}, true}),
    [](const auto& info) { return info.param.name; });

// The conditions travel as data: the next page keeps them, a dialog post
// starts afresh, and a forged field changes no statement.
TEST_F(AllMeetings, TheCarriedConditionsArePairsOfData) {
  signIn("me", {"CHKHYS06"});
  // Two rows a page turn the six matches into three pages, which the footer check for page 2 of 3
  // relies on.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('me', 2)");
  const Reply first = search({{"title", "会"}, {"ZhuChiRen", ""}});
  EXPECT_THAT(titles(first.body), ElementsAreArray({"甲会", "乙会"}));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(first.body, m, std::regex("name=\"searchcondation\" value=\"([^\"]*)\"")));
  const std::string carried = m[1];
  // The blank host is left out of the carried field, and the title travels as percent-encoded
  // UTF-8: 会 is the three bytes E4 BC 9A.
  EXPECT_EQ(carried, "title=%E4%BC%9A");
  // The carried text is posted back unchanged with start 2, which selects the second page: rows
  // three and four of the same search.
  const Reply second = post("/meetingroom/OA_MeetingALLList.asp", {{"searchcondation", carried}, {"start", "2"}},
                            {{"action", "search"}});
  EXPECT_THAT(titles(second.body), ElementsAreArray({"丙会", "丁会"}));
  EXPECT_THAT(second.body, HasSubstr("\n第\n2\n/\n3\n页\n"));
  const Reply fresh = search({{"ShuJiYuan", "me"}});
  EXPECT_THAT(titles(fresh.body), ElementsAreArray({"乙会"}));
  // Decoded, the first two read OAID=1 OR 1=1 and title=' OR '1'='1. Neither may cause an error
  // report or bring up the meeting hidden from me.
  for (const std::string& forged : std::vector<std::string>{"OAID=1%20OR%201%3D1", "title=%27%20OR%20%271%27%3D%271", "x=1&RegMan=nobody"}) {
    SCOPED_TRACE(forged);
    const Reply r = post("/meetingroom/OA_MeetingALLList.asp", {{"searchcondation", forged}});
    EXPECT_THAT(r.body, Not(HasSubstr("Routine :")));
    EXPECT_THAT(r.body, Not(HasSubstr("别人的")));
  }
  // The unknown name x is passed over without an error, while RegMan in the same text still counts
  // as a condition; no meeting has the registrant nobody, so the list is empty.
  EXPECT_THAT(titles(post("/meetingroom/OA_MeetingALLList.asp", {{"searchcondation", "x=1&RegMan=nobody"}}).body),
              IsEmpty());
}

TEST_F(AllMeetings, TheConditionDialogNeedsNoLogin) {
  newSession();
  const Reply r = get("/meetingroom/OA_Condition.asp");
  EXPECT_THAT(r.body, HasSubstr("<title>查询条件</title>"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"openWin('PeopleSelect.asp')\""));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"openWin1('PeopleSelect.asp')\""));
  EXPECT_THAT(r.body, HasSubstr("r.type = \"\";"));
  EXPECT_THAT(r.body, Not(HasSubstr("default.htm")));
}

}  // namespace
}  // namespace lumora::testkit
