// Text templates: the save from the editor's multipart form with its
// checks, the list filled to blocks of ten, and the multi-delete in one
// transaction.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Exercises the text-template pages: saving from the multipart form, listing, editing and deleting
// several at once. SetUp signs in a keeper with CHKODC05; tests seed rows directly or go through
// save, then compare redirects, markup and the row count. The stored body and the displayed body
// are checked apart, because the body is kept exactly as sent and cleaned when the editing frame
// shows it. The edit form and that frame are linked through the session, so the form has to be
// requested before the frame.
class TextTemplates : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("keeper", {"CHKODC05"});
  }
  long long addTemplate(const std::string& title, const std::string& content = "<p>正文</p>") {
    exec("INSERT INTO OD_GongWenModel (Title, Content) VALUES (?, ?)", {title, content});
    return db().lastInsertId("OD_GongWenModel").toInt64();
  }
  Reply save(const Fields& fields) { return postMultipart("/OD_GongWenModelDo.asp", fields, {}); }
  long long count() { return scalar("SELECT COUNT(*) FROM OD_GongWenModel").toInt64(); }
};

// Moves on by one character after each hit, so overlapping matches would count too: "aa" is found
// twice in "aaa". The markers used below cannot overlap themselves.
std::size_t rows(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

TEST_F(TextTemplates, SaveStoresTheBodyAsSentAndReturnsToTheList) {
  // Holds a handler and a script element on purpose: the stored text must equal it character for
  // character, so a save that cleaned its input would fail here.
  const std::string body = "<p onclick=\"x()\">通知<script>alert(1)</script><img src=\"file/a.gif\"></p>";
  const Reply added = save({{"AddOrEdit", "add"}, {"Title", "会议通知"}, {"content", body},
                            {"ContentPicture", "*a.gif"}});
  EXPECT_EQ(added.location, "OD_GongWenModelList.asp");
  EXPECT_EQ(scalar("SELECT Content FROM OD_GongWenModel").toText(), body);
  const long long id = scalar("SELECT OAID FROM OD_GongWenModel").toInt64();
  const Reply edited = save({{"AddOrEdit", "edit"}, {"OAID", std::to_string(id)}, {"Title", "新"}, {"content", "<b>x</b>"}});
  EXPECT_EQ(edited.location, "OD_GongWenModelList.asp");
  // Still one row, so the edit changed the existing template and did not add a second.
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(scalar("SELECT Title FROM OD_GongWenModel").toText(), "新");
  // An edit of a template deleted meanwhile is reported, not added again.
  exec("DELETE FROM OD_GongWenModel");
  const Reply gone = save({{"AddOrEdit", "edit"}, {"OAID", std::to_string(id)}, {"Title", "新"}, {"content", "x"}});
  EXPECT_EQ(gone.location, "MessageBoxURL.asp?msg=" + urlEncode("对不起，您要修改的公文模板已经不存在。") +
                               "&url=OD_GongWenModelList.asp");
  EXPECT_EQ(count(), 0);
}

TEST_F(TextTemplates, SaveChecksWhatTheFormChecks) {
  struct Case { std::string title, content, refusal; };
  // The title limit is tried on both sides, 51 refused and 50 accepted. Content that is blank or
  // reads as the number zero counts as missing, so "0" and " -0.0 " are refused while "10" passes.
  // An empty paragraph passes because its tags are content. An empty refusal marks a case that
  // must be saved.
  const Case cases[] = {
      {"", "<p>x</p>", "请填写公文模板名称"},
      {std::string(51, 'a'), "<p>x</p>", "公文模板名称不能超过50个字"},
      {"t", "", "请填写公文模板内容"},
      {"t", " \r\n ", "请填写公文模板内容"},
      {"t", "0", "请填写公文模板内容"},
      {"t", " -0.0 ", "请填写公文模板内容"},
      {"t", "<p></p>", ""},
      {"t", "10", ""},
      {std::string(50, 'a'), "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + "|" + c.content);
    // Clearing the table each round lets the count of 1 or 0 speak for this case alone.
    exec("DELETE FROM OD_GongWenModel");
    const Reply reply = save({{"AddOrEdit", "add"}, {"Title", c.title}, {"content", c.content}});
    if (c.refusal.empty()) {
      EXPECT_EQ(reply.location, "OD_GongWenModelList.asp");
      EXPECT_EQ(count(), 1);
    } else {
      EXPECT_EQ(reply.location, "MessageBoxReturn.asp?msg=" + urlEncode(c.refusal));
      EXPECT_EQ(count(), 0);
    }
  }
}

TEST_F(TextTemplates, ListShowsEveryTemplateInBlocksOfTen) {
  // A row limit of 5 is stored for the keeper, and the list must still show all its templates, as
  // the cases with 10 and 11 prove.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('keeper', 5)");
  // This cell marks a filler row, and the checkbox handler below marks a row with a template, so
  // the two kinds can be counted separately.
  const std::string blank = "<td align=\"center\" bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>";
  const std::string data = "value=\"on\" onclick=\"changechecked(this)\"";
  struct Case { int templates; std::size_t blanks; };
  // Filler rows round the list up to the next multiple of ten, with at least one block: 0
  // templates give 10 blanks, 3 give 7, 10 give none, and 11 give 20 - 11 = 9.
  for (const Case c : {Case{0, 10}, Case{3, 7}, Case{10, 0}, Case{11, 9}}) {
    SCOPED_TRACE(c.templates);
    exec("DELETE FROM OD_GongWenModel");
    for (int i = 0; i < c.templates; ++i) addTemplate("模板" + std::to_string(i));
    const std::string body = get("/OD_GongWenModelList.asp").body;
    EXPECT_EQ(rows(body, data), static_cast<std::size_t>(c.templates));
    EXPECT_EQ(rows(body, blank), c.blanks);
  }
  EXPECT_EQ(session().get("CurrentURL").toText(), "OD_GongWenModelList.asp");
}

TEST_F(TextTemplates, ListRowsAreEncodedAndLinked) {
  const long long id = addTemplate("<b>a&b</b>");
  const std::string body = get("/OD_GongWenModelList.asp").body;
  EXPECT_THAT(body, HasSubstr("&nbsp;&lt;b&gt;a&amp;b&lt;/b&gt;</td>"));
  // The template's key is part of the checkbox name, which is how a ticked row can be traced back
  // to its template.
  EXPECT_THAT(body, HasSubstr("name=\"check" + std::to_string(id) + "\" id=\"check" + std::to_string(id) + "\""));
  EXPECT_THAT(body, HasSubstr("href=\"OD_GongWenModel.asp?AddOrEdit=edit&amp;OAID=" + std::to_string(id) + "\""));
  EXPECT_THAT(body, HasSubstr("OD_GongWenModel.asp?AddOrEdit=add"));
}

TEST_F(TextTemplates, DeleteTakesTheListedKeysAndSkipsTheRest) {
  const long long a = addTemplate("a");
  const long long b = addTemplate("b");
  const long long c = addTemplate("c");
  // Keys are separated by asterisks. With keys 1 and 3 the list is "1*abc**3*": the word and the
  // empty pieces are skipped, both numbers are deleted, and template b between them stays.
  const Reply reply = get("/OD_GongWenModelDel.asp",
                          {{"dellist", std::to_string(a) + "*abc**" + std::to_string(c) + "*"}});
  EXPECT_EQ(reply.location, "OD_GongWenModelList.asp");
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(scalar("SELECT OAID FROM OD_GongWenModel").toInt64(), b);
  // A list without one usable key still leads back to the templates, whereas a request with no
  // list at all, below, gives a blank page and no redirect.
  EXPECT_EQ(get("/OD_GongWenModelDel.asp", {{"dellist", "abc"}}).location, "OD_GongWenModelList.asp");
  const Reply empty = get("/OD_GongWenModelDel.asp");
  EXPECT_EQ(empty.body, "");
  EXPECT_FALSE(empty.location.has_value());
  EXPECT_EQ(count(), 1);
}

TEST_F(TextTemplates, AFailedDeleteKeepsEveryTemplate) {
  const long long a = addTemplate("a");
  const long long b = addTemplate("refused");
  if (db().engine() == "postgresql") {
    // Just the row titled refused raises. RETURN OLD is needed for the other row: a BEFORE DELETE
    // trigger that returns null makes PostgreSQL skip the row quietly, and template a would then
    // survive without any rollback.
    exec("CREATE FUNCTION lumora_refuse() RETURNS trigger AS $$ BEGIN"
         " IF OLD.Title = 'refused' THEN RAISE EXCEPTION 'refused'; END IF; RETURN OLD; END $$ LANGUAGE plpgsql");
    exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON OD_GongWenModel"
         " FOR EACH ROW EXECUTE FUNCTION lumora_refuse()");
  } else {
    // The abort undoes the failing statement alone, so if a was deleted by an earlier one, it
    // returns only through the page's rollback.
    exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON OD_GongWenModel WHEN OLD.Title = 'refused'"
         " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  // The template that can be deleted is listed first, so that there may be work to undo when the
  // second one fails.
  const Reply reply = get("/OD_GongWenModelDel.asp", {{"dellist", std::to_string(a) + "*" + std::to_string(b)}});
  EXPECT_FALSE(reply.location.has_value());
  EXPECT_THAT(reply.body, HasSubstr(" Error "));
  EXPECT_EQ(count(), 2);
}

TEST_F(TextTemplates, FormHandsTheBodyToTheEditorThroughTheSanitizer) {
  // One body with four things the frame must drop: an event handler, a script element, a script
  // address in a link, and a picture whose address is a page of this site that deletes.
  const std::string body = "<p onmouseover=\"steal()\">正文<script>alert(1)</script>"
                           "<a href=\"javascript:alert(2)\">链接</a><img src=\"/OD_FileModelDel.asp?ODID=1\"></p>";
  const long long id = addTemplate("\"><script>x</script>", body);
  const std::string form = get("/OD_GongWenModel.asp", {{"AddOrEdit", "edit"}, {"OAID", std::to_string(id)}}).body;
  EXPECT_THAT(form, HasSubstr("修改件公文模板信息"));
  EXPECT_THAT(form, HasSubstr("name=\"Title\" class=\"longtext\" maxlength=\"50\" value=\"&quot;&gt;&lt;script&gt;x&lt;/script&gt;\""));
  EXPECT_THAT(form, HasSubstr("name=\"OAID\" value=\"" + std::to_string(id) + "\""));
  EXPECT_THAT(form, HasSubstr("enctype=\"multipart/form-data\""));
  EXPECT_THAT(form, HasSubstr("id=\"message\" name=\"message\" width=\"600\" height=\"280\""));
  // The hidden content field starts empty even on an edit; the stored body is not written into the
  // form page at all.
  EXPECT_THAT(form, HasSubstr("<input type=\"hidden\" name=\"content\" value=\"\">"));
  EXPECT_THAT(form, Not(HasSubstr("steal()")));
  // The editing frame shows the stored body without its script, handlers,
  // script addresses or pictures that would call a page of this site.
  const std::string frame = get("/textbox.asp").body;
  // The plain text and the link's text must survive, otherwise a frame that showed nothing would
  // pass the checks below.
  EXPECT_THAT(frame, HasSubstr("正文"));
  EXPECT_THAT(frame, HasSubstr("链接"));
  for (const char* gone : {"<script", "alert(1)", "steal()", "javascript:", "OD_FileModelDel.asp"})
    EXPECT_THAT(frame, Not(HasSubstr(gone))) << gone;
  // The body is still stored as it was sent.
  EXPECT_EQ(scalar("SELECT Content FROM OD_GongWenModel").toText(), body);

  // An add after an edit starts from an empty editor.
  const std::string add = get("/OD_GongWenModel.asp", {{"AddOrEdit", "add"}}).body;
  EXPECT_THAT(add, HasSubstr("新建公文模板信息"));
  EXPECT_THAT(add, Not(HasSubstr("name=\"OAID\"")));
  // Opening the add form has to empty this session value, or the body of the template edited
  // before would turn up in the new one.
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
  EXPECT_THAT(get("/textbox.asp").body, Not(HasSubstr("正文")));
  // Modes are matched with their case, and an empty mode is refused like an unknown one.
  for (const char* mode : {"ADD", "Edit", ""})
    EXPECT_EQ(get("/OD_GongWenModel.asp", {{"AddOrEdit", mode}}).body, "") << mode;
}

TEST_F(TextTemplates, PagesNeedTheRight) {
  // One row is present so that the final count can reveal both a delete that went through and a
  // save that added a template.
  addTemplate("a");
  signIn("clerk", {"CHKODC04"});
  EXPECT_EQ(get("/OD_GongWenModelList.asp").body, "");
  EXPECT_EQ(get("/OD_GongWenModel.asp", {{"AddOrEdit", "add"}}).body, "");
  EXPECT_EQ(get("/OD_GongWenModelDel.asp", {{"dellist", "1"}}).body, "");
  EXPECT_EQ(save({{"AddOrEdit", "add"}, {"Title", "t"}, {"content", "c"}}).body, "");
  EXPECT_EQ(count(), 1);
}

}  // namespace
}  // namespace lumora
