// The pages of one event: display, past view, reminder acknowledgement and
// the panel's delete, each only for an event the user sees.
#include "schedule_fixture.h"

#include "runtime/calendar/event_dates.h"
#include "testkit/key_texts.h"

namespace lumora::desk::schedule {
namespace {

// Opens, acknowledges and deletes one stored event as its owner, as a user on its list and as
// someone outside it. The owner may change or delete the event; a sharer may see it, silence their
// own reminder or leave the list; an outsider's request alters nothing. The key comes as text, and
// one such as 1 OR 1=1 reaches no event. Tests sign in anew to change the viewer while the event
// stays the same.
TEST_F(Schedule, DisplayOffersTheChangeOfAPublicEventToItsOwnerOnly) {
  const long long key = addEvent({.subject = "a<b>&c", .isPublic = "1", .lists = ";bob;"});
  const std::string k = std::to_string(key);
  signIn("me");
  Reply r = get("/CalendarEventDisplay.asp", {{"ZQID", k}});
  EXPECT_THAT(r.body, HasSubstr("【公共日程】"));
  EXPECT_THAT(r.body, HasSubstr("a&lt;b&gt;&amp;c"));
  EXPECT_THAT(r.body, HasSubstr("2026 年 1 月 5 日 10 时 0 分"));
  EXPECT_THAT(r.body, HasSubstr("修改/删除"));
  signIn("bob");
  r = get("/CalendarEventDisplay.asp", {{"ZQID", k}});
  EXPECT_THAT(r.body, HasSubstr("【公共日程】"));
  EXPECT_THAT(r.body, Not(HasSubstr("修改/删除")));
  signIn("carl");
  r = get("/CalendarEventDisplay.asp", {{"ZQID", k}});
  EXPECT_THAT(r.body, Not(HasSubstr("a&lt;b")));
  // The refused view leaves a log line besides hiding the event.
  EXPECT_FALSE(r.logLines.empty());
  EXPECT_THAT(get("/CalendarEventInfo.asp", {{"ZQID", k}}).body, Not(HasSubstr("a&lt;b")));
  signIn("bob");
  r = get("/CalendarEventInfo.asp", {{"ZQID", k}});
  EXPECT_THAT(r.body, HasSubstr("事件发生时间："));
  EXPECT_THAT(r.body, Not(HasSubstr("【公共日程】")));
  EXPECT_THAT(get("/CalendarEventDisplay.asp", {{"ZQID", "1 OR 1=1"}}).body, Not(HasSubstr("事件开始时间")));
}

TEST_F(Schedule, AnAcknowledgementSilencesTheReminderForThatUserOnly) {
  const long long key = addEvent({.isPublic = "1", .lists = ";bob;"});
  const std::string k = std::to_string(key);
  signIn("bob");
  EXPECT_THAT(get("/CalendarEventAware.asp", {{"ZQID", k}}).body, HasSubstr("我知道了，不用响铃了"));
  EXPECT_EQ(get("/CalendarEventAware.asp", {{"ZQID", k}, {"action", "do"}}).location.value_or(""),
            "CalendarBottom1.asp");
  // A sharer's acknowledgement sets the flag to 1, and the owner's further down sets it to 0.
  EXPECT_EQ(scalar("SELECT AwareAgain FROM ZQ_Calendar").toText(), "1");
  auto row = runtime::events::visibleEvent(db(), key, "bob");
  ASSERT_TRUE(row);
  // Ringing is decided for each user by that user's acknowledgements: after bob's, the same row is
  // silent for bob and still rings for me.
  EXPECT_FALSE(runtime::events::rings(*row, "bob", runtime::events::acknowledgedBy(db(), "bob")));
  EXPECT_TRUE(runtime::events::rings(*row, "me", runtime::events::acknowledgedBy(db(), "me")));
  signIn("me");
  post("/CalendarEventAware.asp", {{"ZQID", k}}, {{"action", "do"}});
  EXPECT_EQ(scalar("SELECT AwareAgain FROM ZQ_Calendar").toText(), "0");
  // Someone the event is not shared with changes nothing.
  exec("UPDATE ZQ_Calendar SET AwareAgain = '1'");
  signIn("carl");
  get("/CalendarEventAware.asp", {{"ZQID", k}, {"action", "do"}});
  EXPECT_EQ(scalar("SELECT AwareAgain FROM ZQ_Calendar").toText(), "1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_CalendarAware WHERE UserName = 'carl'").toInt64(), 0);
  exec("INSERT INTO SA_SysPersonal (UserName, Sound) VALUES ('carl', '0')");
  exec("UPDATE ZQ_Calendar SET UserLists = ';bob;carl;'");
  // The list was changed by SQL, so the share rows must be rebuilt before carl can see the event.
  // The button is then missing because of his Sound setting of 0, not because the event is hidden
  // from him.
  runtime::events::rebuildShares(db());
  EXPECT_THAT(get("/CalendarEventAware.asp", {{"ZQID", k}}).body, Not(HasSubstr("我知道了")));
}

struct DeleteCase {
  const char* name;
  std::string user, source;
  long long rowsLeft;
  std::string listsLeft, location;
};

TEST_F(Schedule, PanelDeleteByOwnerSharerAndStranger) {
  // The stranger is sent back to a list like the others, with nothing deleted. In the last case
  // Left is not the same as left: the owner's delete takes effect, but there is no page to return
  // to, so the location is empty and so is the body.
  const DeleteCase cases[] = {
      {"owner", "me", "mid", 0, "", "url=CalendarBottom2.asp"},
      {"sharer leaves the list", "bob", "left", 1, ";carl;", "url=CalendarBottom1.asp"},
      {"stranger deletes nothing", "gone", "right", 1, ";bob;carl;", "url=CalendarBottom3.asp"},
      {"other source", "me", "Left", 0, "", ""},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM ZQ_Calendar");
    // Deleting the event by SQL does not go through a page that clears its share rows, and
    // leftovers would fail the check in TearDown.
    exec("DELETE FROM ZQ_CalendarShare");
    const long long key = addEvent({.isPublic = "1", .lists = ";bob;carl;"});
    signIn(c.user);
    const Reply r = get("/DelClendarBottom.asp", {{"ZQID", std::to_string(key)}, {"source", c.source}});
    EXPECT_EQ(events(), c.rowsLeft);
    if (c.rowsLeft) EXPECT_EQ(scalar("SELECT UserLists FROM ZQ_Calendar").toText(), c.listsLeft);
    if (c.location.empty()) {
      EXPECT_FALSE(r.location);
      EXPECT_EQ(r.body, "");
    } else {
      EXPECT_THAT(r.location.value_or(""), HasSubstr(c.location));
    }
  }
  signIn("me");
  addEvent({});
  for (const char* key : {"", "1 OR 1=1", "1.5"}) {
    const Reply bad = get("/DelClendarBottom.asp", {{"ZQID", key}, {"source", "left"}});
    EXPECT_FALSE(bad.location);
    EXPECT_EQ(bad.body, "");
  }
  // The last case above left the table empty, so the count of 1 is the event added after it,
  // untouched by the three bad keys.
  EXPECT_EQ(events(), 1);
}

TEST_F(Schedule, PanelDeleteKeyNamesTheEventItSpellsOrNone) {
  signIn("me");
  for (const testkit::KeyText& k : testkit::keyTexts(testkit::Reading::Form)) {
    SCOPED_TRACE(k.name);
    // A text that names no event leaves its row behind, so the table is emptied to keep the count
    // at 0 or 1.
    exec("DELETE FROM ZQ_Calendar");
    const long long key = addEvent({});
    // Moving the event to the widest key tests the texts at the edge of the range. The event has
    // no list, so the share table needs no change.
    exec("UPDATE ZQ_Calendar SET ZQID = ? WHERE ZQID = ?", {testkit::kWidestKey, key});
    get("/DelClendarBottom.asp", {{"ZQID", k.text}, {"source", "mid"}});
    EXPECT_EQ(events(), k.names ? 0 : 1);
  }
}

TEST_F(Schedule, PanelOpensWithTheCurrentTab) {
  // The test does not sign in: it looks at the tabs and at the address of a list frame, not at
  // events.
  const Reply r = get("/CalendarBottom.asp", {{"TypeNumber", "0"}});
  EXPECT_THAT(r.body, HasSubstr("<td class=\"sec2\" width=\"10%\" align=\"center\" onclick=\"secBoard(0)\">进行事件</td>"));
  EXPECT_THAT(r.body, HasSubstr("src=\"CalendarBottom3.asp\""));
}

}  // namespace
}  // namespace lumora::desk::schedule
