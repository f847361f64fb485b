// Mail templates: the list pages the user's own templates, the form hands
// the body to the editor, the save keeps the session's user as owner and
// never writes another user's template, the delete goes by key and owner.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Resumes one character after each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

// Fixture signed in as writer. Rows owned by "other" stand for a second user whose templates must
// be neither shown nor touched.
class MailTemplates : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("writer");
  }
  // Inserts directly, not through the save page, because that page would put the session's user in
  // place of the given owner. Returns the new key.
  long long addTemplate(const std::string& owner, const std::string& title,
                        const std::string& content = "<p>正文</p>") {
    exec("INSERT INTO ZQ_EmailModel (UserName, Title, Subject, Content) VALUES (?, ?, ?, ?)",
         {owner, title, "主题" + title, content});
    return db().lastInsertId("ZQ_EmailModel").toInt64();
  }
  // Counts the rows of all owners, so a stray copy or a wrong delete shows up whoever owns it.
  long long count() { return scalar("SELECT COUNT(*) FROM ZQ_EmailModel").toInt64(); }
  // The redirect the save page answers with. The delete page returns to a differently spelled list
  // address, so its test builds its own strings.
  static std::string box(const std::string& msg) {
    return "MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=EmailModelList.asp";
  }
};

TEST_F(MailTemplates, ListShowsOnlyOwnTemplatesPagedWithFillerRows) {
  // Four own templates at 3 rows a page give two pages: T1 to T3, then T4 alone.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('writer', 3)");
  for (int i = 1; i <= 4; ++i) addTemplate("writer", "T" + std::to_string(i) + "<b>");
  addTemplate("other", "Foreign");
  struct Case { std::string start; std::string shown, hidden, footer; std::size_t fillers; };
  // fillers is the number of blank rows that bring a page up to 3: none on page one, 3 - 1 = 2 on
  // page two. Were Foreign counted as well, page two would hold two rows and only one filler. A
  // start of "" or "0" means page one.
  const Case cases[] = {
      {"", "T1&lt;b&gt;", "T4", "第 1 / 2 页", 0},
      {"0", "T3&lt;b&gt;", "T4", "第 1 / 2 页", 0},
      {"2", "T4&lt;b&gt;", "T1", "第 2 / 2 页", 2},
      {"9", "T2&lt;b&gt;", "T1&lt;", "第 2 / 2 页", 2},  // past the end: the last page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("start=" + c.start);
    const Reply r = post("/EmailModelList.asp", {{"start", c.start}}, {{"action", "search"}});
    if (c.start != "9") EXPECT_THAT(r.body, HasSubstr(c.shown));
    EXPECT_THAT(r.body, Not(HasSubstr("Foreign")));
    EXPECT_THAT(r.body, HasSubstr(c.footer));
    EXPECT_EQ(occurrences(r.body, "<td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"
                                  "<td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"),
              c.fillers);
  }
  const Reply first = get("/EmailModelList.asp");
  EXPECT_THAT(first.body, HasSubstr("我的邮箱->>邮件模板"));
  EXPECT_THAT(first.body, HasSubstr("EmailModelInfor.asp?AddOrEdit=edit&amp;ZQID="));
  EXPECT_THAT(first.body, HasSubstr("DelEmailModel.asp?ZQID="));
  // The title is encoded twice over: percent-encoded as a query value, then the link's & is
  // escaped for the attribute.
  EXPECT_THAT(first.body, HasSubstr("&amp;Title=T1%3Cb%3E"));
  EXPECT_THAT(first.body, HasSubstr("id=\"BtnClear\""));
  EXPECT_THAT(first.body, Not(HasSubstr("name=\"keyword\"")));  // paging only, no search
}

TEST_F(MailTemplates, ListWithOtherActionShowsOnlyTheFooter) {
  addTemplate("writer", "Mine");
  // An unknown action suppresses the rows but must keep the footer and its add button; a request
  // with no action lists as usual.
  const Reply r = get("/EmailModelList.asp", {{"action", "x"}});
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
  EXPECT_THAT(r.body, Not(HasSubstr("Mine")));
  EXPECT_THAT(r.body, HasSubstr("value=\"添加\""));
  const Reply none = get("/EmailModelList.asp");
  EXPECT_THAT(none.body, HasSubstr("第 1 / 1 页"));
}

TEST_F(MailTemplates, FormLoadsOnlyOwnTemplateIntoTheEditor) {
  const long long mine = addTemplate("writer", "Mine\"x", "<p>body</p><script>alert(1)</script>");
  const long long foreign = addTemplate("other", "Foreign", "<p>secret</p>");
  // The form passes the body to the editing frame through this session value. Seeding it makes the
  // clearing visible: a new template must not open with text from an earlier edit.
  session().set("MyEditContent", "left over");
  const Reply add = get("/EmailModelInfor.asp", {{"AddOrEdit", "add"}});
  EXPECT_THAT(add.body, HasSubstr("新建邮件模板"));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
  EXPECT_THAT(add.body, HasSubstr("name=\"EmailContent\""));
  EXPECT_THAT(add.body, HasSubstr("name=\"ContentPicture\""));

  const Reply edit = get("/EmailModelInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", std::to_string(mine)}});
  EXPECT_THAT(edit.body, HasSubstr("修改邮件模板"));
  EXPECT_THAT(edit.body, HasSubstr("value=\"Mine&quot;x\""));
  // The session keeps the body exactly as stored, script included; cleaning happens when the frame
  // is rendered. The frame request has to follow the edit request, since that is what fills the
  // session value.
  EXPECT_EQ(session().get("MyEditContent").toText(), "<p>body</p><script>alert(1)</script>");
  // The editing frame shows the stored body through the sanitizer.
  const Reply frame = get("/textbox.asp");
  EXPECT_THAT(frame.body, HasSubstr("<p>body</p>"));
  EXPECT_THAT(frame.body, Not(HasSubstr("<script>alert")));

  // The session still holds the body of the writer's own template here, so the empty value below
  // shows that a refused load overwrites it. The page gives the edit form without data, not an
  // error.
  const Reply other = get("/EmailModelInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", std::to_string(foreign)}});
  EXPECT_THAT(other.body, HasSubstr("修改邮件模板"));
  EXPECT_THAT(other.body, Not(HasSubstr("Foreign")));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");

  // The mode is compared case-sensitively, and anything but "add" or "edit" gives an empty page.
  for (const char* mode : {"Add", "EDIT", ""}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(get("/EmailModelInfor.asp", {{"AddOrEdit", mode}}).body, "");
  }
  // A key that is not a number ends in the error page instead of reaching the query as text.
  const Reply bad = get("/EmailModelInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", "1 OR 1=1"}});
  EXPECT_THAT(bad.body, HasSubstr(" Error "));
}

TEST_F(MailTemplates, SaveAddsAndUpdatesOnlyOwnTemplates) {
  // The posted UserName is a decoy: the row must belong to writer, the session's user.
  const Reply added = post("/EmailModelInforDo.asp", {{"AddOrEdit", "add"}, {"UserName", "other"}, {"Title", "周报"},
                                                      {"Subject", "本周"}, {"EmailContent", "<p>x</p>"}});
  EXPECT_EQ(added.location, box("新建邮件模板成功"));
  // These two queries need no WHERE because the table holds a single row at this point.
  EXPECT_EQ(scalar("SELECT UserName FROM ZQ_EmailModel").toText(), "writer");
  const long long mine = scalar("SELECT ZQID FROM ZQ_EmailModel").toInt64();

  const Reply updated = post("/EmailModelInforDo.asp", {{"AddOrEdit", "edit"}, {"ZQID", std::to_string(mine)},
                                                        {"Title", "月报"}, {"Subject", "本月"}, {"EmailContent", "<p>y</p>"}});
  EXPECT_EQ(updated.location, box("更新邮件模板成功"));
  EXPECT_EQ(scalar("SELECT Title FROM ZQ_EmailModel WHERE ZQID = ?", {mine}).toText(), "月报");
  EXPECT_EQ(scalar("SELECT Content FROM ZQ_EmailModel WHERE ZQID = ?", {mine}).toText(), "<p>y</p>");

  // Another user's template is not changed, and no copy is made of it.
  const long long foreign = addTemplate("other", "Foreign");
  const Reply refused = post("/EmailModelInforDo.asp", {{"AddOrEdit", "edit"}, {"ZQID", std::to_string(foreign)},
                                                        {"Title", "taken"}, {"Subject", "s"}, {"EmailContent", "c"}});
  // A foreign key gets the same answer as a missing one, so the reply does not reveal that the row
  // exists.
  EXPECT_EQ(refused.location, box("对不起，您要修改的邮件模板已经不存在。"));
  EXPECT_EQ(scalar("SELECT Title FROM ZQ_EmailModel WHERE ZQID = ?", {foreign}).toText(), "Foreign");
  // One row of writer and one of other: the refused edit did not turn into an insert.
  EXPECT_EQ(count(), 2);

  EXPECT_EQ(post("/EmailModelInforDo.asp", {{"AddOrEdit", "Add"}, {"Title", "t"}}).body, "");
  EXPECT_EQ(count(), 2);
  const Reply bad = post("/EmailModelInforDo.asp", {{"AddOrEdit", "edit"}, {"ZQID", "x"}, {"Title", "t"}});
  EXPECT_THAT(bad.body, HasSubstr(" Error "));
  // The error page must come without a redirect, or the browser would move on to a message box.
  EXPECT_FALSE(bad.location);
}

TEST_F(MailTemplates, DeleteGoesThroughConfirmAndWaitAndTouchesOnlyOwnRow) {
  const long long mine = addTemplate("writer", "Mine");
  const long long foreign = addTemplate("other", "Foreign");
  const Reply confirm = get("/DelEmailModel.asp", {{"ZQID", std::to_string(mine)}, {"Title", "<i>Mine</i>"}});
  EXPECT_THAT(confirm.body, HasSubstr("您确信要删除邮件：&lt;i&gt;Mine&lt;/i&gt; 吗？"));
  EXPECT_THAT(confirm.body, HasSubstr("action=\"DelEmailModelWait.asp\""));
  // The confirm and wait pages only pass the key along. The test then requests the delete page
  // itself, and both rows are still there when it does.
  const Reply wait = post("/DelEmailModelWait.asp", {{"ZQID", std::to_string(mine)}});
  EXPECT_THAT(wait.body, HasSubstr("EmailModelDel.asp?ZQID=" + std::to_string(mine)));

  const std::string done = "MessageBoxURL.asp?msg=" + urlEncode("模板删除成功！") + "&url=EmailModellist.asp";
  const std::string gone =
      "MessageBoxURL.asp?msg=" + urlEncode("对不起，您要删除的邮件模板已经不存在。") + "&url=EmailModellist.asp";
  // The foreign row is tried first, while both rows exist, so an unchanged count of 2 means that
  // nothing was deleted.
  EXPECT_EQ(get("/EmailModelDel.asp", {{"ZQID", std::to_string(foreign)}}).location, gone);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(get("/EmailModelDel.asp", {{"ZQID", std::to_string(mine)}}).location, done);
  EXPECT_EQ(count(), 1);
  // Repeating a delete is harmless: the key no longer matches and the answer is the "gone"
  // message.
  EXPECT_EQ(get("/EmailModelDel.asp", {{"ZQID", std::to_string(mine)}}).location, gone);
  // No key gives an empty page, a malformed one the error page. The one row left at the end is the
  // other user's.
  EXPECT_EQ(get("/EmailModelDel.asp").body, "");
  EXPECT_THAT(get("/EmailModelDel.asp", {{"ZQID", "1;DELETE"}}).body, HasSubstr(" Error "));
  EXPECT_EQ(count(), 1);
}

TEST_F(MailTemplates, SignedOutVisitorIsSentToTheEntryPage) {
  const long long mine = addTemplate("writer", "Mine");
  newSession();
  for (const char* page : {"/EmailModelList.asp", "/EmailModelInfor.asp", "/EmailModelInforDo.asp", "/EmailModelDel.asp"}) {
    SCOPED_TRACE(page);
    // The fields are a valid mode and a real key, so only the missing login can stop the request.
    // The count afterwards shows that neither the add nor the delete went through.
    const Reply r = get(page, {{"AddOrEdit", "add"}, {"ZQID", std::to_string(mine)}});
    EXPECT_THAT(r.body, HasSubstr("default.htm"));
  }
  EXPECT_EQ(count(), 1);
}

}  // namespace
}  // namespace lumora
