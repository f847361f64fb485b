// The notice editor, the organiser's list with its status rows, the delete
// and the folder's one-person picker.
#include <gmock/gmock.h>

#include <fstream>
#include <regex>

#include "testkit/cases.h"
#include "tests/meetings/support/meeting_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Fixture for the page tests. Each test stores meetings through the base fixture, requests a page
// as the signed-in organiser "org" and looks for fragments of the returned HTML, so a changed
// attribute order, quote or line break in a page fails here even when a browser would show the
// same.
class NoticePages : public MeetingTest {
 protected:
  // Two users with display names let a test tell an account (u1) from the name shown for it (张一).
  // "org" signs in with CHKHYS05, without which the delete page below answers with an empty body.
  void SetUp() override {
    MeetingTest::SetUp();
    addUser("u1", "pw", "1", "", 1, "张一");
    addUser("u2", "pw", "1", "", 1, "李二");
    signIn("org", {"CHKHYS05"});
  }
  // The titles of the list's rows, in page order.
  static std::vector<std::string> titles(const std::string& body) {
    std::vector<std::string> out;
    // Anchors on the end of the title link's opening tag and takes the text up to the next tag, so
    // other links in a row are not picked up.
    const std::regex title("toolbar=no'\\)\">([^<]*)</a>");
    for (std::sregex_iterator it(body.begin(), body.end(), title), end; it != end; ++it) {
      std::string t = (*it)[1];
      // Titles come escaped: "a&amp;b=c" is turned back into "a&b=c" so tests can compare it with
      // what they stored. Only this one entity is decoded; a title with "<" would still come back
      // as "&lt;".
      for (std::size_t at; (at = t.find("&amp;")) != std::string::npos;) t.replace(at, 5, "&");
      out.push_back(t);
    }
    return out;
  }
};

TEST_F(NoticePages, ANewNoticeStartsAndEndsAtTheCurrentMinute) {
  // Of this date's parts only the minute is 5, so the check for a selected "5" further down can be
  // met by a minute list alone.
  clock_.set(Date{2026, 3, 3, 9, 5, 0});
  // Text left in the session by an earlier edit; opening a new notice must empty it, which the
  // last line of the test checks.
  session().set("MyEditContent", "<p>旧的</p>");
  room("一号");
  const Reply r = get("/meetingroom/meetingInfor.asp");
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&nbsp;新会议</font>"));
  for (const char* p : {"S", "E"}) {
    SCOPED_TRACE(p);
    EXPECT_THAT(r.body, HasSubstr(std::string("<select name=\"") + p + "Year\"><option value=\"2000\">2000</option>"));
    EXPECT_THAT(r.body, HasSubstr("<option value=\"2026\" selected>2026</option>"));
    EXPECT_THAT(r.body, HasSubstr(std::string("<select name=\"") + p + "Minute\"><option value=\"0\">0</option>"));
  }
  EXPECT_THAT(r.body, HasSubstr("<option value=\"5\" selected>5</option>"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"radio\" name=\"ImpDegree\" checked value=\"C\">一般"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"0\" selected>内部</option>"));
  // A new notice starts as an internal one, so the room list is visible and the free address field
  // beside it is hidden.
  EXPECT_THAT(r.body, HasSubstr("style=\"width: 250px;display:\"><option value=\"1\">一号</option></select>"));
  EXPECT_THAT(r.body, HasSubstr("id=\"saddress2\" name=\"saddress2\" class=\"longtext\" maxlength=\"25\" style=\"display:none\""));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"checkbox\" id=\"shortmsg\" name=\"shortmsg\" checked>短信通知"));
  EXPECT_THAT(r.body, Not(HasSubstr("DelAttach")));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
}

TEST_F(NoticePages, AnOwnNoticeIsEditedWithItsValuesAndFiles) {
  const long long r5 = room("五号");
  // The notice below names its room by key "5", so the room is moved to that key; otherwise no
  // option could come out selected.
  exec("UPDATE OA_MeetingRoom_Infor SET OAID = 5 WHERE OAID = ?", {r5});
  // The list mixes set and unset flags with "ghost", an account that has no user. The editor must
  // drop the flags, keep all three accounts, and leave an empty place among the names: "张一;;李二"
  // beside "u1;ghost;u2".
  const long long m = meeting({.title = "a\"b<c", .list = "*u1-1-1-0*ghost-0-0-0*u2-0-0-0*", .start = "2024-12-31 23:59",
                               .degree = "B", .recorder = "u2", .host = "王\"主持", .inOrOut = "0", .address = "5"});
  attachment(m, "1", 1, "M-1-1.pdf");
  // Serial 3 straight after 1 leaves a gap. The editor numbers its fields by position, so this
  // file gets SerialNumber2 with the value 3; the save needs that value, not the position, to find
  // the row.
  attachment(m, "1", 3, "M-1-3.doc");
  // A file of type "2" belongs to the same meeting but must not be offered for deletion in the
  // notice editor.
  attachment(m, "2", 1, "H-1-1.doc");
  const Reply r = get("/meetingroom/MeetingInfor.asp", {{"AddOrEdit", "edit"}, {"EOAID", std::to_string(m)}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&nbsp;会议草稿</font>"));
  EXPECT_THAT(r.body, HasSubstr("readonly>张一;;李二</textarea><input type=\"hidden\" name=\"CanYuRen\" value=\"u1;ghost;u2\">"));
  EXPECT_THAT(r.body, HasSubstr("value=\"a&quot;b&lt;c\""));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"radio\" name=\"ImpDegree\" checked value=\"B\">"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"12\" selected>12</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"59\" selected>59</option>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"王&quot;主持\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"ShuJiYuan\" value=\"u2\"><input type=\"text\" name=\"ShuJiYuanDis\" class=\"longtext\""
                                " maxlength=\"25\" value=\"李二\">"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"5\" selected>五号</option>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"DelAttach1\" id=\"DelAttach1\" value=\"1\">删除附件1"
                                "<input type=\"hidden\" name=\"DelFile1\" id=\"DelFile1\" value=\"M-1-1.pdf\">"
                                "<input type=\"hidden\" name=\"AttachOAID1\" id=\"AttachOAID1\" value=\"1\">"
                                "<input type=\"hidden\" name=\"SerialNumber1\" id=\"SerialNumber1\" value=\"1\">"));
  EXPECT_THAT(r.body, HasSubstr("name=\"SerialNumber2\" id=\"SerialNumber2\" value=\"3\">"));
  EXPECT_THAT(r.body, Not(HasSubstr("H-1-1.doc")));
  // The notice's text reaches the editor through the session, not in the fields checked above.
  EXPECT_EQ(session().get("MyEditContent").toText(), "<p>内容</p>");
}

TEST_F(NoticePages, AnothersOrAVanishedNoticeOpensAsANewOne) {
  const long long m = meeting({.title = "别人的", .regMan = "boss", .list = "*u1-0-0-0*"});
  attachment(m, "1", 1, "M-1-1.pdf");
  // The first key is a notice of "boss", the second matches no row. Both must give the same page,
  // with nothing of the stored notice on it and the participant taken from "target".
  for (const std::string& key : std::vector<std::string>{std::to_string(m), "99"}) {
    SCOPED_TRACE(key);
    const Reply r = get("/meetingroom/MeetingInfor.asp", {{"AddOrEdit", "edit"}, {"EOAID", key}, {"target", "u2"}});
    EXPECT_THAT(r.body, HasSubstr("会议草稿"));
    EXPECT_THAT(r.body, Not(HasSubstr("别人的")));
    EXPECT_THAT(r.body, Not(HasSubstr("DelAttach")));
    EXPECT_THAT(r.body, HasSubstr("readonly>李二</textarea><input type=\"hidden\" name=\"CanYuRen\" value=\"u2\">"));
    // The requested key stays in the form even though nothing was loaded for it, so a later save
    // posts that key and has to check the ownership itself.
    EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"EOAID\" id=\"EOAID\" value=\"" + key + "\">"));
  }
  // A key that is no number is not treated as a vanished notice: it ends in the page's error
  // report.
  EXPECT_THAT(get("/meetingroom/MeetingInfor.asp", {{"AddOrEdit", "edit"}, {"EOAID", "x"}}).body,
              HasSubstr("Routine : PQMeemeetinginfor.I_init"));
  // Not edit mode (the comparison counts case): a reply keeps its target, without names.
  const Reply reply = get("/meetingroom/MeetingInfor.asp", {{"AddOrEdit", "Edit"}, {"target", "u1;u2"}});
  EXPECT_THAT(reply.body, HasSubstr("答复会议"));
  EXPECT_THAT(reply.body, HasSubstr("readonly></textarea><input type=\"hidden\" name=\"CanYuRen\" value=\"u1;u2\">"));
  EXPECT_THAT(get("/meetingroom/MeetingInfor.asp", {{"isToOther", "1"}}).body, HasSubstr("会议转发"));
}

TEST_F(NoticePages, TheListShowsTheOrganisersOwnNoticesNewestFirst) {
  meeting({.title = "一", .degree = "A"});
  meeting({.title = "别人的", .regMan = "boss"});
  const long long two = meeting({.title = "二", .start = "2006-3-7 9:5", .end = "2006-3-7 11:30", .degree = "a"});
  // The only attachment in this test has type "2", so the clip icon in the list does not depend on
  // a file of type "1". The name holds 3 because the meeting of "boss" took key 2.
  attachment(two, "2", 1, "H-3-1.doc");
  const Reply r = get("/meetingroom/OA_MeetingRegList.asp");
  // The notice of "boss" is absent, and the one stored last comes first.
  EXPECT_THAT(titles(r.body), ElementsAre("二", "一"));
  EXPECT_THAT(r.body, HasSubstr("2006.3.7 9:5—2006.3.7 11:30"));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/important.GIF\" alt=\"非常紧急\">"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;<img src=\"../images/attach.GIF\">"));
  EXPECT_EQ(session().get("CurrentURL").toText(), "meetingroom/OA_MeetingRegList.asp");
  EXPECT_THAT(r.body, HasSubstr("<input type=\"radio\" name=\"ReSearch\" id=\"ReSearch\" value=\"result\">"
                                "<font color=\"red\">结果中查</font>\n<input type=\"radio\" name=\"ReSearch\" id=\"ReSearch\""
                                " value=\"new\" checked>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"新会议\" class=\"buttons02\" onclick=\"window.location.href='meetingInfor.asp'\""));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/b_go.gif\""));
}

// One post in a chain of searches: the mode, the keyword and the titles expected afterwards, in
// any order.
struct SearchStep {
  std::string research, keyword;
  std::vector<std::string> titles;
};

// Keywords with "&", "=", "%" and "_" match themselves and survive the
// carried field; "结果中查" narrows, "重新查询" starts afresh.
TEST_F(NoticePages, SearchSequencesCarryTheirKeywordsAsData) {
  // The titles are chosen so that a wildcard would show. Were "%" or "_" read as a pattern, either
  // would match all six rows, instead of only "50%" and only "x_y".
  for (const char* t : {"a&b=c", "a&b", "50%", "5x0", "x_y", "xzy"}) meeting({.title = t});
  // The second step narrows the first: of "a&b" and "a&b=c" only the latter holds "=". The third
  // starts afresh, since "50%" would not survive the earlier "a&b". The last narrows by nothing
  // and must keep the one row, not return to all six.
  const SearchStep steps[] = {
      {"new", "a&b", {"a&b", "a&b=c"}},
      {"result", "=", {"a&b=c"}},
      {"new", "%", {"50%"}},
      {"new", "_", {"x_y"}},
      {"result", "", {"x_y"}},
  };
  // The condition returned by each page, posted with the next one. It is the only thing the test
  // passes on from step to step, as a browser would do with the hidden field.
  std::string carried;
  for (const SearchStep& s : steps) {
    SCOPED_TRACE(s.keyword);
    const Reply r = post("/meetingroom/OA_MeetingRegList.asp",
                         {{"ReSearch", s.research}, {"kind", "Title"}, {"keyword", s.keyword}, {"searchcondation", carried}},
                         {{"action", "search"}});
    EXPECT_THAT(titles(r.body), ::testing::UnorderedElementsAreArray(s.titles));
    std::smatch m;
    const std::regex field("name=\"searchcondation\" value=\"([^\"]*)\"");
    ASSERT_TRUE(std::regex_search(r.body, m, field));
    carried = m[1];
    // A browser decodes a hidden field before posting it, so the test does the same by hand.
    // Otherwise a keyword such as "a&b" would go back as "a&amp;b" and grow with each step.
    for (const auto& [entity, plain] : {std::pair{"&amp;", "&"}, std::pair{"&quot;", "\""}}) {
      for (std::size_t at; (at = carried.find(entity)) != std::string::npos;) carried.replace(at, std::string_view(entity).size(), plain);
    }
  }
  // Paging a narrowed result keeps its rows.
  const Reply page = post("/meetingroom/OA_MeetingRegList.asp",
                          {{"ReSearch", "result"}, {"kind", "Title"}, {"keyword", ""}, {"searchcondation", carried},
                           {"start", "1"}},
                          {{"action", "search"}});
  EXPECT_THAT(titles(page.body), ElementsAre("x_y"));
}

// The five-participant list of the status row: the first, third and fifth
// unread, the second read, the fourth answered; then "u9" with an answer
// "1", a "1-1" item without one, an IsAgree "2" and an item in other case.
TEST_F(NoticePages, TheStatusRowGroupsTheParticipants) {
  // Each display name is "名" followed by the account, so a hit on "名p1" in the page is the shown
  // name and not the account inside a link.
  for (const char* u : {"p1", "p2", "p3", "p4", "p5", "u9", "q1", "q2"}) addUser(u, "pw", "1", "", 1, std::string("名") + u);
  const long long m = meeting({.list = "*p1-0-0-0*p2-1-0-0*p3-0-0-0*p4-1-1-0*p5-0-0-0*u9-0-0-0*q1-1-1-0*q2-1-1-0*P4-1-1-0*"});
  answer(m, "p4", "0", "有事&<b>");
  answer(m, "u9", "1", "来");
  answer(m, "q2", "2");
  const Reply r = get("/meetingroom/OA_MeetingRegList.asp");
  // The three headings cut the page into groups, so that a name can be checked for the group it
  // stands in and not just for being somewhere on the page. They must appear in this order, or the
  // lengths passed to substr below make no sense.
  const std::size_t unread = r.body.find("未阅"), readOnly = r.body.find("已阅未回复"), answered = r.body.find("已阅已回复");
  ASSERT_TRUE(unread != std::string::npos && readOnly != std::string::npos && answered != std::string::npos);
  const std::string unreadGroup = r.body.substr(unread, readOnly - unread);
  const std::string readGroup = r.body.substr(readOnly, answered - readOnly);
  // Inside the answered part the text "不参加：" separates those who come from those who do not.
  const std::string answeredGroup = r.body.substr(answered, r.body.find("不参加：", answered) - answered);
  const std::string notComing = r.body.substr(r.body.find("不参加：", answered));
  EXPECT_THAT(unreadGroup, HasSubstr("<tr><td nowrap>&nbsp;名p1：\n"));
  EXPECT_THAT(unreadGroup, HasSubstr("名p3：\n"));
  // p5 is only the third unread participant but the fifth of the list, and still opens a new table
  // row: the blocks follow the place in the whole list, not the place within the group.
  EXPECT_THAT(unreadGroup, HasSubstr("</tr>\n<tr><td nowrap>&nbsp;名p5：\n"));  // the fifth begins the second block
  // u9 has the flags 0-0-0 and also a stored answer, and so appears in two groups: here because of
  // its flags, and below among the answered because of its answer.
  EXPECT_THAT(unreadGroup, HasSubstr("名u9："));
  EXPECT_THAT(unreadGroup, Not(HasSubstr("名p2")));
  EXPECT_THAT(readGroup, HasSubstr("名p2："));
  EXPECT_THAT(readGroup, Not(HasSubstr("名p4")));
  EXPECT_THAT(answeredGroup, HasSubstr("名u9</td><td>回复说明：来</td>"));
  // The reverse of u9: the flags of q1 say answered, but without a stored answer it is not listed
  // as coming.
  EXPECT_THAT(answeredGroup, Not(HasSubstr("名q1")));
  EXPECT_THAT(notComing, HasSubstr("名p4</td><td>回复说明：有事&amp;&lt;b&gt;</td>"));
  // p4 answered once; its item in another letter case finds the same answer.
  EXPECT_EQ(occurrences(notComing, "名p4</td>"), 2);
  // q2 answered "2", which is neither "1" for coming nor "0" for not coming, so it has no line in
  // either part.
  EXPECT_THAT(r.body, Not(HasSubstr("名q2</td>")));
  EXPECT_THAT(r.body, HasSubstr("<tr id=\"Status1\" name=\"Status1\" style=\"display:none\">"));
}

TEST_F(NoticePages, NamesThatHoldMarkupGiveWorkingLinks) {
  addUser("xy", "pw", "1", "", 1, "x'y");
  addUser("ab", "pw", "1", "", 1, "a&b");
  addUser("it", "pw", "1", "", 1, "<i>");
  meeting({.list = "*xy-0-0-0*ab-0-0-0*it-0-0-0*"});
  const Reply r = get("/meetingroom/OA_MeetingRegList.asp");
  // The name passes three layers, each with its own escape. In the address the quote of "x'y" is
  // %27, the "&" between the parameters is \x26 inside the script string, and the quotes around
  // that string are &#39; inside the attribute. Leaving out one layer would end the string or the
  // attribute early.
  EXPECT_THAT(r.body, HasSubstr("href=\"javascript:OpenSmallWindows(&#39;../ShortMsg.asp?TrueName=x%27y\\x26UserName=xy&#39;);\""));
  EXPECT_THAT(r.body, HasSubstr("TrueName=a%26b\\x26UserName=ab"));
  EXPECT_THAT(r.body, HasSubstr("alt=\"给“&lt;i&gt;”发送消息\""));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"../PeopleInforDis.asp?UserName=it\">"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&lt;i&gt;：\n"));
  // Guards the places the lines above do not name: the raw tag must not appear anywhere on the
  // page.
  EXPECT_THAT(r.body, Not(HasSubstr("<i>")));
}

TEST_F(NoticePages, ADamagedListCostsOnlyItsOwnStatusRow) {
  meeting({.title = "一", .list = "*u1-0-0-0*"});
  // Damaged in another way than the first meeting, whose list becomes NULL below: this item has
  // one flag where the others have three.
  meeting({.title = "二", .list = "*u1-0*"});
  meeting({.title = "三", .list = "*u2-0-0-0*"});
  exec("UPDATE OA_MeetingReg SET CanYuRen = NULL WHERE Title = '一'");
  const Reply r = get("/meetingroom/OA_MeetingRegList.asp");
  EXPECT_THAT(titles(r.body), ElementsAre("三", "二", "一"));
  EXPECT_THAT(r.body, HasSubstr("Routine : PQMeeoameetingreg.showcontent"));
  // The name comes from the third, intact meeting, which shows that its status row is still built
  // while the other two are damaged.
  EXPECT_THAT(r.body, HasSubstr("李二："));
}

TEST_F(NoticePages, FillerRowsBringThePageToItsRows) {
  for (int i = 0; i < 10; ++i) meeting({.title = "会" + std::to_string(i)});
  // A filler row has six blank cells, so the number of cells divided by six gives the number of
  // rows.
  const auto rows = [](const std::string& body) { return occurrences(body, "<td align=\"center\">&nbsp;&nbsp;</td>") / 6; };
  EXPECT_EQ(rows(get("/meetingroom/OA_MeetingRegList.asp").body), 0);
  // Ten meetings with nine rows to a page: the first page is full and needs no filler, the second
  // has one meeting and 9 - 1 = 8 filler rows.
  const Reply second = get("/meetingroom/OA_MeetingRegList.asp", {{"start", "2"}});
  EXPECT_EQ(titles(second.body).size(), 1u);
  EXPECT_EQ(rows(second.body), 8);
  // An action the page does not know lists nothing, although ten meetings are stored.
  EXPECT_THAT(get("/meetingroom/OA_MeetingRegList.asp", {{"action", "x"}}).body, HasSubstr("没有记录"));
}

// Adds meetings with rows in every table a delete has to clear, and a count of what is left of
// them.
class NoticeDelete : public NoticePages {
 protected:
  // Gives five rows: the meeting, one participant, two attachments (one of each type) and one
  // answer. It also stores two files, named after the meeting's key.
  long long withEverything(const std::string& regMan = "org") {
    const long long m = meeting({.regMan = regMan, .list = "*u1-0-0-0*"});
    const std::string k = std::to_string(m);
    attachment(m, "1", 1, "M-" + k + "-1.doc");
    attachment(m, "2", 1, "H-" + k + "-1.doc");
    answer(m, "u1", "1");
    return m;
  }
  // Sums the rows over the four tables, so 5 means untouched and 0 means gone; a value in between
  // would show a partial delete.
  long long left(long long m) {
    return count("SELECT COUNT(*) FROM OA_MeetingReg WHERE OAID = ?", {m}) +
           count("SELECT COUNT(*) FROM OA_MeetingParticipant WHERE MeetingID = ?", {m}) +
           count("SELECT COUNT(*) FROM OA_MeetingRegAttachments WHERE MeetingID = ?", {m}) +
           count("SELECT COUNT(*) FROM OA_MeetingFeedback WHERE MeetingID = ?", {m});
  }
};

// The posted list for meetings 1 and 2. The test itself adds "*3", the meeting of another
// organiser.
struct DeleteCase {
  std::string name, list;
};

class NoticeDeletes : public NoticeDelete, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(NoticeDeletes, TheOwnTickedMeetingsGoWithEverythingTheyHold) {
  const long long a = withEverything(), b = withEverything(), other = withEverything("boss");
  // The parameters name the keys 1 and 2 literally, so the test stops here if the fixture hands
  // out other keys.
  ASSERT_EQ(std::to_string(a) + "*" + std::to_string(b), "1*2");
  // With the second case the posted list is "1**x*2*3". The empty piece and "x" are passed over
  // without stopping the delete of 2, and 3 is left alone because it belongs to "boss".
  const Reply r = get("/meetingroom/MulMeetingDel.asp", {{"dellist", GetParam().list + "*3"}});
  EXPECT_EQ(r.location, "OA_MeetingRegList.asp");
  EXPECT_EQ(left(a) + left(b), 0);
  EXPECT_EQ(left(other), 5);
  EXPECT_THAT(files(), ElementsAre("H-3-1.doc", "M-3-1.doc"));
}

INSTANTIATE_TEST_SUITE_P(Notices, NoticeDeletes, ::testing::Values(
    DeleteCase{"Plain", "1*2"}, DeleteCase{"EmptyAndLetterPiecesSkipped", "1**x*2"}),
    [](const auto& info) { return info.param.name; });

// Signs in first without the right but with a good key, then with the right but an empty list.
// Both requests end in an empty body, and all five rows must still be there.
TEST_F(NoticeDelete, WithoutTheRightOrAListNothingGoes) {
  const long long m = withEverything();
  signIn("org");
  EXPECT_EQ(get("/meetingroom/MulMeetingDel.asp", {{"dellist", std::to_string(m)}}).body, "");
  signIn("org", {"CHKHYS05"});
  EXPECT_EQ(get("/meetingroom/MulMeetingDel.asp", {{"dellist", ""}}).body, "");
  EXPECT_EQ(left(m), 5);
}

TEST_F(NoticeDelete, AFailureOnTheSecondKeyLeavesEverything) {
  const long long a = withEverything(), b = withEverything();
  // The failure is tied to the second meeting, so the first is already worked through when it
  // strikes. Only a single transaction around both brings the first one back.
  failOn("OA_MeetingFeedback", "DELETE", "OLD.MeetingID = " + std::to_string(b));
  const Reply r = get("/meetingroom/MulMeetingDel.asp", {{"dellist", std::to_string(a) + "*" + std::to_string(b)}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr("Routine : PQMeemulmeetingde.I_init"));
  EXPECT_EQ(left(a), 5);
  EXPECT_EQ(left(b), 5);
  // Two files for each of the two meetings: the files must survive as well, so they cannot be
  // removed before the rows are certain to go.
  EXPECT_EQ(files().size(), 4u);
}

// Both addresses are one page, but for the class their error report names.
TEST_F(NoticePages, TheOnePersonPickerAtBothAddresses) {
  // Key order and display order differ on purpose: 甲 (11) has order number 1 and comes before 乙
  // (10). Departments 12 and 13 are nested one and two levels below 11, and each level adds one
  // "|--" to the option.
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
       " (10, '乙', 0, 2), (11, '甲', 0, 1), (12, '甲一', 11, 1), (13, '甲一一', 12, 1)");
  addUser("north", "pw", "2", "", 13, "北\"</script>\u2028");
  // The third value after the password decides who can be picked: this user has "3" and the next
  // "0", and both are left out, while "2" above is offered.
  addUser("gone", "pw", "3", "", 12, "离职");
  addUser("applicant", "pw", "0", "", 12, "申请");
  std::string bodies[2];
  int i = 0;
  for (const char* page : {"/meetingroom/PeopleSelect.asp", "/workplan/PeopleSelect.asp"}) {
    SCOPED_TRACE(page);
    const Reply r = get(page);
    bodies[i++] = r.body;
    EXPECT_THAT(r.body, HasSubstr("<title>选择员工</title>"));
    EXPECT_THAT(r.body, HasSubstr("员工部门<select name=\"DepartMentID\" id=\"DepartMentID\" onchange=\"ChangeDepart()\">"
                                  "<option value=\"ALL\">----所有部门----</option><option value=\"11\">甲</option>"
                                  "<OPTION value=12>|--甲一</OPTION><OPTION value=13>|--|--甲一一</OPTION>"
                                  "<option value=\"10\">乙</option></select>"));
    EXPECT_THAT(r.body, HasSubstr("[\"north#13\",\"北\\\"\\u003c/script\\u003e\\u2028\"]"));
    EXPECT_THAT(r.body, Not(HasSubstr("gone#")));
    EXPECT_THAT(r.body, Not(HasSubstr("applicant#")));
    EXPECT_THAT(r.body, HasSubstr("双击可以选择选中员工为发布者。"));
    EXPECT_THAT(r.body, HasSubstr("id=\"btnSave\" name=\"btnSave\""));
    EXPECT_THAT(r.body, HasSubstr("id=\"btnCancle\" name=\"btnCancle\""));
    EXPECT_THAT(r.body, Not(HasSubstr(" selected")));
    // The data comes after the closing html tag, and the page's text must keep that order.
    EXPECT_LT(r.body.find("</html>"), r.body.find("var PickerUsers"));
  }
  EXPECT_EQ(bodies[0], bodies[1]);
  // Without its table the page fails, which brings out the error report: the one place where the
  // two addresses differ.
  exec("DROP TABLE ZQ_Department");
  EXPECT_THAT(get("/meetingroom/PeopleSelect.asp").body, HasSubstr("Routine : PQMeepeopleselect.I_init"));
  EXPECT_THAT(get("/workplan/PeopleSelect.asp").body, HasSubstr("Routine : PQWorpeopleselect.I_init"));
  // The table is still missing here, so the answer to a visitor without a login cannot depend on
  // reading it.
  newSession();
  for (const char* page : {"/meetingroom/PeopleSelect.asp", "/workplan/PeopleSelect.asp"}) {
    const Reply r = get(page);
    EXPECT_THAT(r.body, HasSubstr("default.htm"));
    EXPECT_THAT(r.body, Not(HasSubstr("选择员工")));
  }
}

}  // namespace
}  // namespace lumora::testkit
