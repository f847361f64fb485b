// The participant's side: the invited list and its end rule, the two
// displays with who may open them and the read flag, the answer and the
// flags written under concurrent writers.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "runtime/calendar/participants.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/page_runner.h"
#include "testkit/cases.h"
#include "tests/meetings/support/meeting_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using lumora::testkit::PrintTo;

class Attendance : public MeetingTest {
 protected:
  // The accounts are chosen to collide: u1 is the beginning of u10, and a_b matches axb if the
  // underscore is taken as the one-character wildcard of SQL LIKE. Each display name is 名 followed
  // by the account.
  void SetUp() override {
    MeetingTest::SetUp();
    for (const char* u : {"u1", "u2", "u10", "a_b", "axb"}) addUser(u, "pw", "1", "", 1, std::string("名") + u);
  }
  // Counts the links to the notice, one for each listed meeting. The link to the minutes,
  // meetingAllInfoDis.asp, does not contain this text and is not counted.
  static long long listed(const std::string& body) { return occurrences(body, "meetingInfoDis.asp?OAID="); }
};

TEST_F(Attendance, TheInvitedListFindsTheWholeAccountInAnyLetterCase) {
  // a_b and axb stand here as recorder and host. Neither role makes a meeting an invitation, which
  // the second sign-in checks.
  const long long own = meeting({.title = "本人", .list = "*U1-1-0-0*", .recorder = "a_b", .host = "axb"});
  meeting({.title = "长名", .list = "*u10-0-0-0*"});
  meeting({.title = "相近", .list = "*axb-0-0-0*"});
  signIn("u1");
  const Reply r = get("/meetingroom/OA_MeetingEnterList.asp");
  EXPECT_EQ(listed(r.body), 1);
  EXPECT_THAT(r.body, HasSubstr("meetingInfoDis.asp?OAID=" + std::to_string(own) + "'"));
  // The list leaves its own address in the session. The displays later blank or keep this value,
  // depending on whether they show an answer button.
  EXPECT_EQ(session().get("CurrentURL").toText(), "meetingroom/OA_MeetingEnterList.asp");
  signIn("a_b");
  // Zero covers two mistakes at once: listing 本人 because a_b is its recorder, and listing 相近
  // because the underscore matched the x of axb.
  EXPECT_EQ(listed(get("/meetingroom/OA_MeetingEnterList.asp").body), 0);
}

// An end time as it is stored, and whether a meeting with that end is still listed at the fixed
// clock time.
struct EndCase {
  std::string name;
  std::string end;
  bool listed;
};

class InvitedEnds : public Attendance, public ::testing::WithParamInterface<EndCase> {};

// The clock stands at 2026-1-5 8:03:00; an end is read at its minute.
TEST_P(InvitedEnds, AMeetingIsListedUntilItsEndHasPassed) {
  const EndCase& c = GetParam();
  // The clock must be set before the page is requested, since both the page and the direct call
  // further down judge the end by it.
  clock_.set(Date{2026, 1, 5, 8, 3, 0});
  meeting({.title = "期", .list = "*u1-0-0-0*", .start = "2026-1-1 8:0", .end = c.end});
  // This meeting ends well after the clock time and must be shown in each case, so a missing 期
  // cannot be explained by a page that lists nothing.
  meeting({.title = "后来", .list = "*u1-0-0-0*", .start = "2026-1-1 8:0", .end = "2026-2-1 8:0"});
  signIn("u1");
  const Reply r = get("/meetingroom/OA_MeetingEnterList.asp");
  EXPECT_EQ(r.body.find(">期</a>") != std::string::npos, c.listed);
  EXPECT_THAT(r.body, HasSubstr(">后来</a>"));
  // The same user, database and clock go to the shared function directly. Its row count must equal
  // the links on the page, so a change to the end rule in one place shows up here.
  const auto shown = runtime::meetingsToAttend(db(), "u1", clock_.now(), [](const std::string&) {});
  EXPECT_EQ(static_cast<long long>(shown.size()), listed(r.body));  // the monitor's count reads the same
}

// The end minute itself still counts: at 8:03 an end of 8:3 is listed and 8:2 is not. 2026-2-31
// names no day, and the meeting is left out although February lies ahead of the clock.
INSTANTIATE_TEST_SUITE_P(Meetings, InvitedEnds, ::testing::Values(
    EndCase{"EndsNow", "2026-1-5 8:3", true},
    EndCase{"EndsNextMinute", "2026-1-5 8:4", true},
    EndCase{"EndedAMinuteAgo", "2026-1-5 8:2", false},
    EndCase{"Running", "2026-1-6 9:0", true},
    EndCase{"EndedYesterday", "2026-1-4 23:59", false},
    EndCase{"ThirtyFirstOfFebruary", "2026-2-31 8:0", false}),
    [](const auto& info) { return info.param.name; });

// Four meetings cover the four states of an answer: agreed, declined, no row, and a stored value
// that is neither 0 nor 1.
TEST_F(Attendance, TheInvitedListShowsTheUsersAnswersAndFillsItsRows) {
  const long long yes = meeting({.title = "同意", .list = "*u1-1-1-0*"});
  const long long no = meeting({.title = "不去", .list = "*u1-1-1-0*"});
  meeting({.title = "未答", .list = "*u1-0-0-0*"});
  const long long other = meeting({.title = "别的", .list = "*u1-1-1-0*"});
  answer(yes, "u1", "1");
  // The answer is stored under U1 but read for u1, so finding it depends on a comparison that
  // ignores letter case.
  answer(no, "U1", "0");
  answer(other, "u1", "2");
  // Another participant agreed to the same meeting. If this row were taken for the user's own,
  // 已经同意 would appear twice.
  answer(other, "u2", "1");
  attachment(no, "2", 1, "H-2-1.doc");
  signIn("u1");
  const std::string body = get("/meetingroom/OA_MeetingEnterList.asp").body;
  EXPECT_EQ(occurrences(body, "已经同意<a"), 1);
  EXPECT_EQ(occurrences(body, "不参加<a"), 1);
  EXPECT_EQ(occurrences(body, "没有回复<a"), 1);
  // The value 2 has no wording, so its cell goes straight to the link. This is the fourth meeting,
  // beside one of each worded state.
  EXPECT_EQ(occurrences(body, "<td width=\"80\"><a"), 1);
  EXPECT_EQ(occurrences(body, "attach.GIF"), 1);
  EXPECT_EQ(occurrences(body, "MeetingFeedback.asp?OAID="), 4);
  // A blank row has five such cells, so dividing by five gives rows. Four meetings and five blank
  // rows make nine.
  EXPECT_EQ(occurrences(body, "<td align=\"center\">&nbsp;&nbsp;</td>") / 5, 5);
}

// A number of invitations and the blank rows expected below them.
struct FillerCase {
  std::string name;
  int meetings, fillers;
};

class InvitedFillers : public Attendance, public ::testing::WithParamInterface<FillerCase> {};

TEST_P(InvitedFillers, BlankRowsMakeWholePages) {
  signIn("u1");
  for (int i = 0; i < GetParam().meetings; ++i) meeting({.list = "*u1-0-0-0*"});
  const std::string page = get("/meetingroom/OA_MeetingEnterList.asp").body;
  EXPECT_EQ(occurrences(page, "<td align=\"center\">&nbsp;&nbsp;</td>") / 5, GetParam().fillers);
}

// Rows are filled up to a multiple of nine, and an empty list still gets nine. Ten meetings need
// eight more to reach eighteen, which also shows that the tenth is not moved to a second page.
INSTANTIATE_TEST_SUITE_P(Meetings, InvitedFillers, ::testing::Values(
    FillerCase{"None", 0, 9}, FillerCase{"AFullPage", 9, 0}, FillerCase{"OneMore", 10, 8}),
    [](const auto& info) { return info.param.name; });

// One viewer opening one page. The scope is a Value because null, an empty text, "0" and "1" are
// separate inputs; flagged says whether the visit must set the viewer's read flag.
struct ShowCase {
  std::string name;
  std::string viewer;
  Rights rights;
  std::string page;
  Value scope;
  bool shown, flagged;
};

class DisplayAccess : public Attendance, public ::testing::WithParamInterface<ShowCase> {};

// A display shows a meeting to those its list offers it to; anyone else
// sees the page of a key that names no meeting.
TEST_P(DisplayAccess, OnlyThoseTheListsOfferItToSeeAMeeting) {
  const ShowCase& c = GetParam();
  addUser("reg", "pw", "1", "", 1, "登记人");
  addUser("rec", "pw", "1", "", 1, "书记");
  addUser("stranger", "pw", "1", "", 1, "外人");
  // Each of the three roles is held by a different account, so a case that passes shows which role
  // gave access.
  const long long m = meeting({.title = "机密会议", .regMan = "reg", .list = "*u1-0-0-0*", .recorder = "rec",
                               .scope = c.scope});
  exec("UPDATE OA_MeetingReg SET HeaderTitle = '纪要标题' WHERE OAID = ?", {m});
  attachment(m, "1", 1, "M-1-1.doc");
  signIn(c.viewer, c.rights);
  const Reply r = get(c.page, {{"OAID", std::to_string(m)}, {"HuiFu", "No"}});
  EXPECT_EQ(r.body.find("机密会议") != std::string::npos, c.shown);
  // The attachment name must appear and vanish together with the title; a page that hid the title
  // but still listed the file would fail here.
  EXPECT_EQ(r.body.find("M-1-1.doc") != std::string::npos, c.shown);
  // The flag is the first number after the account. A registrant, recorder or stranger who opens
  // the page must leave the list as it was.
  EXPECT_EQ(list(m), c.flagged ? "*u1-1-0-0*" : "*u1-0-0-0*");
}

// The two pages differ in their rules. The notice asks for no right and ignores an open scope, so
// a stranger is refused even at "0". The minutes need CHKHYS06, admit a stranger at "0" but not at
// "1" or null, and do not admit the registrant for being the registrant. A refused participant is
// not flagged as having read.
INSTANTIATE_TEST_SUITE_P(Meetings, DisplayAccess, ::testing::Values(
    ShowCase{"NoticeToAParticipant", "u1", {}, "/meetingroom/meetingInfoDis.asp", Value::null(), true, true},
    ShowCase{"NoticeToTheRegistrant", "reg", {}, "/meetingroom/meetingInfoDis.asp", Value::null(), true, false},
    ShowCase{"NoticeToTheRecorder", "rec", {}, "/meetingroom/meetingInfoDis.asp", Value::null(), true, false},
    ShowCase{"NoticeNotToAStranger", "stranger", {"CHKHYS06"}, "/meetingroom/meetingInfoDis.asp", Value("0"), false,
             false},
    ShowCase{"MinutesToAParticipant", "u1", {"CHKHYS06"}, "/meetingroom/meetingAllInfoDis.asp", Value("1"), true, true},
    ShowCase{"MinutesNotWithoutTheRight", "u1", {}, "/meetingroom/meetingAllInfoDis.asp", Value("0"), false, false},
    ShowCase{"MinutesToTheRecorder", "rec", {"CHKHYS06"}, "/meetingroom/meetingAllInfoDis.asp", Value(""), true, false},
    ShowCase{"MinutesOpenToAll", "stranger", {"CHKHYS06"}, "/meetingroom/meetingAllInfoDis.asp", Value("0"), true,
             false},
    ShowCase{"RestrictedMinutesNotToAStranger", "stranger", {"CHKHYS06"}, "/meetingroom/meetingAllInfoDis.asp",
             Value("1"), false, false},
    ShowCase{"UnwrittenMinutesNotToAStranger", "stranger", {"CHKHYS06"}, "/meetingroom/meetingAllInfoDis.asp",
             Value::null(), false, false},
    ShowCase{"MinutesNotToTheRegistrantAlone", "reg", {"CHKHYS06"}, "/meetingroom/meetingAllInfoDis.asp", Value("1"),
             false, false}),
    [](const auto& info) { return info.param.name; });

// The notice and the picture it shows open to the same readers: the
// registrant, a participant and the recorder it names, no one else.
TEST_F(Attendance, TheNoticeAndItsPictureOpenToItsReaders) {
  addUser("reg", "pw", "1", "", 1, "登记人");
  addUser("rec", "pw", "1", "", 1, "书记");
  addUser("other", "pw", "1", "", 1, "外人");
  const std::string picture = "20261231111835reg.gif";
  const long long m = meeting({.title = "图片会议", .regMan = "reg", .list = "*u1-0-0-0*", .recorder = "rec"});
  // The picture's name reaches the page through the notice body, so finding it in the reply means
  // the body was shown to that viewer.
  exec("UPDATE OA_MeetingReg SET MeetingDis = ? WHERE OAID = ?",
       {"<p><img src=\"../file/" + picture + "\"></p>", m});
  std::filesystem::create_directories(uploadDir_);
  std::ofstream(uploadDir_ / picture) << "GIF89a";
  // This records the picture as belonging to the meeting under source "M". The file on disk and
  // this record are both in place before a reader is tried.
  runtime::appendPictures(db(), Value(m), "M", "*" + picture);
  for (const auto& [viewer, reads] : {std::pair{"reg", true}, std::pair{"u1", true}, std::pair{"rec", true},
                                      std::pair{"other", false}}) {
    SCOPED_TRACE(viewer);
    // A new session for each viewer keeps the sign-in and any state of the previous one from
    // deciding the result.
    newSession();
    signIn(viewer);
    const Reply r = get("/meetingroom/meetingInfoDis.asp", {{"OAID", std::to_string(m)}, {"HuiFu", "No"}});
    EXPECT_EQ(r.body.find("图片会议") != std::string::npos, reads);
    EXPECT_EQ(r.body.find(picture) != std::string::npos, reads);
    // The fetch check gets the same session that just opened the page, so page and picture must
    // agree for each viewer. If they did not, a reader would see a broken image or an outsider
    // could load it.
    EXPECT_EQ(runtime::mayFetchUpload(env_, &session(), picture), reads);
  }
}

TEST_F(Attendance, TheDisplayShowsItsDetails) {
  const long long place = room("一号", "三楼");
  // ghost has no account and is dropped from the names, leaving ;名u1;名u2. With inOrOut "0" the
  // address is a room's key, which the page turns into the room's name and place.
  const long long inside = meeting({.title = "内", .list = "*ghost-0-0-0*u1-0-0-0*u2-0-0-0*", .start = "2006-3-7 9:5",
                                    .end = "2006-3-7 11:30", .degree = "B", .recorder = "u2", .inOrOut = "0",
                                    .address = std::to_string(place)});
  // Both bodies carry active markup next to plain content. The display must drop the handlers and
  // the script yet keep 议程 and the bold 纪要, so removing the whole body would fail too.
  exec("UPDATE OA_MeetingReg SET MeetingDis = ?, HeaderContent = ? WHERE OAID = ?",
       {"<p onclick=\"x()\">议程<script>alert(1)</script></p>", "<b>纪要</b><img src=x onerror=y()>", inside});
  for (long long s : {1, 2, 3}) attachment(inside, "1", s, "M-1-" + std::to_string(s) + ".doc");
  attachment(inside, "2", 1, "H-1-1.doc");
  signIn("u1", {"CHKHYS06"});
  const Reply r = get("/meetingroom/meetingAllInfoDis.asp", {{"OAID", std::to_string(inside)}, {"HuiFu", "No"}});
  EXPECT_THAT(r.body, HasSubstr("<td>一号(三楼)</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td>;名u1;名u2</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td>2006.3.7 9:5 — 2006.3.7 11:30</td>"));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/limportant.GIF\" alt=\"重要\">"));
  EXPECT_THAT(r.body, HasSubstr("书记员：</font></td><td>名u2</td>"));
  EXPECT_THAT(r.body, HasSubstr("会议附件：</font></td><td>&nbsp;附件1："));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;附件3："));
  EXPECT_THAT(r.body, HasSubstr("纪要附件：</font></td><td>&nbsp;附件1："));
  EXPECT_THAT(r.body, HasSubstr("议程"));
  EXPECT_THAT(r.body, HasSubstr("<b>纪要</b>"));
  // The handler is searched for with its x() argument because the text onclick alone could also
  // belong to the page's own buttons.
  for (const char* bad : {"onclick=\"x()\"", "<script>alert", "onerror"}) EXPECT_THAT(r.body, Not(HasSubstr(bad)));
  EXPECT_THAT(r.body, Not(HasSubstr("答 复")));

  // With the rooms gone the stored key finds nothing, and the page must say that the place is
  // uncertain instead of failing.
  exec("DELETE FROM OA_MeetingRoom_Infor");
  EXPECT_THAT(get("/meetingroom/meetingInfoDis.asp", {{"OAID", std::to_string(inside)}}).body,
              HasSubstr("<td>地点不确定</td>"));
  // An address that is no number takes the same path as a missing room, so bad stored data does
  // not turn into an error report.
  exec("UPDATE OA_MeetingReg SET Address = 'x1' WHERE OAID = ?", {inside});
  EXPECT_THAT(get("/meetingroom/meetingInfoDis.asp", {{"OAID", std::to_string(inside)}}).body,
              HasSubstr("<td>地点不确定</td>"));
  // Here the address is free text and is printed as typed, with its angle brackets escaped. The
  // meeting has no files either, which gives the wording 无.
  const long long outside = meeting({.list = "*u1-0-0-0*", .degree = "A", .address = "<楼>"});
  const Reply o = get("/meetingroom/meetingInfoDis.asp", {{"OAID", std::to_string(outside)}});
  EXPECT_THAT(o.body, HasSubstr("<td>&lt;楼&gt;</td>"));
  EXPECT_THAT(o.body, HasSubstr("alt=\"首要\""));
  EXPECT_THAT(o.body, HasSubstr("附件：</font></td><td>：无</td>"));
}

// huiFu is optional so that a query without the field can be told apart from one with another
// value.
struct HuiFuCase {
  std::string name;
  std::optional<std::string> huiFu;
  bool button;
};

class AnswerButton : public Attendance, public ::testing::WithParamInterface<HuiFuCase> {};

TEST_P(AnswerButton, OnlyExactlyNoHidesItAndAShownButtonBlanksTheReturn) {
  const HuiFuCase& c = GetParam();
  const long long m = meeting({.list = "*u1-0-0-0*"});
  signIn("u1");
  for (const char* page : {"/meetingroom/meetingInfoDis.asp", "/meetingroom/MeetingFeedBack.asp"}) {
    SCOPED_TRACE(page);
    // Set again for each page, because a page that shows its button blanks the value and would
    // spoil the check on the next one.
    session().set("CurrentURL", "meetingroom/OA_MeetingEnterList.asp");
    Fields q = {{"OAID", std::to_string(m)}};
    if (c.huiFu) q.emplace_back("HuiFu", *c.huiFu);
    const Reply r = get(page, q);
    // The notice's button reads 答 复 and the form's reads 提 交; either one counts, so the same check
    // serves both pages.
    EXPECT_EQ(r.body.find("value=\"答 复\"") != std::string::npos || r.body.find("value=\"提 交\"") != std::string::npos,
              c.button);
    // The button and the return address change together: a hidden button leaves the address in
    // place, a shown one empties it.
    EXPECT_EQ(session().get("CurrentURL").toText(), c.button ? "" : "meetingroom/OA_MeetingEnterList.asp");
  }
}

// The comparison is exact. "no" in small letters and a missing field both leave the button on the
// page.
INSTANTIATE_TEST_SUITE_P(Meetings, AnswerButton, ::testing::Values(
    HuiFuCase{"No", "No", false}, HuiFuCase{"LowerCase", "no", true}, HuiFuCase{"Absent", std::nullopt, true}),
    [](const auto& info) { return info.param.name; });

// The key must be refused as a whole, not cut to its leading 1, and the error report must not
// repeat it. Both pages are tried with a script fragment and with a stray quote.
TEST_F(Attendance, AKeyThatIsNoNumberNeverReachesTheScript) {
  signIn("u1");
  for (const char* key : {"1;alert(1)", "1'"}) {
    for (const char* page : {"/meetingroom/meetingInfoDis.asp", "/meetingroom/MeetingFeedBack.asp"}) {
      SCOPED_TRACE(std::string(page) + " " + key);
      const Reply r = get(page, {{"OAID", key}});
      EXPECT_THAT(r.body, HasSubstr("Routine :"));
      EXPECT_THAT(r.body, Not(HasSubstr("alert(1)")));
      EXPECT_THAT(r.body, Not(HasSubstr("1'")));
    }
  }
}

// A participant list before and after u1 opens the notice once.
struct FlagCase {
  std::string name;
  std::string list, after;
};

class ReadFlag : public Attendance, public ::testing::WithParamInterface<FlagCase> {};

// The page is opened for its effect alone; the reply is dropped and the stored list is compared in
// full, so a change to another entry would fail as well.
TEST_P(ReadFlag, OpeningTheNoticeSetsTheReadFlagByTheListsRule) {
  const FlagCase& c = GetParam();
  const long long m = meeting({.list = c.list});
  signIn("u1");
  get("/meetingroom/meetingInfoDis.asp", {{"OAID", std::to_string(m)}, {"HuiFu", "No"}});
  EXPECT_EQ(list(m), c.after);
}

// The expected lists are those of a left-to-right replacement of *account-...* with its closing
// star. In *u1-0-0-0*u1-0-0-0* the first match takes the star that the second entry needs, so the
// second stays unread; with u2 between them both are set. Flags already set and the stored letter
// case are kept.
INSTANTIATE_TEST_SUITE_P(Meetings, ReadFlag, ::testing::Values(
    FlagCase{"New", "*u1-0-0-0*", "*u1-1-0-0*"},
    FlagCase{"AlreadyRead", "*u1-1-1-0*", "*u1-1-1-0*"},
    FlagCase{"AdjacentDuplicatesOnlyTheFirst", "*u1-0-0-0*u1-0-0-0*", "*u1-1-0-0*u1-0-0-0*"},
    FlagCase{"SeparatedDuplicatesBoth", "*u1-0-0-0*u2-0-0-0*u1-0-0-0*", "*u1-1-0-0*u2-0-0-0*u1-1-0-0*"},
    FlagCase{"OtherLetterCase", "*U1-0-1-0*", "*U1-1-1-0*"},
    FlagCase{"LongerAccountUntouched", "*u10-0-0-0*u1-0-0-0*", "*u10-0-0-0*u1-1-0-0*"}),
    [](const auto& info) { return info.param.name; });

class Answers : public Attendance {
 protected:
  Reply answerWith(const std::string& key, const std::string& agree, const std::string& remark = "") {
    return post("/meetingroom/MeetingFeedbackDo.asp", {{"OAID", key}, {"IsAgree", agree}, {"FeedDis", remark}});
  }
  // Gives each stored answer as meeting:user:agree:remark. Comparing the full result also catches
  // a second row left behind when an answer is replaced.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT MeetingID, Username, IsAgree, FeedDis FROM OA_MeetingFeedback ORDER BY MeetingID"))
      out.push_back(r["MeetingID"].toText() + ":" + r["Username"].toText() + ":" + r["IsAgree"].toText() + ":" +
                    r["FeedDis"].toText());
    return out;
  }
};

TEST_F(Answers, TheFirstAnswerIsStoredAndALaterOneReplacesIt) {
  const long long m = meeting({.list = "*u1-1-0-0*"});
  // A meeting with an identical list. If the flag were written by the list's text instead of the
  // meeting's key, this one would change too.
  const long long twin = meeting({.list = "*u1-1-0-0*"});
  signIn("u1");
  const Reply first = answerWith(std::to_string(m), "1", "会来");
  EXPECT_EQ(first.location, "../MessageBoxClose.asp?msg=" + urlEncode("会议通知回复成功"));
  // Answering sets the second number after the account; the first, the read flag, was already 1
  // and stays.
  EXPECT_EQ(list(m), "*u1-1-1-0*");
  EXPECT_EQ(list(twin), "*u1-1-0-0*");
  std::string sixty;
  // Sixty characters of three UTF-8 bytes each are 180 bytes. The stored remark is the first 150
  // bytes, which is fifty whole characters, so the limit counts characters and does not split one.
  for (int i = 0; i < 60; ++i) sixty += "字";
  answerWith(std::to_string(m), "0", sixty);
  EXPECT_THAT(rows(), ElementsAre(std::to_string(m) + ":u1:0:" + sixty.substr(0, 150)));
  const Reply form = get("/meetingroom/MeetingFeedBack.asp", {{"OAID", std::to_string(m)}, {"FanHui", "No"}});
  // The form opens with the stored answer and remark filled in. For the unanswered twin below,
  // agreeing is preselected.
  EXPECT_THAT(form.body, HasSubstr("<input type=\"radio\" name=\"IsAgree\" value=\"0\" checked>不同意参加"));
  EXPECT_THAT(form.body, HasSubstr(">" + sixty.substr(0, 150) + "</textarea>"));
  EXPECT_THAT(form.body, Not(HasSubstr("返 回")));
  const Reply fresh = get("/meetingroom/MeetingFeedBack.asp", {{"OAID", std::to_string(twin)}});
  EXPECT_THAT(fresh.body, HasSubstr("<input type=\"radio\" name=\"IsAgree\" value=\"1\" checked>同意参加"));
  EXPECT_THAT(fresh.body, HasSubstr("value=\"返 回\""));
}

// Two kinds of refusal: a bad value or key gives the error report, while a meeting the user is not
// invited to gives a message. A missing meeting gets the same message as a foreign one. Afterwards
// there must be no answer row and no changed flag.
TEST_F(Answers, RefusedAnswersStoreNothing) {
  const long long m = meeting({.list = "*u1-0-0-0*"});
  signIn("u1");
  EXPECT_THAT(answerWith(std::to_string(m), "2").body, HasSubstr("Routine : PQMeemeetingfeedb2.I_init"));
  EXPECT_THAT(answerWith("x", "1").body, HasSubstr("Routine : PQMeemeetingfeedb2.I_init"));
  const std::string notYours = "../MessageBoxClose.asp?msg=" + urlEncode("对不起，您不是该会议的参与人。");
  EXPECT_EQ(answerWith("99", "1").location, notYours);
  signIn("u2");
  EXPECT_EQ(answerWith(std::to_string(m), "1").location, notYours);
  EXPECT_THAT(rows(), IsEmpty());
  EXPECT_EQ(list(m), "*u1-0-0-0*");
}

// Readers and answerers of one meeting at the same moment: every flag
// written ends in the stored list.
TEST_F(Answers, ConcurrentFlagWritersLoseNothing) {
  // One round might happen to run the two requests one after the other; several rounds, each with
  // a new meeting, make an overlap more likely.
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const long long m = meeting({.list = "*u1-0-0-0*u2-0-0-0*"});
    const std::string key = std::to_string(m);
    // Each call builds its own session, request and response, so the threads meet only in the
    // environment and the database behind it. init is taken by value because it is moved into the
    // request.
    const auto run = [&](const std::string& user, Request::Init init) {
      Session s("FLAG-" + user + key);
      // The session is filled by hand instead of through the login page; these two values are what
      // make the dispatcher's pages treat it as signed in.
      s.set("UserName", user);
      s.set("islongin", "true");
      Request request(std::move(init));
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, s);
    };
    Request::Init read;
    read.method = "GET";
    read.path = "/meetingroom/meetingInfoDis.asp";
    read.rawQuery = "OAID=" + key;
    Request::Init reply;
    reply.method = "POST";
    reply.path = "/meetingroom/MeetingFeedbackDo.asp";
    reply.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    reply.body = "OAID=" + key + "&IsAgree=1&FeedDis=x";
    // The threads use locals of this round by reference, so both must be joined before the round
    // ends and before the list is read.
    std::thread a([&] { run("u1", read); });
    std::thread b([&] { run("u2", reply); });
    a.join();
    b.join();
    // Each request changes one number of the same text column. If both read the old list and wrote
    // it back whole, the later write would erase the earlier flag, giving for instance
    // *u1-0-0-0*u2-0-1-0*. u2's read flag stays 0 because u2 answered without opening the notice.
    EXPECT_EQ(list(m), "*u1-1-0-0*u2-0-1-0*");
  }
  // A request that failed on a lock could leave its trace in the log, so the log must be empty as
  // well.
  EXPECT_THAT(log_.errors(), IsEmpty());
}

}  // namespace
}  // namespace lumora::testkit
