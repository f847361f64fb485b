// The room lists that page (the administrators' list, the usage report) and
// the usage grid: which bookings a period shows, the default period, the
// two variants of the grid and the search dialog.
#include <gmock/gmock.h>

#include <regex>

#include "testkit/cases.h"
#include "tests/meetings/support/meeting_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// The footer's paging fields as "start/currentPg/lastPg/prevPg/nextPg/totalRecord".
std::string pagingFields(const std::string& body) {
  // A field that the page lacks gives "?", and a field with an empty value gives nothing between
  // the slashes, so the two cannot be confused. A first page of three reads "1/1/3/0/2/3".
  std::string out;
  bool first = true;
  for (const char* name : {"start", "currentPg", "lastPg", "prevPg", "nextPg", "totalRecord"}) {
    std::smatch m;
    // The pattern wants value directly after name, parted by one blank; a change in the order of
    // the footer's attributes would turn every field into "?".
    const std::regex field(std::string("name=\"") + name + "\" value=\"([^\"]*)\"");
    out += (first ? "" : "/") + (std::regex_search(body, m, field) ? m[1].str() : std::string("?"));
    first = false;
  }
  return out;
}

// How many room rows the page shows: a name link per room.
long long roomRows(const std::string& body) {
  long long n = 0;
  // The search resumes one character after the last hit, so it moves on each time and ends when no
  // link is left.
  for (std::size_t at = body.find("MeetingRoomInforDis.asp?OAID="); at != std::string::npos;
       at = body.find("MeetingRoomInforDis.asp?OAID=", at + 1))
    ++n;
  return n;
}

// An absent start means that the parameter is not sent at all, which is a different request from
// sending it empty. The expected fields are in the order of pagingFields.
struct PagingCase {
  std::string name;
  int rooms;
  std::optional<std::string> start;
  long long shown;
  std::string fields;
};

class RoomPaging : public MeetingTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(RoomPaging, BothListsBringTheRequestedPageToTheNearestOne) {
  const PagingCase& c = GetParam();
  for (int i = 1; i <= c.rooms; ++i) room("室" + std::to_string(i));
  // Both rights are needed, because the loop below opens the administrators' list and the usage
  // report with the same request and expects the same paging from both.
  signIn("admin", {"CHKHYS01", "CHKHYS02"});
  Fields query;
  if (c.start) query.emplace_back("start", *c.start);
  for (const char* page : {"/meetingroom/MeetingRoomList.asp", "/meetingroom/MeetingRoom_UseInfo.asp"}) {
    SCOPED_TRACE(page);
    const Reply r = get(page, query);
    // Checked first so that an error report is not mistaken for a list without rooms.
    EXPECT_THAT(r.body, Not(HasSubstr("Routine :")));
    EXPECT_EQ(roomRows(r.body), c.shown);
    EXPECT_EQ(pagingFields(r.body), c.fields);
  }
}

// A page holds nine rooms, so 19 rooms make pages of 9, 9 and 1. The requested page is brought
// into range: -1 gives 1 and 40000 gives 3. Text that is no number gives 1, and 2.5 rounds to the
// even 2. The previous and next fields are simply the current page minus and plus one, even past
// either end. The last field, totalRecord, carries the number of pages: 1 for nine rooms, 3 for
// nineteen.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomPaging, ::testing::Values(
    PagingCase{"NoRoomsNoStart", 0, std::nullopt, 0, "1/1/0/0/2/0"},
    PagingCase{"NoRoomsPageZero", 0, "0", 0, "1/1/0/0/2/0"},
    PagingCase{"NineRoomsEmptyStart", 9, "", 9, "1/1/1/0/2/1"},
    PagingCase{"NineRoomsLetters", 9, "x", 9, "1/1/1/0/2/1"},
    PagingCase{"NineRoomsPageTwo", 9, "2", 9, "1/1/1/0/2/1"},
    PagingCase{"NineteenRoomsNoStart", 19, std::nullopt, 9, "1/1/3/0/2/3"},
    PagingCase{"NineteenRoomsNegative", 19, "-1", 9, "1/1/3/0/2/3"},
    PagingCase{"NineteenRoomsHalfRoundsToEven", 19, "2.5", 9, "2/2/3/1/3/3"},
    PagingCase{"NineteenRoomsLastPage", 19, "3", 1, "3/3/3/2/4/3"},
    PagingCase{"NineteenRoomsBeyondTheEnd", 19, "40000", 1, "3/3/3/2/4/3"}),
    [](const auto& info) { return info.param.name; });

class RoomLists : public MeetingTest {};

TEST_F(RoomLists, AnotherActionWritesTheFooterAlone) {
  room("一号");
  signIn("admin", {"CHKHYS01", "CHKHYS02"});
  for (const char* page : {"/meetingroom/MeetingRoomList.asp", "/meetingroom/MeetingRoom_UseInfo.asp"}) {
    SCOPED_TRACE(page);
    // An action that is sent but empty differs from no action: the paging cases send none and get
    // their rooms.
    const Reply r = get(page, {{"action", ""}});
    EXPECT_EQ(roomRows(r.body), 0);
    // Start and current page stay empty. The neighbours are counted as if the page were 0, which
    // gives -1 and 1.
    EXPECT_EQ(pagingFields(r.body), "//0/-1/1/0");
    EXPECT_THAT(r.body, HasSubstr("没有记录"));
  }
  // The action is compared by exact case: the capitals find nothing, while "search" in the next
  // test lists the room.
  EXPECT_THAT(get("/meetingroom/MeetingRoomList.asp", {{"action", "SEARCH"}}).body, HasSubstr("没有记录"));
}

TEST_F(RoomLists, TheRoomListEncodesItsRowsAndItsCarriedText) {
  // The name holds an apostrophe, a backslash and a tag, because the row writes it both as plain
  // text and inside a script string within an attribute.
  room("O'Brien\\室<b>", "楼&2", 12);
  signIn("admin", {"CHKHYS01"});
  const Reply r = post("/meetingroom/MeetingRoomList.asp",
                       {{"research", "result"}, {"searchcondation", "x\"><script>"}}, {{"action", "search"}});
  // Two encodings lie on top of each other. The name is first escaped for the script string, then
  // the result for the attribute: the apostrophe becomes \' and then \&#39;. The browser undoes
  // them in the opposite order, so swapping the steps would break the call.
  EXPECT_THAT(r.body, HasSubstr("onclick=\"MeetngDelete(&#39;O\\&#39;Brien\\\\室\\x3Cb\\x3E&#39;,&#39;1&#39;)\""));
  EXPECT_THAT(r.body, HasSubstr(">O'Brien\\室&lt;b&gt;</span>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;楼&amp;2</td>"));
  // The carried search text comes back encoded and with " and " added to its end.
  EXPECT_THAT(r.body, HasSubstr("name=\"searchcondation\" value=\"x&quot;&gt;&lt;script&gt; and \""));
  EXPECT_THAT(r.body, HasSubstr("value=\"添加\" class=\"buttons02\" onclick=\"window.location.href='MeetingRoomInfor.asp?AddOrEdit=add'\""));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"../images/first.gif\""));
  // With the text alone, and neither research nor action sent, the field stays empty.
  const Reply plain = get("/meetingroom/MeetingRoomList.asp", {{"searchcondation", "x"}});
  EXPECT_THAT(plain.body, HasSubstr("name=\"searchcondation\" value=\"\""));
}

// Bookings of one room around the period 2005-3-7 9:00 to 2005-3-7 17:00,
// typed in the forms users type them.
struct OverlapCase {
  std::string name;
  std::string start, end;
  Value stag;
  bool listed;
};

class RoomOverlap : public MeetingTest, public ::testing::WithParamInterface<OverlapCase> {};

// The reason "事由X" occurs nowhere else in the fixture, so finding it in the page means that the
// booking was listed.
TEST_P(RoomOverlap, ABookingIsListedWhenItOverlapsThePeriod) {
  const OverlapCase& c = GetParam();
  const long long r = room("一号");
  booking(r, "li", c.start, c.end, c.stag, "事由X");
  signIn("admin", {"CHKHYS02"});
  // The two bounds are written differently on purpose: dashes without seconds, and slashes with
  // leading zeros and seconds. Both must be read as times.
  const Reply reply = post("/meetingroom/MeetingRoom_UseInfo.asp",
                           {{"MeetingRoom", ""}, {"SDate", "2005-3-7 9:00"}, {"EDate", "2005/03/07 17:00:00"}});
  EXPECT_THAT(reply.body, Not(HasSubstr("Routine :")));
  EXPECT_EQ(reply.body.find("事由X") != std::string::npos, c.listed);
}

// A booking is listed when it starts before the period ends and ends after the period starts, so
// touching a bound is not enough: ending at 9:00 is out, ending at 9:01 is in. Times must be
// compared as times: as text, "2005-3-7 18:00" sorts before "2005/03/07 17:00:00", since a dash
// comes before a slash. Stage 9999 is left out even inside the period, a missing stage is kept,
// and a time that cannot be read drops its booking without an error report.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomOverlap, ::testing::Values(
    OverlapCase{"EndsAtTheStart", "2005-3-7 8:00", "2005/03/07 09:00:00", Value(0LL), false},
    OverlapCase{"StartsAtTheEnd", "2005-03-07 17:00", "2005-3-7 18:00", Value(0LL), false},
    OverlapCase{"Straddles", "2005-3-6 9:05", "2005-3-8 9:05", Value(0LL), true},
    OverlapCase{"Inside", "2005/3/7 10:00", "2005-3-7 11:00", Value(5LL), true},
    OverlapCase{"OverlapsTheStart", "2005-3-7 8:30", "2005-3-7 9:01", Value(9998LL), true},
    OverlapCase{"AfterTheEndThoughItsTextSortsBefore", "2005-3-7 18:00", "2005-3-7 19:00", Value(0LL), false},
    OverlapCase{"BeforeTheStartThoughItsTextSortsAfter", "2005-3-7 7:00", "2005-3-7 8:00", Value(0LL), false},
    OverlapCase{"RefusedNeverListed", "2005-3-7 10:00", "2005-3-7 11:00", Value(9999LL), false},
    OverlapCase{"NoStageCountsAsPending", "2005-3-7 10:00", "2005-3-7 11:00", Value::null(), true},
    OverlapCase{"UnreadableTimeLeftOut", "下午", "2005-3-7 11:00", Value(0LL), false}),
    [](const auto& info) { return info.param.name; });

TEST_F(RoomLists, OneBoundOnlyAndABareDateEnd) {
  const long long r = room("一号");
  booking(r, "li", "2005-3-9 10:00", "2005-3-9 11:00", Value(0LL), "后来");
  booking(r, "li", "1990-1-1 10:00", "1990-1-1 11:00", Value(0LL), "很早");
  signIn("admin", {"CHKHYS02"});
  // Posts one period and names the bookings it shows, in a fixed order of its own, so the result
  // does not depend on the order of the page.
  const auto shown = [&](const Fields& period) {
    Fields f = {{"MeetingRoom", ""}};
    f.insert(f.end(), period.begin(), period.end());
    const std::string body = post("/meetingroom/MeetingRoom_UseInfo.asp", f).body;
    return std::string(body.find("后来") != std::string::npos ? "后来" : "") +
           (body.find("很早") != std::string::npos ? "很早" : "");
  };
  // An empty bound leaves that side open. The booking of 1990 ended long before the start and
  // drops out.
  EXPECT_EQ(shown({{"SDate", "2005-3-8"}, {"EDate", ""}}), "后来");
  EXPECT_EQ(shown({{"SDate", ""}, {"EDate", "2005-3-9"}}), "很早");  // a bare date ends at its midnight
  // One day later, midnight falls after the booking of 9 March at 10:00, so both are shown.
  EXPECT_EQ(shown({{"SDate", ""}, {"EDate", "2005-3-10"}}), "后来很早");
  EXPECT_EQ(shown({{"SDate", "1900-1-1"}, {"EDate", "9999-1-1"}}), "后来很早");
}

TEST_F(RoomLists, AnUnreadableBoundGivesTheGridsReport) {
  room("一号");
  signIn("admin", {"CHKHYS02"});
  // 30 February is refused, not carried over into March.
  const Reply r = post("/meetingroom/MeetingRoom_UseInfo.asp", {{"SDate", "2005-2-30"}, {"EDate", ""}});
  EXPECT_THAT(r.body, HasSubstr("Routine : PQMeemeetingroomu2.showcontent"));
  EXPECT_THAT(r.body, HasSubstr("name=\"totalRecord\""));  // the footer follows
  // A room key that is no number is reported by another routine than a bad date, so the two
  // reports tell the causes apart.
  const Reply key = post("/meetingroom/MeetingRoom_UseInfo.asp", {{"MeetingRoom", "1 OR 1=1"}});
  EXPECT_THAT(key.body, HasSubstr("Routine : PQMeemeetingroomu2.I_init"));
}

struct PeriodCase {
  std::string name;
  Date today;
  std::string from, to;
};

class DefaultPeriod : public MeetingTest, public ::testing::WithParamInterface<PeriodCase> {};

// Without dates the grid shows a month before to a month after today, the
// day brought to the month's last when the month lacks it.
TEST_P(DefaultPeriod, AMonthEachWay) {
  const PeriodCase& c = GetParam();
  // The default period is reckoned from this clock, so it must be set before the page is
  // requested.
  clock_.set(c.today);
  const long long r = room("一号");
  // The two bookings fill the first minute of the first and of the last day. The first is shown,
  // so the period starts at midnight and not at today's hour. The second is not, because the
  // period ends at the midnight with which its day begins.
  booking(r, "li", c.from + " 0:00", c.from + " 0:01", Value(0LL), "首日");
  booking(r, "li", c.to + " 0:00", c.to + " 0:01", Value(0LL), "末日");
  signIn("admin", {"CHKHYS02"});
  const Reply reply = get("/meetingroom/MeetingRoom_UseInfo.asp");
  EXPECT_THAT(reply.body, HasSubstr("自 <font color=green>" + c.from + "</font> 至 <font color=green>" + c.to +
                                    "</font> 的会议室使用记录"));
  EXPECT_THAT(reply.body, HasSubstr("首日"));
  EXPECT_THAT(reply.body, Not(HasSubstr("末日")));
}

// 31 January 2024 has no counterpart in February, so the end becomes the 29th, while the start is
// 31 December of the year before. 15 December crosses the year the other way. Months and days are
// written without leading zeros, and the heading must match that exactly.
INSTANTIATE_TEST_SUITE_P(Rooms, DefaultPeriod, ::testing::Values(
    PeriodCase{"EndOfJanuary", Date{2024, 1, 31, 15, 0, 0}, "2023-12-31", "2024-2-29"},
    PeriodCase{"LeapDay", Date{2024, 2, 29, 8, 0, 0}, "2024-1-29", "2024-3-29"},
    PeriodCase{"December", Date{2025, 12, 15, 8, 0, 0}, "2025-11-15", "2026-1-15"}),
    [](const auto& info) { return info.param.name; });

// Both variants on one fixture: what differs is the variant's, the rest the same.
TEST_F(RoomLists, TheTwoVariantsOfTheGrid) {
  // The name holds a quote and a closing script tag, which must arrive encoded in the picker's
  // hidden field.
  const long long r = room("一号\"</script>", "三楼", 10);
  addUser("li", "pw", "1", "", 1, "李四");
  booking(r, "li", "2026-1-6 9:00", "2026-1-6 10:00", Value(9998LL), "例会<i>");
  // No account is created for this applicant, so the grid can show only the login in its brackets,
  // without a name before it.
  booking(r, "gone", "2026-1-7 9:00", "2026-1-7 10:00", Value(3LL), "培训");
  signIn("admin", {"CHKHYS02"});
  // The report is fetched before the picker; the session checks further down rely on the picker
  // being the last page opened. Neither request sends dates, so both bookings must lie within the
  // default period.
  const Reply report = get("/meetingroom/MeetingRoom_UseInfo.asp");
  const Reply picker = get("/meetingroom/MeetingRoom_ListShort.asp");
  // One fragment of markup and whether each page must contain it. A false is tested as well, so a
  // piece of one variant that slips into the other fails.
  struct Expect {
    std::string text;
    bool report, picker;
  };
  const Expect expects[] = {
      {"<title>会议室使用情况</title>", true, true},
      {"value=\" 查询 \" onclick=\"searchDoc()\"", true, false},
      {"value=\"选择\" onclick=\"SelectUser()\"", false, true},
      {"onclick=\"parent.close()\"", false, true},
      {"function SelectUser()", false, true},
      {"<input type=\"radio\" id=\"RADIO\" name=\"RADIO\" value=\"1\"><input type=\"hidden\" name=\"RADIODis\" "
       "value=\"一号&quot;&lt;/script&gt;\">",
       false, true},
      {"<tr height=\"20\" bgcolor=\"#C2D4E9\"><td nowrap>&nbsp;李四【li】</td>", true, false},
      {"<tr height=\"20\" bgcolor=\"#00dcaa\"><td nowrap>&nbsp;李四【li】</td>", false, true},
      {"<tr height=\"20\" bgcolor=\"LightGoldenrodYellow\"><td nowrap>&nbsp;【gone】</td>", true, true},
      {"<td>&nbsp;例会&lt;i&gt;</td>", true, false},
      {"<td nowrap>&nbsp;例会&lt;i&gt;</td>", false, true},
      {"审批同意", true, true},
      {"正在审批", true, true},
      {"colspan=\"3\" bgcolor=\"#f2f8ff\">", true, false},
      {"colspan=\"4\" bgcolor=\"#f2f8ff\">", false, true},
      {"<tr id=\"Status1\" name=\"Status1\" style=\"display:none\">", true, true},
      {"id=\"img1\" name=\"img1\" border=\"0\" alt=\"展开/隐藏会议室使用状况信息\"", true, true},
      {"<form name=\"form1\" method=\"post\" action=\"MeetingRoom_UseInfo.asp\">", true, false},
      {"<form name=\"form1\" method=\"post\" action=\"MeetingRoom_ListShort.asp\">", false, true},
      {"action=\"MeetingRoom_ListShort.asp?action=search\"", false, true},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(report.body.find(e.text) != std::string::npos, e.report);
    EXPECT_EQ(picker.body.find(e.text) != std::string::npos, e.picker);
  }
  // Each page leaves its own address in the session, once bare and once with its folder; the
  // picker has replaced what the report set.
  EXPECT_EQ(session().get("CurrentURL").toText(), "MeetingRoom_ListShort.asp");
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "MeetingRoom/MeetingRoom_ListShort.asp");
  // The unreadable date must lead to the report without being written back into the page.
  const Reply start = post("/meetingroom/MeetingRoom_ListShort.asp", {{"SDate", "<b>2026-1-1"}, {"EDate", ""}});
  EXPECT_THAT(start.body, HasSubstr("Routine : PQMeemeetingrooml2.showcontent"));
  EXPECT_THAT(start.body, Not(HasSubstr("<b>2026")));
  // With a start and no end, the heading changes from "from … to …" to "since".
  const Reply since = post("/meetingroom/MeetingRoom_ListShort.asp", {{"SDate", "2026-1-1"}, {"EDate", ""}});
  EXPECT_THAT(since.body, HasSubstr("自 <font color=green>2026-1-1</font> 以来会议室使用记录"));
}

TEST_F(RoomLists, TheUsageReportRestrictsToTheChosenRoom) {
  room("一号");
  const long long two = room("二号");
  signIn("admin", {"CHKHYS02"});
  const Reply r = post("/meetingroom/MeetingRoom_UseInfo.asp", {{"MeetingRoom", std::to_string(two)}});
  EXPECT_EQ(roomRows(r.body), 1);
  EXPECT_THAT(r.body, HasSubstr(">二号</span>"));
  // A key that belongs to no room gives an empty grid instead of all rooms.
  EXPECT_EQ(roomRows(post("/meetingroom/MeetingRoom_UseInfo.asp", {{"MeetingRoom", "99"}}).body), 0);
}

TEST_F(RoomLists, TheSearchDialogStartsOnTodayAndAMonthOn) {
  // From 31 January 2005 a month on is 28 February, as 2005 is no leap year.
  clock_.set(Date{2005, 1, 31, 10, 0, 0});
  room("一号&");
  room("二号");
  signIn("clerk");
  const Reply r = get("/meetingroom/MeetingRoom_UseCondition.asp");
  // The entry for all rooms has an empty value, which the usage report takes as no restriction.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">----所有会议室----</option>\n<option value=\"1\">一号&amp;</option>\n"
                                "<option value=\"2\">二号</option>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"SDate\" class=\"txtinput\" value=\"2005-1-31\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"EDate\" class=\"txtinput\" value=\"2005-2-28\""));
  EXPECT_THAT(r.body, HasSubstr("r.type = \"\";"));
  const Reply frame = get("/meetingroom/MeetingRoom_ListShortMain.asp");
  EXPECT_THAT(frame.body, HasSubstr("<title>选择会议室</title>"));
  EXPECT_THAT(frame.body, HasSubstr("src=\"MeetingRoom_ListShort.asp\""));
  // The frame page is asked for again in a new session without signing in and must still answer.
  newSession();
  EXPECT_THAT(get("/meetingroom/MeetingRoom_ListShortMain.asp").body, HasSubstr("您的浏览器不支持Frame格式，请下载新版本。"));
}

// Each room's panel holds its own bookings in key order, whatever order
// their times or rooms were typed in, with the applicant's name and
// department where the account has them.
TEST_F(RoomLists, EachPanelHoldsItsRoomsBookingsInKeyOrder) {
  const long long one = room("一号"), two = room("二号");
  addUser("li", "pw", "1", "", 1, "李四");
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '行政部', 0, 1)");
  // The rooms alternate and the times run backwards in places, so neither the order of insertion
  // nor the order of time alone would give the expected panels.
  booking(one, "li", "2026-1-8 9:00", "2026-1-8 10:00", Value(9998LL), "一甲");
  // The login is typed in capitals while the account is "li". Name and department must still be
  // found, and the brackets show the login as it was typed.
  booking(two, "LI", "2026-1-5 9:00", "2026-1-5 10:00", Value(0LL), "二甲");
  booking(one, "gone", "2026-1-3 9:00", "2026-1-3 10:00", Value(3LL), "一乙");
  booking(two, "li", "2026-1-9 9:00", "2026-1-9 10:00", Value::null(), "二乙");
  booking(one, "li", "2026-1-4 9:00", "2026-1-4 10:00", Value(9998LL), "一丙");
  signIn("admin", {"CHKHYS02"});
  const std::string body = get("/meetingroom/MeetingRoom_UseInfo.asp").body;
  // The booking rows of a room's panel, one line each.
  const auto panel = [&](long long r) {
    // A missing panel gives "?", while a panel without bookings gives empty text.
    const std::size_t at = body.find("<tr id=\"Status" + std::to_string(r) + "\"");
    if (at == std::string::npos) return std::string("?");
    const std::size_t rows = body.find("<tr height=\"20\"", at), end = body.find("</table></td></tr>", at);
    // If this panel had no booking row, the search would run on into a later panel or to the end
    // of the page; the comparison with the panel's own end rules that out.
    return rows < end ? body.substr(rows, end - rows) : std::string();
  };
  // Builds one complete row; the hours are fixed at 9:00 and 10:00, so the bookings above must
  // keep them.
  const auto row = [](const std::string& colour, const std::string& who, const std::string& dept,
                      const std::string& reason, const std::string& day, const std::string& state) {
    return "<tr height=\"20\" bgcolor=\"" + colour + "\"><td nowrap>&nbsp;" + who + "</td><td nowrap>&nbsp;" + dept +
           "</td><td>&nbsp;" + reason + "</td><td nowrap>&nbsp;" + day + " 9:00</td><td nowrap>&nbsp;" + day +
           " 10:00</td><td nowrap>&nbsp;" + state + "</td></tr>\n";
  };
  // The whole panel is compared, so the order counts: the 8th, the 3rd, then the 4th of January,
  // as the bookings were entered.
  EXPECT_EQ(panel(one), row("#C2D4E9", "李四【li】", "行政部", "一甲", "2026-1-8", "审批同意") +
                            row("LightGoldenrodYellow", "【gone】", "", "一乙", "2026-1-3", "正在审批") +
                            row("#C2D4E9", "李四【li】", "行政部", "一丙", "2026-1-4", "审批同意"));
  // A booking without a stage looks the same as one at stage 0: the same colour and the same
  // pending text.
  EXPECT_EQ(panel(two), row("LightGoldenrodYellow", "李四【LI】", "行政部", "二甲", "2026-1-5", "正在审批") +
                            row("LightGoldenrodYellow", "李四【li】", "行政部", "二乙", "2026-1-9", "正在审批"));
}

}  // namespace
}  // namespace lumora::testkit
