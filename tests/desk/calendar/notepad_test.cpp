// The notepad: saves and deletes only the user's own notes, places the
// windows four to a row in the chosen order, and shows note text as text.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class Notepad : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("me");
  }
  // Writes the row straight to the table, past the page, so a test can choose the owner and both
  // dates.
  long long note(const std::string& owner, const std::string& name, const std::string& created,
                 const std::string& updated, const std::string& content = "text") {
    exec("INSERT INTO OA_NotePad (UserName, FileName, Content, CreateDate, UpdateDate) VALUES (?, ?, ?, ?, ?)",
         {owner, name, content, created, updated});
    return db().lastInsertId("OA_NotePad").toInt64();
  }
  long long count() { return scalar("SELECT COUNT(*) FROM OA_NotePad").toInt64(); }
};

// Creation dates rise from n1 to n9 while update dates fall from 9 to 1 February, so the two
// orders are opposite. The first string given to xWin is the note's key, and the checks expect
// note i to have key i, so these notes must be the first rows written.
TEST_F(Notepad, PlacesWindowsInTheChosenOrder) {
  for (int i = 1; i <= 9; ++i)
    note("me", "n" + std::to_string(i), "2026-01-0" + std::to_string(i) + " 08:00:00",
         "2026-02-0" + std::to_string(10 - i) + " 08:00:00");
  note("other", "foreign", "2026-01-01 00:00:00", "2026-01-01 00:00:00");
  const Reply byUpdate = get("/OA_NotePad.asp");
  // Newest update first: n1 was updated last.
  EXPECT_THAT(byUpdate.body, HasSubstr("a1 = new xWin(\"1\", 150, 160, 15, 40, \"n1\""));
  // The place n in the order fixes the position: 15 + 155 * ((n - 1) % 4) across and 40 + 180 *
  // ((n - 1) / 4) down. The 8th window is thus at 480, 220, and the 9th opens a third row at 15,
  // 400.
  EXPECT_THAT(byUpdate.body, HasSubstr("a5 = new xWin(\"5\", 150, 160, 15, 220,"));
  EXPECT_THAT(byUpdate.body, HasSubstr("a8 = new xWin(\"8\", 150, 160, 480, 220,"));
  EXPECT_THAT(byUpdate.body, HasSubstr("a9 = new xWin(\"9\", 150, 160, 15, 400,"));
  EXPECT_THAT(byUpdate.body, Not(HasSubstr("foreign")));
  EXPECT_THAT(byUpdate.body, HasSubstr("button_over(tbldownButton);"));
  struct Case { std::string sort, first, button; };
  // timedown and timeup go by creation, up by oldest update, which is n9. The words are matched
  // exactly: UP and x both fall back to newest update first and its button.
  const Case cases[] = {{"timedown", "9", "tbltimedownButton"}, {"timeup", "1", "tbltimeupButton"},
                        {"up", "9", "tblupButton"}, {"UP", "1", "tbldownButton"}, {"x", "1", "tbldownButton"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    const Reply r = get("/OA_NotePad.asp", {{"sort", c.sort}});
    EXPECT_THAT(r.body, HasSubstr("a1 = new xWin(\"" + c.first + "\", 150, 160, 15, 40,"));
    EXPECT_THAT(r.body, HasSubstr("button_over(" + c.button + ");"));
  }
}

TEST_F(Notepad, TitlesAndTooltipsAreScriptStrings) {
  note("me", "12345", "2026-01-01 00:00:00", "2026-01-02 09:05:00");
  // The first five characters are a, quote, b, backslash and c, so the title is cut before it is
  // escaped; cutting the escaped text would keep fewer of them. The five characters of 12345 stay
  // whole, without dots.
  note("me", "a\"b\\c</script>", "2026-01-01 00:00:00", "2026-01-01 00:00:00");
  const Reply r = get("/OA_NotePad.asp", {{"sort", "timeup"}});
  // A date at midnight shows without a time, and month, day and hour have no leading zeros.
  EXPECT_THAT(r.body, HasSubstr(", \"12345\", \"文件名称:12345\\n创建时间:2026-1-1\\n最近更新时间:2026-1-2 9:05:00\");"));
  EXPECT_THAT(r.body, Not(HasSubstr("a\"b")));
  EXPECT_THAT(r.body, Not(HasSubstr("c</script>")));
  EXPECT_THAT(r.body, HasSubstr("a\\\"b\\\\c...\""));  // five characters, then "..."
}

TEST_F(Notepad, SaveAndDeleteActOnlyOnOwnNotes) {
  // An empty OAID inserts a note, even without a name; the later post with the new key changes
  // that row instead.
  const Reply added = post("/OA_NotePad.asp", {{"SaveFile", "true"}, {"OAID", ""}, {"filename", ""}, {"content", "x"}});
  EXPECT_FALSE(added.location);
  EXPECT_EQ(count(), 1);
  const long long mine = scalar("SELECT OAID FROM OA_NotePad").toInt64();
  EXPECT_EQ(scalar("SELECT UserName FROM OA_NotePad").toText(), "me");
  post("/OA_NotePad.asp", {{"SaveFile", "true"}, {"OAID", std::to_string(mine)}, {"filename", "新"}, {"content", "y"}});
  EXPECT_EQ(scalar("SELECT FileName FROM OA_NotePad").toText(), "新");

  const long long foreign = note("other", "foreign", "2026-01-01 00:00:00", "2026-01-01 00:00:00");
  // The key exists but belongs to another user, and the page answers as for a note that is gone.
  const Reply gone = post("/OA_NotePad.asp", {{"SaveFile", "true"}, {"OAID", std::to_string(foreign)}, {"filename", "taken"}});
  EXPECT_EQ(gone.location, "MessageboxNone.asp?msg=" + urlEncode("对不起，您修改的文档已经不存在！"));
  EXPECT_EQ(scalar("SELECT FileName FROM OA_NotePad WHERE OAID = ?", {foreign}).toText(), "foreign");

  get("/OA_NotePad.asp", {{"operate", "delete"}, {"OAID", "xMsg" + std::to_string(foreign)}});
  get("/OA_NotePad.asp", {{"operate", "delete"}, {"OAID", "xMsgabc"}});
  // Delete drops the first four characters of OAID and reads the rest as the key. Another user's
  // key and a rest that is no number delete nothing, and three characters are too short and give
  // the error page. The prefix itself is not compared, so abcd before an own key deletes too.
  EXPECT_EQ(count(), 2);
  EXPECT_THAT(get("/OA_NotePad.asp", {{"operate", "delete"}, {"OAID", "xMs"}}).body, HasSubstr(" Error "));
  get("/OA_NotePad.asp", {{"operate", "delete"}, {"OAID", "abcd" + std::to_string(mine)}});
  EXPECT_EQ(count(), 1);
}

TEST_F(Notepad, NoteTextIsShownAsTextAndOnlyToItsOwner) {
  const long long mine = note("me", "m", "2026-01-01 00:00:00", "2026-01-01 00:00:00", "<b>hi</b><script>x</script>");
  const long long foreign = note("other", "f", "2026-01-01 00:00:00", "2026-01-01 00:00:00", "secret");
  const Reply shown = get("/OA_NoteMsgShow.asp", {{"OAID", std::to_string(mine)}});
  EXPECT_THAT(shown.body, HasSubstr("&lt;b&gt;hi&lt;/b&gt;&lt;script&gt;"));
  EXPECT_THAT(shown.body, Not(HasSubstr("<b>hi")));
  EXPECT_THAT(get("/OA_NoteMsgShow.asp", {{"OAID", std::to_string(foreign)}}).body, Not(HasSubstr("secret")));
  // This page takes the bare key, without the four-character prefix.
  EXPECT_THAT(get("/OA_NoteMsgShow.asp", {{"OAID", "x"}}).body, HasSubstr(" Error "));
}

TEST_F(Notepad, EditorLoadsOwnNoteOrStartsANewOne) {
  const long long mine = note("me", "名\"字", "2026-01-01 00:00:00", "2026-01-01 00:00:00", "</textarea><b>");
  const long long foreign = note("other", "foreign", "2026-01-01 00:00:00", "2026-01-01 00:00:00", "secret");
  // The mode word is matched exactly: Edit with a capital opens an untitled document although the
  // key is the user's own. Its OAID is empty, so saving that form would insert a note and leave
  // this one as it is.
  const Reply fresh = get("/OA_NotePadInfo.asp", {{"AddOrEdit", "Edit"}, {"OAID", "xMsg" + std::to_string(mine)}});
  EXPECT_THAT(fresh.body, HasSubstr("<title>未命名文档</title>"));
  EXPECT_THAT(fresh.body, HasSubstr("name=\"OAID\" id=\"OAID\" value=\"\""));
  const Reply edit = get("/OA_NotePadInfo.asp", {{"AddOrEdit", "edit"}, {"OAID", "xMsg" + std::to_string(mine)}});
  EXPECT_THAT(edit.body, HasSubstr("value=\"名&quot;字\""));
  // Unencoded, the closing tag in the note would end the text area early.
  EXPECT_THAT(edit.body, HasSubstr("&lt;/textarea&gt;&lt;b&gt;</textarea>"));
  EXPECT_THAT(edit.body, HasSubstr("name=\"OAID\" id=\"OAID\" value=\"" + std::to_string(mine) + "\""));
  const Reply other = get("/OA_NotePadInfo.asp", {{"AddOrEdit", "edit"}, {"OAID", "xMsg" + std::to_string(foreign)}});
  EXPECT_THAT(other.body, Not(HasSubstr("secret")));
  EXPECT_THAT(other.body, Not(HasSubstr("foreign")));
  EXPECT_THAT(get("/OA_NotePadInfo.asp", {{"AddOrEdit", "edit"}, {"OAID", "xMsgzz"}}).body, HasSubstr(" Error "));
}

}  // namespace
}  // namespace lumora
