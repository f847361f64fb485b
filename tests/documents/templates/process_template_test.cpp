// Process templates: the head's form and checked save, the paged list that
// needs the keepers' right, and the delete of a template with its work
// points in one transaction.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests the process-template pages and checks both the reply and the rows left in the database.
// SetUp signs in a keeper with CHKODC04, the helpers seed templates and points by direct inserts,
// and each test then sends a get or post and compares the redirect, the body or a row count. The
// expected redirects come from box, which encodes the message but appends the return address as it
// stands, and leaves out the url parameter when no address is given. A refused or failed request
// is checked against the tables too, since the reply alone would not show that the data stayed.
std::string box(std::string_view page, std::string_view msg, std::string_view url = {}) {
  std::string out = std::string(page) + "?msg=" + urlEncode(msg);
  if (!url.empty()) out += "&url=" + std::string(url);
  return out;
}

class ProcessTemplates : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("keeper", {"CHKODC04"});
  }
  // The key is read from the last insert, so no other insert may come between the two statements.
  // With the default order, templates made in a loop all share number 1.
  long long addTemplate(const std::string& name, long long order = 1) {
    exec("INSERT INTO OD_FileModel (ModelName, OrderNumber, Remark) VALUES (?, ?, '')", {name, order});
    return db().lastInsertId("OD_FileModel").toInt64();
  }
  void addPoint(long long model, long long order) {
    exec("INSERT INTO OD_FileModelDetail (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES (?, 1, 'a', '0', '0', ?)", {model, order});
  }
  long long points(long long model) {
    return scalar("SELECT COUNT(*) FROM OD_FileModelDetail WHERE ModelID = ?", {model}).toInt64();
  }
};

TEST_F(ProcessTemplates, FormAndSave) {
  const std::string add = get("/OD_FileModel.asp", {{"AddOrEdit", "add"}}).body;
  EXPECT_THAT(add, HasSubstr("新建流程模板"));
  EXPECT_THAT(add, HasSubstr("action=\"OD_FileModelDo.asp\""));
  EXPECT_THAT(add, HasSubstr("alert(\"请填写流程模板名称\")"));
  EXPECT_THAT(add, HasSubstr("name=\"ModelName\" class=\"longtext\" maxlength=\"15\" value=\"\""));
  // The mode is matched with its case: "Add" gives a blank page where "add" gives the form.
  EXPECT_EQ(get("/OD_FileModel.asp", {{"AddOrEdit", "Add"}}).body, "");

  // An empty ODID asks for a new template. The name holds both quotes and angle brackets, so it
  // tests the insert here and the attribute encoding when the form is read back below.
  const Reply created = post("/OD_FileModelDo.asp",
                             {{"ODID", ""}, {"ModelName", "发文'\"<>"}, {"OrderNumber", "7"}, {"Remark", "r"}});
  EXPECT_EQ(created.location, box("MessageBoxURL.asp", "新建流程模板成功", "OD_FileModellist.asp"));
  const long long id = scalar("SELECT ODID FROM OD_FileModel").toInt64();
  const std::string edit = get("/OD_FileModel.asp", {{"AddOrEdit", "edit"}, {"ODID", std::to_string(id)}}).body;
  EXPECT_THAT(edit, HasSubstr("修改流程模板"));
  EXPECT_THAT(edit, HasSubstr("value=\"发文&#39;&quot;&lt;&gt;\""));

  const Reply updated = post("/OD_FileModelDo.asp",
                             {{"ODID", std::to_string(id)}, {"ModelName", "收文"}, {"OrderNumber", "2"}});
  EXPECT_EQ(updated.location, box("MessageBoxURL.asp", "更新流程模板成功", "OD_FileModellist.asp"));
  EXPECT_EQ(scalar("SELECT ModelName FROM OD_FileModel").toText(), "收文");

  // A negative number is refused through the return box, which has no onward address, so box gets
  // no url here.
  const Reply refused = post("/OD_FileModelDo.asp", {{"ODID", ""}, {"ModelName", "x"}, {"OrderNumber", "-3"}});
  EXPECT_EQ(refused.location, box("MessageBoxReturn.asp", "请输入合法流程模板序号，流程模板序号不能为负数。"));

  // A template deleted meanwhile does not come back without its points.
  exec("DELETE FROM OD_FileModel");
  const Reply gone = post("/OD_FileModelDo.asp", {{"ODID", std::to_string(id)}, {"ModelName", "收文"}, {"OrderNumber", "2"}});
  EXPECT_EQ(gone.location, box("MessageBoxURL.asp", "对不起，您要修改的流程模板已经不存在。", "OD_FileModellist.asp"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_FileModel").toInt64(), 0);
}

TEST_F(ProcessTemplates, ListPagesAndLinksEachTemplate) {
  // Ten templates and the one below make eleven, enough to spill onto a second page.
  for (int i = 1; i <= 10; ++i) addTemplate("模板" + std::to_string(i));
  const long long amp = addTemplate("a&b'c");
  const std::string first = get("/OD_FileModelList.asp").body;
  // The trailing space entity matters: without it this text would also match inside 模板10, and the
  // check on the next line could not tell the two apart.
  EXPECT_THAT(first, HasSubstr("&nbsp;模板1&nbsp;"));
  EXPECT_THAT(first, Not(HasSubstr("&nbsp;模板10&nbsp;")));
  EXPECT_THAT(first, HasSubstr("第 1 / 2 页"));
  const std::string second = post("/OD_FileModelList.asp", {{"start", "2"}}).body;
  EXPECT_THAT(second, HasSubstr("&nbsp;模板10&nbsp;"));
  EXPECT_THAT(second, HasSubstr("&nbsp;a&amp;b'c&nbsp;"));
  const std::string id = std::to_string(amp);
  // The name reaches the chart and the confirmation whole.
  EXPECT_THAT(second, HasSubstr("window.location.href='OD_ModelDis.asp?ODID=" + id + "&amp;ModelName=a%26b%27c'"));
  // Two encodings are stacked. Inside the name, & becomes %26 and the apostrophe %27, so neither
  // can end the parameter or the quoted script string; the & between parameters becomes &amp;
  // because the address sits in an HTML attribute.
  EXPECT_THAT(second, HasSubstr("href=\"OD_FileModelDelAlert.asp?ODID=" + id + "&amp;ModelName=a%26b%27c\""));
  EXPECT_THAT(second, HasSubstr("href=\"OD_FileModel.asp?AddOrEdit=edit&amp;ODID=" + id + "\""));
  EXPECT_THAT(second, HasSubstr("OD_FileModel.asp?AddOrEdit=add"));
}

TEST_F(ProcessTemplates, ListChartAndChangesNeedTheRight) {
  const long long id = addTemplate("模板");
  addPoint(id, 1);
  // The rights on either side of CHKODC04 must not open these pages.
  signIn("clerk", {"CHKODC03", "CHKODC05"});
  EXPECT_EQ(get("/OD_FileModelList.asp").body, "");
  EXPECT_EQ(get("/OD_ModelDis.asp", {{"ODID", std::to_string(id)}}).body, "");
  EXPECT_EQ(get("/OD_FileModel.asp", {{"AddOrEdit", "add"}}).body, "");
  EXPECT_EQ(get("/OD_FileModelDel.asp", {{"ODID", std::to_string(id)}}).body, "");
  // A blank body does not prove that the delete was held back, so the point and the template are
  // counted as well.
  EXPECT_EQ(points(id), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_FileModel").toInt64(), 1);
}

TEST_F(ProcessTemplates, DeleteTakesTheTemplateWithItsPointsOnly) {
  const long long gone = addTemplate("删");
  const long long kept = addTemplate("留");
  for (int i = 1; i <= 4; ++i) addPoint(gone, i);
  // The other template has a point of its own, so a delete that forgot to filter by ModelID would
  // show up as zero here.
  addPoint(kept, 1);
  const Reply reply = get("/OD_FileModelDel.asp", {{"ODID", std::to_string(gone)}});
  EXPECT_EQ(reply.location, box("MessageBoxURL.asp", "流程模板删除成功！", "OD_FileModellist.asp"));
  EXPECT_EQ(points(gone), 0);
  EXPECT_EQ(points(kept), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_FileModel").toInt64(), 1);
  // A key that is empty or not a plain number gives a blank page, not a message box.
  for (const char* bad : {"", "x", "1;2"})
    EXPECT_EQ(get("/OD_FileModelDel.asp", {{"ODID", bad}}).body, "") << bad;
}

TEST_F(ProcessTemplates, AFailedDeleteKeepsTheTemplateAndItsPoints) {
  const long long id = addTemplate("模板");
  addPoint(id, 1);
  addPoint(id, 2);
  // The points' delete fails after the template's row has gone in the
  // same transaction.
  if (db().engine() == "postgresql") {
    // PostgreSQL triggers need a function, while the other branch can raise inside the trigger
    // body. The trigger sits on the points table, so deleting the template's own row still
    // succeeds.
    exec("CREATE FUNCTION lumora_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"
         " LANGUAGE plpgsql");
    exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON OD_FileModelDetail"
         " FOR EACH ROW EXECUTE FUNCTION lumora_refuse()");
  } else {
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open, so the
    // template's row comes back only if the page rolls back.
    exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON OD_FileModelDetail"
         " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  const Reply reply = get("/OD_FileModelDel.asp", {{"ODID", std::to_string(id)}});
  EXPECT_FALSE(reply.location.has_value());
  EXPECT_THAT(reply.body, HasSubstr(" Error "));
  EXPECT_THAT(reply.body, Not(HasSubstr("流程模板删除成功")));
  // Both counts are needed: the template shows that the earlier delete was undone, the points that
  // none were lost.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_FileModel WHERE ODID = ?", {id}).toInt64(), 1);
  EXPECT_EQ(points(id), 2);
}

TEST_F(ProcessTemplates, ConfirmAndWaitPages) {
  // No signIn follows the new session, so both pages answer without the right. No template 4 is
  // added either: the name shown is the one in the request.
  newSession();
  const std::string confirm = get("/OD_FileModelDelAlert.asp", {{"ODID", "4"}, {"ModelName", "\"><b>"}}).body;
  EXPECT_THAT(confirm, HasSubstr("您确信要删除流程模板：&quot;&gt;&lt;b&gt;吗？"));
  EXPECT_THAT(confirm, HasSubstr("name=\"ModelName\" value=\"&quot;&gt;&lt;b&gt;\""));
  EXPECT_THAT(confirm, HasSubstr("action=\"OD_FileModelDelWait.asp\""));
  const std::string wait = post("/OD_FileModelDelWait.asp", {{"ODID", "4"}, {"ModelName", "n"}}).body;
  // The wait page moves on after zero seconds and passes just the key, without the name.
  EXPECT_THAT(wait, HasSubstr("content=\"0;url=OD_FileModelDel.asp?ODID=4\""));
}

}  // namespace
}  // namespace lumora
