// The new-event form and save, and the edit page: who may share, with
// whom, what a save keeps, and dates the readers could not read.
#include "schedule_fixture.h"

namespace lumora::desk::schedule {
namespace {

// Posts whole forms to the new-event page and the edit page, then reads the stored row back.
// newEvent and editPost build a complete form, and a test changes just the fields it is about.
// Changes to newEvent go by position, so the order of its pairs matters: 3 and 8 are the months,
// 12 is the lead, 13 its unit, and the button comes last. Who is signed in, and with which right,
// decides how much of the same form is stored.
testkit::Fields newEvent(std::string day = "5") {
  return {{"txtSubject", "周会"}, {"Message", "m"},     {"selYear", "2026"},  {"selMonth", "1"},
          {"selDay", day},        {"selHour", "9"},     {"selMinute", "30"},  {"selEYear", "2026"},
          {"selEMonth", "1"},     {"selEDay", day},     {"selEHour", "10"},   {"selEMinute", "0"},
          {"AwareTime", "2"},     {"AwareUnit", "h"},   {"IsPublic", "1"},    {"UserLists", ";bob;gone;nobody;BOB;carl;"},
          {"btnAdd", "保存"}};
}

TEST_F(Schedule, NewEventSharesOnlyWithActiveStaffAndOnlyWithTheRight) {
  // CHKERC01 is the right that lets a user share; carl signs in below without it and posts the
  // same form.
  signIn("me", {"CHKERC01"});
  Reply r = post("/CalendarEvent.asp", newEvent());
  EXPECT_THAT(r.location.value_or(""), HasSubstr("calendar.asp"));
  auto row = query("SELECT IsPublic, UserLists, AwareTime, UserName, Hour FROM ZQ_Calendar");
  EXPECT_EQ(row["IsPublic"].toText(), "1");
  // Of the five names posted, gone is a departed account, nobody has no account and BOB repeats
  // bob in capitals, so bob and carl remain.
  EXPECT_EQ(row["UserLists"].toText(), ";bob;carl;");
  EXPECT_EQ(row["AwareTime"].toDouble(), 2.0);
  EXPECT_EQ(row["Hour"].toInt64(), 9);

  signIn("carl");
  post("/CalendarEvent.asp", newEvent());
  auto plain = query("SELECT IsPublic, UserLists FROM ZQ_Calendar WHERE UserName = 'carl'");
  EXPECT_EQ(plain["IsPublic"].toText(), "");
  EXPECT_TRUE(plain["UserLists"].isNull());
}

TEST_F(Schedule, NewEventStoresOnlyOnItsOwnPostWithReadableDates) {
  signIn("me");
  testkit::Fields noButton = newEvent();
  // The button is the last pair; without it the post just shows the form again.
  noButton.pop_back();
  EXPECT_THAT(post("/CalendarEvent.asp", noButton).body, HasSubstr("添加事件信息窗口"));
  EXPECT_THAT(get("/CalendarEvent.asp", {{"btnAdd", "保存"}}).body, HasSubstr("添加事件信息窗口"));
  EXPECT_EQ(events(), 0);
  // 31 February would stop every reader; the save refuses it.
  testkit::Fields feb = newEvent("31");
  // Start and end both move to month 2 and keep day 31.
  feb[3].second = "2";
  feb[8].second = "2";
  EXPECT_THAT(post("/CalendarEvent.asp", feb).location.value_or(""), HasSubstr("MessageBoxReturn.asp"));
  testkit::Fields badUnit = newEvent();
  badUnit[13].second = "x";
  post("/CalendarEvent.asp", badUnit);
  EXPECT_EQ(events(), 0);
  testkit::Fields noLead = newEvent();
  noLead[12].second = "";
  post("/CalendarEvent.asp", noLead);
  // A new event with an empty lead gets NULL, whereas the edit page keeps the lead already stored.
  EXPECT_TRUE(scalar("SELECT AwareTime FROM ZQ_Calendar").isNull());
}

TEST_F(Schedule, NewEventFormStartsOnTheGivenDay) {
  signIn("me", {"CHKERC01"});
  // The month arrives as 07 and must select the option 7, so it is matched by value and not as
  // text.
  const Reply r = get("/CalendarEvent.asp", {{"year", "2030"}, {"month", "07"}, {"day", "5"}});
  EXPECT_THAT(r.body, HasSubstr("<option value=\"2030\" selected>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"7\" selected>7</option>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"IsPublic\" value=\"0\" checked"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"d\" selected>天</option>"));
  signIn("carl");
  EXPECT_THAT(get("/CalendarEvent.asp").body, Not(HasSubstr("name=\"IsPublic\"")));
  // A year that is no number gives no form at all, not a form for today.
  EXPECT_THAT(get("/CalendarEvent.asp", {{"year", "x"}}).body, Not(HasSubstr("添加事件信息窗口")));
}

// The button argument is both the name of the button field and the choice of its caption, so one
// helper serves saving and deleting. The form moves the event to 1 February 2026, 8:00 to 9:00,
// with an empty lead and no sharing.
testkit::Fields editPost(long long key, std::string source, std::string button = "btnEdit") {
  return {{"ZQID", std::to_string(key)}, {"source", source},   {"txtSubject", "新主题"}, {"Message", "n"},
          {"txtYear", "2026"},           {"txtMonth", "2"},    {"txtDay", "1"},         {"selHour", "8"},
          {"selMinute", "0"},            {"txtEYear", "2026"}, {"txtEMonth", "2"},      {"txtEDay", "1"},
          {"selEHour", "9"},             {"selEMinute", "0"},  {"AwareTime", ""},       {"AwareUnit", "d"},
          {"IsPublic", "0"},             {"UserLists", ""},    {button, button == "btnEdit" ? "保存" : "删除"}};
}

TEST_F(Schedule, EditReturnsToTheListItCameFrom) {
  signIn("me");
  const long long key = addEvent({});
  for (const char* source : {"mid", "Bottom"})
    EXPECT_THAT(post("/CalendarEventEdit.asp", editPost(key, source)).location.value_or(""),
                HasSubstr("url=CalendarBottom2.asp"));
  EXPECT_THAT(post("/CalendarEventEdit.asp", editPost(key, "")).location.value_or(""), HasSubstr("url=calendar.asp"));
  auto row = query("SELECT Subject, Month, AwareTime, AwareUnit FROM ZQ_Calendar");
  EXPECT_EQ(row["Subject"].toText(), "新主题");
  EXPECT_EQ(row["Month"].toInt64(), 2);
  EXPECT_EQ(row["AwareTime"].toDouble(), 1.0);  // an empty lead keeps the stored one
  // The unit changes without its number: the stored lead of 1 h becomes 1 d.
  EXPECT_EQ(row["AwareUnit"].toText(), "d");
}

TEST_F(Schedule, EditKeepsSharingTheFormDidNotShow) {
  const long long key = addEvent({.isPublic = "1", .lists = ";bob;"});
  signIn("me");  // no longer holds the right: the form has no public rows
  EXPECT_THAT(get("/CalendarEventEdit.asp", {{"ZQID", std::to_string(key)}}).body, Not(HasSubstr("name=\"IsPublic\"")));
  // The post carries IsPublic 0 and an empty list all the same. Without the right both are
  // ignored, or this edit would end a sharing that the form never showed.
  post("/CalendarEventEdit.asp", editPost(key, ""));
  auto row = query("SELECT IsPublic, UserLists FROM ZQ_Calendar");
  EXPECT_EQ(row["IsPublic"].toText(), "1");
  EXPECT_EQ(row["UserLists"].toText(), ";bob;");
  signIn("me", {"CHKERC01"});
  const Reply form = get("/CalendarEventEdit.asp", {{"ZQID", std::to_string(key)}});
  EXPECT_THAT(form.body, HasSubstr("readonly>鲍勃</textarea>"));
  post("/CalendarEventEdit.asp", editPost(key, ""));  // chose 否
  EXPECT_EQ(scalar("SELECT UserLists FROM ZQ_Calendar").toText(), "");
}

TEST_F(Schedule, OnlyTheOwnerChangesASharedEvent) {
  const long long key = addEvent({.isPublic = "1", .lists = ";bob;carl;"});
  signIn("bob", {"CHKERC01"});
  // Bob is on the list and holds the right to share, yet a save needs the owner.
  EXPECT_EQ(post("/CalendarEventEdit.asp", editPost(key, "mid")).body, "");
  EXPECT_EQ(scalar("SELECT Subject FROM ZQ_Calendar").toText(), "会议");
  // Bob's delete takes Bob off the list; the owner's event stays.
  EXPECT_THAT(post("/CalendarEventEdit.asp", editPost(key, "mid", "btnDelete")).location.value_or(""),
              HasSubstr("url=CalendarBottom2.asp"));
  EXPECT_EQ(scalar("SELECT UserLists FROM ZQ_Calendar").toText(), ";carl;");
  signIn("gone");
  EXPECT_EQ(get("/CalendarEventEdit.asp", {{"ZQID", std::to_string(key)}}).body, "");
  signIn("me");
  post("/CalendarEventEdit.asp", editPost(key, "", "btnDelete"));
  EXPECT_EQ(events(), 0);
}

}  // namespace
}  // namespace lumora::desk::schedule
