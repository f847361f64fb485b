// The panel's three lists and the month calendar against a pinned clock:
// which tab an event is on, shared events, rows whose dates cannot be read.
#include "schedule_fixture.h"

#include <regex>
#include <string>
#include <vector>

namespace lumora::desk::schedule {
namespace {

// Sets the clock, asks for the three list pages and the month calendar, and checks which stored
// events they show. CalendarBottom1 lists events that are running or whose reminder time has come,
// CalendarBottom2 those whose reminder time is still ahead, and CalendarBottom3 those that have
// started, whether or not they have ended. A running event is therefore on the first and the third
// list at once, and a future event with no reminder is on none. addEvent stores the rows directly,
// which lets a test keep dates that do not exist.
struct TabCase {
  const char* name;
  Date now;
  // The expected presence on CalendarBottom1, CalendarBottom2 and CalendarBottom3, in that order.
  bool current, upcoming, past;
};

TEST_F(Schedule, EventMovesAcrossTheTabsWithTheClock) {
  // 9:00 to 10:00 on 6 January, one day ahead.
  addEvent({.subject = "早会", .d = 6, .h = 9, .ed = 6, .eh = 10, .lead = 1, .unit = "d"});
  // A lead in days counts from midnight: one day before 9:00 on the 6th takes in the whole of the
  // 5th, so the event is current from 0:00 and not from 9:00. The end counts by the minute, so
  // 10:00:30 is still running and 10:01:00 is not.
  const TabCase cases[] = {
      {"two days before", Date{2026, 1, 4, 23, 59, 0}, false, true, false},
      {"lead reached at midnight", Date{2026, 1, 5, 0, 0, 0}, true, false, false},
      {"running", Date{2026, 1, 6, 9, 30, 0}, true, false, true},
      {"end minute still counts", Date{2026, 1, 6, 10, 0, 30}, true, false, true},
      {"ended", Date{2026, 1, 6, 10, 1, 0}, false, false, true},
  };
  signIn("me");
  for (const TabCase& c : cases) {
    SCOPED_TRACE(c.name);
    clock_.set(c.now);
    EXPECT_EQ(get("/CalendarBottom1.asp").body.find("早会") != std::string::npos, c.current);
    EXPECT_EQ(get("/CalendarBottom2.asp").body.find("早会") != std::string::npos, c.upcoming);
    EXPECT_EQ(get("/CalendarBottom3.asp").body.find("早会") != std::string::npos, c.past);
  }
}

TEST_F(Schedule, ListsKeepTheirLinksFillersAndSharedEvents) {
  const long long key = addEvent({.owner = "carl", .subject = "<共享>", .lists = ";me;"});
  // The name me also begins meme; an event is shared by a whole entry between semicolons.
  addEvent({.owner = "carl", .subject = "别人的", .lists = ";meme;"});
  signIn("me");
  clock_.set(Date{2026, 1, 5, 10, 30, 0});
  const Reply now = get("/CalendarBottom1.asp");
  EXPECT_THAT(now.body, HasSubstr("&lt;共享&gt;"));
  EXPECT_THAT(now.body, Not(HasSubstr("别人的")));
  const std::string k = std::to_string(key);
  EXPECT_THAT(now.body, HasSubstr("CalendarEventAware.asp?ZQID=" + k + "\""));
  EXPECT_THAT(now.body, HasSubstr("DelClendarBottom.asp?ZQID=" + k + "&source=left"));
  EXPECT_THAT(now.body, HasSubstr("2026.1.5 10:0"));
  // One listed row and nine fillers of four cells.
  std::size_t fillers = 0;
  // A filler is counted by its four blank cells up to the closing tag of the row; 1 event and 9
  // fillers make ten rows.
  for (std::size_t p = 0; (p = now.body.find("<td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td></tr>", p)) != std::string::npos; ++p) ++fillers;
  EXPECT_EQ(fillers, 9u);
  // At midnight on the 4th the one-hour lead before 10:00 on the 5th is not yet reached, so the
  // event has moved to the second list.
  clock_.set(Date{2026, 1, 4, 0, 0, 0});
  EXPECT_THAT(get("/CalendarBottom2.asp").body, HasSubstr("CalendarEventEdit.asp?ZQID=" + k + "&source=Bottom"));
}

TEST_F(Schedule, AnUnreadableRowCostsOnlyItself) {
  addEvent({.subject = "好的"});
  addEvent({.subject = "坏日期", .emo = 4, .ed = 31});  // ends on 31 April
  addEvent({.subject = "坏单位", .unit = "x"});
  addEvent({.subject = "无结束", .ey = Value::null()});
  signIn("me");
  clock_.set(Date{2026, 1, 5, 10, 30, 0});
  const Reply now = get("/CalendarBottom1.asp");
  EXPECT_THAT(now.body, HasSubstr("好的"));
  EXPECT_THAT(now.body, HasSubstr("坏单位"));  // running: the unit is not needed
  EXPECT_THAT(now.body, Not(HasSubstr("坏日期")));
  EXPECT_THAT(now.body, Not(HasSubstr("无结束")));
  const Reply past = get("/CalendarBottom3.asp");
  // This list needs the start alone, so a missing end does not keep the event off it.
  EXPECT_THAT(past.body, HasSubstr("无结束"));
  const Reply month = get("/Calendar.asp");
  EXPECT_THAT(month.body, HasSubstr("好的"));
  EXPECT_THAT(month.body, Not(HasSubstr("坏日期")));
  EXPECT_TRUE(now.logLines.empty() && month.logLines.empty());
}

TEST_F(Schedule, MonthCalendarListsEachDayAnEventCovers) {
  // The event covers four days: 30 and 31 March, then 1 and 2 April, which makes two lines in each
  // month.
  addEvent({.subject = "跨月", .mo = 3, .d = 30, .h = 22, .emo = 4, .ed = 2, .eh = 8});
  signIn("me");
  const Reply march = get("/Calendar.asp", {{"date", "2026-3-31"}});
  EXPECT_THAT(march.body, HasSubstr("2026 年 3 月"));
  EXPECT_THAT(march.body, HasSubstr("22:0 — 8:0"));
  // February and April have no 31st, so the links to them stop at their last days, 28 and 30.
  EXPECT_THAT(march.body, HasSubstr("calendar.asp?date=2026-2-28"));
  EXPECT_THAT(march.body, HasSubstr("calendar.asp?date=2026-4-30"));
  std::size_t lines = 0;
  for (std::size_t p = 0; (p = march.body.find("跨月", p)) != std::string::npos; ++p) ++lines;
  EXPECT_EQ(lines, 2u);
  const Reply april = get("/Calendar.asp", {{"year", "2026"}, {"month", "4"}, {"day", "1"}});
  lines = 0;
  for (std::size_t p = 0; (p = april.body.find("跨月", p)) != std::string::npos; ++p) ++lines;
  EXPECT_EQ(lines, 2u);
  // A query that names no date is treated as a bad date and gets the notice; no query at all
  // simply means today.
  EXPECT_THAT(get("/Calendar.asp", {{"other", "1"}}).body, HasSubstr("您选择的日期不合法，系统将使用今天的日期。"));
  const Reply today = get("/Calendar.asp");
  EXPECT_THAT(today.body, Not(HasSubstr("您选择的日期不合法")));
  EXPECT_THAT(today.body, HasSubstr(" 今天"));
  EXPECT_THAT(today.body, HasSubstr("CalendarEvent.asp?year=2026&month=1&day=31"));
}

// The subjects a tab lists, in the order listed.
std::vector<std::string> listedSubjects(const std::string& body) {
  // Filler cells lack the nowrap attribute, so they are not taken for subjects. The capture stops
  // at the first tag and keeps the text as the page escaped it.
  static const std::regex kSubject("<td nowrap align=\"left\">&nbsp;([^<]*)&nbsp;</td>");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), kSubject); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// Each tab over one schedule, in key order: events that started days ago,
// end before they start, remind months ahead, or have no reminder.
TEST_F(Schedule, EachTabListsExactlyItsEventsInKeyOrder) {
  using Subjects = std::vector<std::string>;
  addEvent({.subject = "跑", .h = 9, .eh = 11});                                    // running
  addEvent({.subject = "昨跨", .d = 4, .h = 8, .ed = 6, .eh = 8, .lead = Value::null()});
  addEvent({.subject = "提前", .d = 7, .h = 9, .ed = 7, .eh = 10, .lead = 3, .unit = "d"});
  addEvent({.subject = "远", .d = 20, .ed = 20, .lead = 1, .unit = "d"});
  // Not started and without a reminder, so it is on none of the three lists; the same goes for
  // 今晚无.
  addEvent({.subject = "无提醒", .d = 20, .ed = 20, .lead = Value::null()});
  // Its reminder runs from 4 January, so it is current on the 5th although its end has passed. Its
  // start is still ahead, which keeps it off the third list.
  addEvent({.subject = "倒置", .d = 6, .h = 9, .ed = 3, .lead = 2, .unit = "d"});  // ends before it starts
  addEvent({.subject = "已过", .d = 2, .ed = 3});
  // Thirty of the unit n before 20:00 is still ahead at 10:30; thirty hours or days would have
  // made the event current.
  addEvent({.subject = "今晚", .h = 20, .eh = 21, .lead = 30, .unit = "n"});
  addEvent({.subject = "今晚无", .h = 20, .eh = 21, .lead = Value::null()});
  addEvent({.subject = "下月", .mo = 3, .d = 1, .emo = 3, .ed = 1, .lead = 2, .unit = "m"});
  addEvent({.subject = "去年", .y = 2025, .mo = 12, .d = 30, .ey = 2027, .emo = 1, .ed = 1, .lead = Value::null()});
  addEvent({.owner = "carl", .subject = "共享", .h = 10, .eh = 12, .lists = ";me;"});
  signIn("me");
  clock_.set(Date{2026, 1, 5, 10, 30, 0});
  EXPECT_EQ(listedSubjects(get("/CalendarBottom1.asp").body),
            (Subjects{"跑", "昨跨", "提前", "倒置", "下月", "去年", "共享"}));
  EXPECT_EQ(listedSubjects(get("/CalendarBottom2.asp").body), (Subjects{"远", "今晚"}));
  EXPECT_EQ(listedSubjects(get("/CalendarBottom3.asp").body), (Subjects{"跑", "昨跨", "已过", "去年", "共享"}));
}

// A month shows the events that meet it and no other, each in key order
// within a day; one that spans the month is in every day of it.
TEST_F(Schedule, MonthCalendarShowsOnlyTheEventsThatMeetItsDays) {
  addEvent({.subject = "乙", .mo = 3, .d = 9, .emo = 3, .ed = 9});
  addEvent({.subject = "全月", .mo = 2, .d = 20, .emo = 4, .ed = 10});
  addEvent({.subject = "四月", .mo = 4, .d = 1, .emo = 4, .ed = 2});
  addEvent({.subject = "二月", .mo = 2, .d = 1, .emo = 2, .ed = 28});
  addEvent({.owner = "carl", .subject = "甲", .mo = 3, .d = 9, .emo = 3, .ed = 9, .lists = ";me;"});
  addEvent({.subject = "明年", .y = 2027, .mo = 3, .d = 9, .ey = 2027, .emo = 3, .ed = 9});
  signIn("me");
  const std::string march = get("/Calendar.asp", {{"date", "2026-3-1"}}).body;
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = 0; (p = march.find(what, p)) != std::string::npos; ++p) ++n;
    return n;
  };
  EXPECT_EQ(count("全月"), 31u);
  EXPECT_EQ(count("四月"), 0u);
  EXPECT_EQ(count("二月"), 0u);
  EXPECT_EQ(count("明年"), 0u);
  // The searches start at the cell of the 9th because 全月 also stands in the eight days before it.
  const std::size_t ninth = march.find("<b>9</b>");
  ASSERT_NE(ninth, std::string::npos);
  const std::size_t b = march.find("乙", ninth), all = march.find("全月", ninth), a = march.find("甲", ninth);
  EXPECT_LT(b, all);
  EXPECT_LT(all, a);
  // All three subjects stand before the number of the next day, so they are in the cell of the 9th
  // and follow their keys.
  EXPECT_LT(a, march.find("<b>10</b>"));
}

}  // namespace
}  // namespace lumora::desk::schedule
