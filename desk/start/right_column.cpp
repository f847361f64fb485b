// The right column of the start page: today's and tomorrow's schedule, the
// open work arrangements and the birthdays of the month. A stored row whose
// date cannot be read costs only its own entry and is logged once.
#include <optional>
#include <string>
#include <vector>

#include "desk/start/today_boxes.h"
#include "runtime/access/accounts.h"
#include "platform/value/vb.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/text/html.h"
#include "runtime/flows/pending_work.h"

namespace lumora::desk::start {
namespace events = runtime::events;
namespace {

constexpr std::string_view kSpacer =
    "<TABLE cellSpacing=0 cellPadding=0 width=100% border=0 height=12> <TR><TD ></TD></TR></TABLE>\r\n";

// Opens the fieldset and the scrolling div inside it and leaves both open; each box ends by
// closing the div first and then the fieldset. The title is written without escaping.
std::string frameOpen(std::string_view title, int frameHeight, int scrollHeight) {
  return "<FIELDSET style=\"BORDER-RIGHT: #6699cc 1px solid; BORDER-TOP: #6699cc 1px solid; BORDER-LEFT: #6699cc"
         " 1px solid; height:" + std::to_string(frameHeight) +
         " ; BORDER-BOTTOM: #6699cc 1px solid;\" align=center><LEGEND><b>" + std::string(title) +
         "</b> </LEGEND>\r\n<div style='width:100%;height:" + std::to_string(scrollHeight) +
         ";background-color:#f2f8ff;line-height:14px;word-break:break-all;padding:3px;overflow:auto;'>\r\n";
}

// A schedule event with its start and end as read.
struct DayEvent {
  // The whole row is kept, because the box later prints the hours, minutes and subject as stored,
  // while start and end serve only to choose the day.
  db::Row row;
  Date start, end;
};

// The events the user owns or shares that may meet the two days and have a
// readable start and end; an event without an end is in no day's box.
std::vector<DayEvent> scheduleOf(runtime::PageContext& ctx, const std::string& account, const Date& first,
                                 const Date& last) {
  std::vector<DayEvent> out;
  // The rows are taken by non-const reference so that each can be moved into the result instead of
  // copied.
  for (db::Row& row : events::visibleEventsMeeting(ctx.db(), account, first, last)) {
    const auto start = events::moment(row["Year"], row["Month"], row["Day"], row["Hour"], row["Minute"], 0);
    // The end takes second 59 and the start second 0, so an event until 10:30 lasts through that
    // whole minute.
    const auto end = events::moment(row["EYear"], row["EMonth"], row["EDay"], row["EHour"], row["EMinute"], 59);
    // One unreadable side is enough to drop the event. The log text carries its key, so that the
    // stored row can be found.
    if (!start || !end) {
      runtime::pending::logOnce(ctx, "schedule event " + row["ZQID"].toText() + " has no valid start or end");
      continue;
    }
    // The row is moved last, after its fields have been read; nothing may read it after this line.
    // Start and end hold values here because of the test above.
    out.push_back({std::move(row), *start, *end});
  }
  return out;
}

// Start date <= day <= end date; the time of day plays no part.
bool covers(const DayEvent& e, const Date& day) {
  // Both differences are counted in days. An event from the 3rd at 22:00 to the 4th at 01:00
  // therefore belongs to the 3rd and to the 4th, though it fills neither.
  return events::boundaries(events::Unit::Day, e.start, day) >= 0 &&
         events::boundaries(events::Unit::Day, day, e.end) >= 0;
}

// Called once for each day with the same list and picks out the events of its own day, so an event
// that spans both days appears in both boxes.
void writeScheduleBox(runtime::PageContext& ctx, const std::vector<DayEvent>& schedule, const Date& day,
                      std::string_view title, std::string_view empty) {
  auto& out = ctx.response;
  out.write(frameOpen(title, 110, 110));
  out.write("<table border=0 cellpadding=0 cellspacing=5 style='margin:0' width=100% height=100%>"
            "<TR height=100%><TD valign=top>\r\n");
  int listed = 0;
  for (const DayEvent& e : schedule) {
    if (!covers(e, day)) continue;
    ++listed;
    const db::Row& r = e.row;
    // The times are those of the event's own start and end, whichever day the box is for. An event
    // running over midnight shows the same hours today and tomorrow.
    out.write("<br><font face=Wingdings color=green size=2>v</font><font size=2><nobr><a href=\""
              "CalendarEventDisplay.asp?ZQID=" + std::to_string(r["ZQID"].toInt64()) + "\"><font color=666666>" +
              html::text(r["Hour"]) + ":" + html::text(r["Minute"]) + " — " + html::text(r["EHour"]) + ":" +
              html::text(r["EMinute"]) + "</font><nobr><br>&nbsp;&nbsp;" + html::text(r["Subject"]) +
              "</a></font><br>\r\n");
  }
  // The empty text is markup with its own font tag, so it is written without escaping. It depends
  // on the events listed for this day, not on the size of the schedule.
  if (listed == 0) out.write(std::string(empty) + "\r\n");
  out.write("</TD></TR></Table></DIV></FIELDSET> \r\n");
}

// Lists the account's open plans, each linked by its key, or a line saying that there are none.
void writeWorkBox(runtime::PageContext& ctx, const std::string& account) {
  auto& out = ctx.response;
  out.write(kSpacer);
  out.write(frameOpen("工 作 安 排 ", 160, 160));
  out.write("<TABLE align=center border=0 cellPadding=0 cellSpacing=6 width=\"95%\"> <TR> <TD>\r\n");
  int listed = 0;
  // Plans in the states "0" and "1": neither approved as done nor stopped.
  // The responsible rows find the account's plans, in the order of their
  // index (PlanID is the plan's key); the list still decides.
  for (const auto& row : ctx.db().query("SELECT p.ZQID, p.Name, p.UserList"
                                        " FROM OA_Work_PlanUser u JOIN OA_Work_Plan p ON p.ZQID = u.PlanID"
                                        " WHERE u.UserName = ? AND p.IsCheck IN ('0', '1')"
                                        " ORDER BY u.PlanID",
                                        {account})) {
    // A plan found through the responsible rows whose own user list lacks the account is passed
    // over before it is counted. A user with only such plans gets the "no tasks" line.
    if (!runtime::listHolds(row["UserList"].toText(), runtime::ListForm::Semicolon, account)) continue;
    ++listed;
    out.write("<font face=\"Wingdings 2\" color=#66cc00>8</font>&nbsp;<a href=\"workplan/OA_Projectlist.asp?CatNumber=" +
              std::to_string(row["ZQID"].toInt64()) + "\">" + html::text(row["Name"]) + "</a><BR>\r\n");
  }
  if (listed == 0) out.write("目前您没有任务! ");
  out.write("<BR></p></TD></TR></TABLE> </DIV></FieldSet>\r\n");
}

// The date of a stored birthday: a date, or a date text.
std::optional<Date> birthdayOf(const Value& v) {
  // A date value is used directly; anything else is read as text with the blanks around it
  // removed. Text that cannot be read gives no value, which the caller reports.
  if (v.kind() == Value::Kind::Date) return v.toDate();
  return Date::parse(vb::trim(v.toText()));
}

// A birthday of the current month, or nothing; one that is not a date is
// logged once.
std::optional<Date> birthdayThisMonth(runtime::PageContext& ctx, const Value& stored, const Date& now,
                                      const std::string& whose) {
  // A missing birthday is ordinary and leaves no log entry; only one that is filled in but
  // unreadable is logged.
  if (stored.isBlank()) return std::nullopt;
  const auto day = birthdayOf(stored);
  if (!day) {
    runtime::pending::logOnce(ctx, "the birthday of " + whose + " is not a date");
    return std::nullopt;
  }
  // Only the month counts. With a current month of May, 1980-05-12 is kept whatever the year, and
  // also after the 12th has passed.
  if (day->month != now.month) return std::nullopt;
  return day;
}

// 1980-05-12 becomes "5月12日" after a fixed space; the year is not shown.
std::string monthDay(const Date& d) {
  return "&nbsp;" + std::to_string(d.month) + "月" + std::to_string(d.day) + "日";
}

// Writes rows into the table that the birthday box has opened. The query returns the staff of
// every month, and the month is tested row by row, which also lets birthdays stored as text take
// part.
void writeStaffBirthdays(runtime::PageContext& ctx, const Date& now) {
  auto& out = ctx.response;
  out.write("<TR height=30 valign=center><TD><font color=GREEN><b>系统用户</b></font></TD></TR>\r\n");
  int listed = 0;
  for (const auto& row : ctx.db().query("SELECT UserName, TureName, birthday FROM ZQ_UserInfor"
                                        " WHERE " + runtime::standingSql(runtime::Standing::Staff) +
                                        " ORDER BY UserName")) {
    const auto day = birthdayThisMonth(ctx, row["birthday"], now, "account " + row["UserName"].toText());
    if (!day) continue;
    // Counted after the month test, so the two background colours alternate over the rows shown:
    // the first is #C2D4E9, the second #f2f8ff.
    ++listed;
    const std::string name = row["TureName"].toText();
    const std::string account = row["UserName"].toText();
    out.write(std::string("<tr bgcolor=") + (listed % 2 == 1 ? "#C2D4E9" : "#f2f8ff") + "><td><font color=red>" +
              html::text(name) + "</font><font color=green>" + monthDay(*day) + "</font>" +
              "<a href=\"javascript:OpenSmallWindows('ShortMsg.asp?TrueName=" + url::param(name) +
              "&UserName=" + url::param(account) + "');\"><img src=\"Images/profile.gif\" width=22 height=11"
              " border=0 alt=\"" + html::attr("给“" + name + "”发送消息") + "\"></a> " +
              "<a href=\"PeopleInforDis.asp?UserName=" + url::param(account) +
              "\"><img src=\"Images/email.gif\" width=24 height=11 border=0 alt=\"" +
              html::attr("给 " + name + " 发送Email") + "\"></a></td></tr>\r\n");
  }
  if (listed == 0) out.write("<TR><TD colspan=3><font color=red>没有系统用户是这个月的生日.</font></TD></TR>\r\n");
}

// Contacts stand three to a row.
void writeContactBirthdays(runtime::PageContext& ctx, const std::string& account, const Date& now) {
  auto& out = ctx.response;
  out.write("<TR height=30 valign=center><TD colspan=3><font color=GREEN><b>联系人</b></font></TD></TR>\r\n");
  int listed = 0;
  // Only the cards of this account are read. Unlike the staff list, which is the same for
  // everyone, this part differs from user to user.
  for (const auto& row : ctx.db().query("SELECT ZQID, Name, Birthday FROM ZQ_AddressList WHERE UserName = ?"
                                        " ORDER BY ZQID",
                                        {account})) {
    const auto day = birthdayThisMonth(ctx, row["Birthday"], now, "card " + row["ZQID"].toText());
    if (!day) continue;
    ++listed;
    // Contacts 1, 4 and 7 open a table row and contacts 3, 6 and 9 close one. The count covers
    // only contacts with a birthday this month, so the others leave no empty cells.
    if (listed % 3 == 1) out.write("<tr width=100%  align=left valign=middle> ");
    out.write("<td><font color=red>" + html::text(row["Name"]) + "</font><font color=green>" + monthDay(*day) +
              "</font></td>");
    if (listed % 3 == 0) out.write("</TR>");
    out.write("\r\n");
  }
  if (listed == 0)
    out.write("<TR><TD><font color=red>没有联系人是这个月的生日.</font></TD></TR>\r\n");
  else if (listed % 3 == 2)
    out.write("<td></td></TR>\r\n");
}

// Both lists share one table, so their writers must run between its opening and closing tags. The
// scrolling part is 130 high in a frame of 160, whereas the other boxes use one height for both.
void writeBirthdayBox(runtime::PageContext& ctx, const std::string& account, const Date& now) {
  auto& out = ctx.response;
  out.write(kSpacer);
  out.write(frameOpen("生日提醒 ", 160, 130));
  out.write("<table border=0 cellpadding=0 cellspacing=5 style='margin:0' width=100%>\r\n");
  writeStaffBirthdays(ctx, now);
  writeContactBirthdays(ctx, account, now);
  out.write("</Table></DIV></FIELDSET> \r\n");
}

}  // namespace

// Begins by closing a table cell, so the caller must have a row with an open cell at this point.
// It ends by closing its own cell, that row and table, and the cell around them.
void writeRightColumn(runtime::PageContext& ctx, const Date& now) {
  auto& out = ctx.response;
  const std::string account = ctx.session.get("UserName").toText();
  out.write("</TD>\r\n<TD width=200 valign=top align=center>\r\n");
  // The time of day is cut off, so that the schedule is asked for whole days.
  const Date today{now.year, now.month, now.day, 0, 0, 0};
  // Going through the day number carries over the ends of months and years: the 31st of January is
  // followed by the 1st of February.
  const Date tomorrow = Date::fromDayNumber(today.dayNumber() + 1);
  // One read covers both days, and the two schedule boxes share the result.
  const std::vector<DayEvent> schedule = scheduleOf(ctx, account, today, tomorrow);
  writeScheduleBox(ctx, schedule, today, "今日日程 ", "<font color=red>&nbsp;今天好像没什么事情</font>");
  out.write(kSpacer);
  writeScheduleBox(ctx, schedule, tomorrow, "明日日程 ",
                   "<font color=red>&nbsp;明天好像没什么事情</font>");
  // Only the work arrangements hang on a module switch; the schedule and birthday boxes are always
  // written.
  if (isModuleOn(ctx, "CHKSSS05")) writeWorkBox(ctx, account);
  writeBirthdayBox(ctx, account, now);
  out.write(" </td> </tr></table></TD>\r\n");
}

}  // namespace lumora::desk::start
