// The work stages: the paged list, the form, the save with its server-side
// checks, and the three-step delete that keeps stages a flow still names.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

std::string box(std::string_view page, std::string_view msg, std::string_view url = {}) {
  std::string out = std::string(page) + "?msg=" + urlEncode(msg);
  if (!url.empty()) out += "&url=" + std::string(url);
  return out;
}

// Counts the places where the text starts, moving on by one character, so overlapping matches
// count too: "aa" occurs twice in "aaa". The row markers below cannot overlap themselves.
std::size_t count(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

// Each test begins signed in as admin with the right to the work stages; a test about another
// account or none changes that itself.
class WorkStages : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("admin", {"CHKODC03"});
  }
  // Writes the row directly, without the save page and its checks, so a test can store names and
  // orders of its own choice. The key is read straight after the insert, before another insert
  // could replace it.
  long long addStage(const std::string& name, long long order, const std::string& remark = "") {
    exec("INSERT INTO OD_WorkStag (StagName, OrderNumber, Remark) VALUES (?, ?, ?)", {name, order, remark});
    return db().lastInsertId("OD_WorkStag").toInt64();
  }
  // These two fragments tell a row with a stage from a filler row, so their counts give the
  // make-up of a page. A change to the row markup must be made here as well.
  static constexpr std::string_view kDataRow = "<td align=\"left\" nowrap>&nbsp;";
  static constexpr std::string_view kBlankRow = "'#ffffff'\"><td align=\"center\">&nbsp;&nbsp;</td>";
};

// The start value is text because it is sent as the browser would send it, including values that
// are no number. In each case shown and blanks add up to the nine rows of a full page.
struct PageCase {
  std::string name;
  int stages;
  std::string start;
  std::size_t shown, blanks;
  std::string footer;
};

TEST_F(WorkStages, ListPagesInTheDatabase) {
  // Ten stages at nine to a page make two pages, the second with one stage and eight fillers. A
  // start past the end is brought back to the last page; zero, a negative number and text that is
  // no number all give the first.
  const PageCase cases[] = {
      {"Empty", 0, "", 0, 9, "没有记录"},
      {"OneFullPage", 9, "", 9, 0, "第 1 / 1 页"},
      {"SecondPage", 10, "2", 1, 8, "第 2 / 2 页"},
      {"ZeroIsFirst", 10, "0", 9, 0, "第 1 / 2 页"},
      {"BeyondTheEndIsTheLast", 10, "3", 1, 8, "第 2 / 2 页"},
      {"NotANumberIsFirst", 10, "x'1", 9, 0, "第 1 / 2 页"},
      {"NegativeIsFirst", 10, "-1", 9, 0, "第 1 / 2 页"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM OD_WorkStag");
    // Inserted in reverse, so only the ORDER BY puts them in order.
    for (int i = c.stages; i >= 1; --i) addStage("点" + std::to_string(i), i * 10);
    // The start value goes in as a form field here and as a query parameter after the loop; both
    // must select the page.
    const std::string body = post("/OD_WorkStagList.asp", {{"start", c.start}}).body;
    EXPECT_EQ(count(body, kDataRow), c.shown);
    EXPECT_EQ(count(body, kBlankRow), c.blanks);
    EXPECT_THAT(body, HasSubstr(c.footer));
  }
  // Relies on the ten stages left by the last case of the loop, so a case added at the end must
  // leave ten as well. Stage 10 has order 100 and is therefore alone on page two.
  const std::string last = get("/OD_WorkStagList.asp", {{"start", "2"}}).body;
  EXPECT_THAT(last, HasSubstr("&nbsp;点10&nbsp;"));
  EXPECT_THAT(last, HasSubstr("name=\"prevPg\" value=\"1\""));
  // The next page is simply the current one plus one, even when there is no page three.
  EXPECT_THAT(last, HasSubstr("name=\"nextPg\" value=\"3\""));
  // Despite its name the field carries the number of pages: two here, not ten stages.
  EXPECT_THAT(last, HasSubstr("name=\"totalRecord\" value=\"2\""));
}

TEST_F(WorkStages, EmptyListFooterFields) {
  // The page is asked for in another letter case than in the other tests, the form that the save
  // and delete pages use in their redirects.
  const std::string body = get("/OD_WorkStaglist.asp").body;
  // An empty list still counts as being on page one while the last page is zero, so previous is 0
  // and next is 2.
  for (const char* field : {"name=\"start\" value=\"1\"", "name=\"currentPg\" value=\"1\"",
                            "name=\"lastPg\" value=\"0\"", "name=\"prevPg\" value=\"0\"",
                            "name=\"nextPg\" value=\"2\"", "name=\"totalRecord\" value=\"0\"",
                            "name=\"action\" value=\"search\""})
    EXPECT_THAT(body, HasSubstr(field));
  EXPECT_THAT(body, HasSubstr("OD_WorkStag.asp?AddOrEdit=add"));
}

TEST_F(WorkStages, RowsPerPageComeFromTheSettingsAndAreAtLeastOne) {
  for (int i = 1; i <= 3; ++i) addStage("点" + std::to_string(i), i);
  // The setting belongs to the signed-in account. Zero rows would leave no page size to divide by,
  // so it must act as one: three stages then make three pages.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('admin', 0)");
  const std::string body = get("/OD_WorkStagList.asp").body;
  EXPECT_EQ(count(body, kDataRow), 1u);
  EXPECT_THAT(body, HasSubstr("第 1 / 3 页"));
}

TEST_F(WorkStages, ListRowsAreEncodedAndLinked) {
  // The name contains the characters that matter in HTML and in an address, so each place it is
  // written to needs its own encoding.
  const long long id = addStage("a&\"<b>", 1, "备注不显示");
  const std::string body = get("/OD_WorkStagList.asp").body;
  EXPECT_THAT(body, HasSubstr("&nbsp;a&amp;&quot;&lt;b&gt;&nbsp;"));
  // Inside the link the name is percent-encoded as a parameter, while the ampersand between the
  // parameters is written for an HTML attribute. The visible cell above has HTML encoding only.
  EXPECT_THAT(body, HasSubstr("href=\"OD_WorkStag.asp?AddOrEdit=edit&amp;ODID=" + std::to_string(id) + "\""));
  EXPECT_THAT(body, HasSubstr("href=\"OD_WorkStagDelAlert.asp?ODID=" + std::to_string(id) +
                              "&amp;StagName=a%26%22%3Cb%3E\""));
  // The remark is stored but belongs to the form, not to the list.
  EXPECT_THAT(body, Not(HasSubstr("备注不显示")));
}

TEST_F(WorkStages, PagesNeedTheRight) {
  const long long id = addStage("点", 1);
  // Signs in again as an account that holds only the right to the numbering rule.
  signIn("clerk", {"CHKODC02"});
  for (const char* page : {"/OD_WorkStagList.asp", "/OD_WorkStag.asp"})
    EXPECT_EQ(get(page, {{"AddOrEdit", "add"}}).body, "") << page;
  // The posted fields would make a valid stage, so only the missing right can be the reason for
  // the empty answer.
  EXPECT_EQ(post("/OD_WorkStagDo.asp", {{"ODID", ""}, {"StagName", "新"}, {"OrderNumber", "1"}}).body, "");
  EXPECT_EQ(get("/OD_WorkStagDel.asp", {{"ODID", std::to_string(id)}}).body, "");
  // The one row is the stage added above: an accepted save would have added a second, and an
  // accepted delete would have removed it.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_WorkStag").toInt64(), 1);
}

TEST_F(WorkStages, FormModes) {
  // A closing tag inside the remark would end the text area early if it were written unencoded,
  // and the rest would land in the page.
  const long long id = addStage("拟稿", 3, "说明</textarea>");
  const std::string edit = get("/OD_WorkStag.asp", {{"AddOrEdit", "edit"}, {"ODID", std::to_string(id)}}).body;
  EXPECT_THAT(edit, HasSubstr("修改工作点"));
  EXPECT_THAT(edit, HasSubstr("name=\"ODID\" value=\"" + std::to_string(id) + "\""));
  EXPECT_THAT(edit, HasSubstr("name=\"StagName\" class=\"longtext\" maxlength=\"15\" value=\"拟稿\""));
  EXPECT_THAT(edit, HasSubstr("name=\"OrderNumber\" class=\"longtext\" value=\"3\""));
  EXPECT_THAT(edit, HasSubstr(">说明&lt;/textarea&gt;</textarea>"));
  const std::string add = get("/OD_WorkStag.asp", {{"AddOrEdit", "add"}}).body;
  EXPECT_THAT(add, HasSubstr("新建工作点"));
  // The empty key is what tells the save page to create a stage; the edit form carries the number
  // of an existing one.
  EXPECT_THAT(add, HasSubstr("name=\"ODID\" value=\"\""));
  // The mode is compared exactly, so another letter case counts as unknown and gives an empty
  // page, as no mode does.
  for (const char* mode : {"Add", "EDIT", ""})
    EXPECT_EQ(get("/OD_WorkStag.asp", {{"AddOrEdit", mode}}).body, "") << mode;
}

// An empty refusal means that the save succeeds, and only then is stored compared. The zeros in
// the refused cases are placeholders.
struct SaveCase {
  std::string name, stagName, order;
  std::string refusal;  // "" when saved
  long long stored;
};

TEST_F(WorkStages, SaveChecksWhatTheFormChecks) {
  // The name is checked before the number, so with both empty only the name is reported. The limit
  // counts characters, not bytes: fifteen Chinese characters pass and sixteen are refused. A
  // fraction is cut off, 1.5 becoming 1, but 12a is refused as a whole and not read as 12.
  const SaveCase cases[] = {
      {"Plain", "收文", "4", "", 4},
      {"Zero", "收文", "0", "", 0},
      {"FractionDropped", "收文", "1.5", "", 1},
      {"FifteenChars", "一二三四五六七八九十一二三四五", "2", "", 2},
      {"NoName", "", "4", "请填写工作点名称", 0},
      {"NameBeforeNumber", "", "", "请填写工作点名称", 0},
      {"TooLong", "一二三四五六七八九十一二三四五六", "2", "工作点名称不能超过15个字", 0},
      {"NoNumber", "收文", "", "请输入合法工作点序号。", 0},
      {"Letters", "收文", "abc", "请输入合法工作点序号，工作点序号必须是数字形式。", 0},
      {"DigitsThenLetters", "收文", "12a", "请输入合法工作点序号，工作点序号必须是数字形式。", 0},
      {"Negative", "收文", "-1", "请输入合法工作点序号，工作点序号不能为负数。", 0},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The queries below have no condition, so the stage of the previous case must be gone before
    // this one is saved.
    exec("DELETE FROM OD_WorkStag");
    const Reply reply = post("/OD_WorkStagDo.asp",
                             {{"ODID", ""}, {"StagName", c.stagName}, {"OrderNumber", c.order}, {"Remark", ""}});
    if (c.refusal.empty()) {
      // A success leads on to the list, while a refusal goes to the other message page without a
      // target.
      EXPECT_EQ(reply.location, box("MessageBoxURL.asp", "新建工作点成功", "OD_WorkStaglist.asp"));
      EXPECT_EQ(scalar("SELECT OrderNumber FROM OD_WorkStag").toInt64(), c.stored);
      EXPECT_EQ(scalar("SELECT Remark FROM OD_WorkStag").toText(), "");
    } else {
      EXPECT_EQ(reply.location, box("MessageBoxReturn.asp", c.refusal));
      EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_WorkStag").toInt64(), 0);
    }
  }
}

TEST_F(WorkStages, EditChangesThatStageAndAGoneStageIsReported) {
  const long long id = addStage("旧", 1);
  // The second stage shows that the update is limited to the posted key.
  const long long other = addStage("别的", 2);
  const Reply updated = post("/OD_WorkStagDo.asp", {{"ODID", std::to_string(id)}, {"StagName", "新"},
                                                    {"OrderNumber", "2"}, {"Remark", "r"}});
  EXPECT_EQ(updated.location, box("MessageBoxURL.asp", "更新工作点成功", "OD_WorkStaglist.asp"));
  EXPECT_EQ(scalar("SELECT StagName FROM OD_WorkStag WHERE ODID = ?", {id}).toText(), "新");
  EXPECT_EQ(scalar("SELECT StagName FROM OD_WorkStag WHERE ODID = ?", {other}).toText(), "别的");

  // Removes the stage between showing the form and saving it, as another user could. The save must
  // report this and must not create the stage anew, so only the other one remains.
  exec("DELETE FROM OD_WorkStag WHERE ODID = ?", {id});
  const Reply gone = post("/OD_WorkStagDo.asp", {{"ODID", std::to_string(id)}, {"StagName", "新"},
                                                 {"OrderNumber", "2"}});
  EXPECT_EQ(gone.location, box("MessageBoxURL.asp", "对不起，您要修改的工作点已经不存在。", "OD_WorkStaglist.asp"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_WorkStag").toInt64(), 1);
}

TEST_F(WorkStages, ConfirmAndWaitCarryTheKeyEncoded) {
  newSession();  // neither page needs a sign-in
  const std::string confirm =
      get("/OD_WorkStagDelAlert.asp", {{"ODID", "7"}, {"StagName", "<b>\"x\""}}).body;
  EXPECT_THAT(confirm, HasSubstr("您确信要删除工作点：&lt;b&gt;&quot;x&quot;吗？"));
  EXPECT_THAT(confirm, HasSubstr("action=\"OD_WorkStagDelWait.asp\""));
  EXPECT_THAT(confirm, HasSubstr("name=\"ODID\" value=\"7\""));
  EXPECT_THAT(confirm, HasSubstr("name=\"StagName\" value=\"&lt;b&gt;&quot;x&quot;\""));
  EXPECT_THAT(get("/OD_WorkStagDelAlert.asp").body, HasSubstr("您确信要删除工作点：吗？"));
  // The key contains an ampersand and an equals sign. Encoded, it stays one value of ODID;
  // unencoded, it would add a parameter x to the delete address.
  const std::string wait = post("/OD_WorkStagDelWait.asp", {{"ODID", "7&x=1"}, {"StagName", "n"}}).body;
  EXPECT_THAT(wait, HasSubstr("content=\"0;url=OD_WorkStagDel.asp?ODID=7%26x%3D1\""));
  // The name serves only the question to the user; the delete step is given the key alone.
  EXPECT_THAT(wait, Not(HasSubstr("StagName")));
}

TEST_F(WorkStages, DeleteKeepsStagesThatFlowsStillName) {
  const long long free = addStage("空闲", 1);
  const long long inTemplate = addStage("模板用", 2);
  const long long inFlow = addStage("公文用", 3);
  // Either reference is enough to keep a stage: a step of a template or a point in the flow of a
  // document. One stage of each kind is tested, so both lookups have to work.
  exec("INSERT INTO OD_FileModelDetail (ModelID, WorkStag, UserList, OrderNumber) VALUES (1, ?, 'a', 1)", {inTemplate});
  exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, OrderNumber) VALUES ('n1', ?, 'a', 1)", {inFlow});
  const std::string list = "OD_WorkStaglist.asp";
  for (const long long used : {inTemplate, inFlow}) {
    EXPECT_EQ(get("/OD_WorkStagDel.asp", {{"ODID", std::to_string(used)}}).location,
              box("MessageBoxURL.asp", "该工作点正在被流程模板或公文流程使用，不能删除！", list));
  }
  EXPECT_EQ(get("/OD_WorkStagDel.asp", {{"ODID", std::to_string(free)}}).location,
            box("MessageBoxURL.asp", "工作点删除成功！", list));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_WorkStag").toInt64(), 2);
  // A second delete of the same key, or a key that names nothing, deletes
  // nothing more and says so.
  for (const std::string key : {std::to_string(free), std::string("999")})
    EXPECT_EQ(get("/OD_WorkStagDel.asp", {{"ODID", key}}).location,
              box("MessageBoxURL.asp", "对不起，您要删除的工作点已经不存在。", list));
  // A key that is no number is not looked up as a stage: the answer is empty and has no redirect.
  // A number without a stage, such as 999 above, is reported in the message box instead.
  for (const char* bad : {"", "1 OR 1=1", "abc"}) {
    const Reply reply = get("/OD_WorkStagDel.asp", {{"ODID", bad}});
    EXPECT_EQ(reply.body, "") << bad;
    EXPECT_FALSE(reply.location.has_value()) << bad;
  }
  // The two stages in use have survived all the attempts, including the condition written as a
  // key.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_WorkStag").toInt64(), 2);
}

}  // namespace
}  // namespace lumora
