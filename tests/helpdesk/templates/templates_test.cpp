// The flow templates: the paged list with its default marks, the form, the
// save with its checks made again on the server, and the delete that takes
// the template's steps with it in one transaction.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::box;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;

// The list's own address as the save and the delete hand it to the message box. The comparison is
// exact, so its lower-case "list" has to stay, although the tests request the page as
// QA_FileModelList.asp.
constexpr std::string_view kList = "HelpDesk/QA_FileModellist.asp";

class Templates : public testkit::HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    signIn("keeper", {"CHKQAA09"});
  }
};

TEST_F(Templates, ListGoesByKeyWithEveryDefaultMarked) {
  // The first template gets order number 1 and the second 0, so sorting by order number would swap
  // them. Finding the first one earlier in the page proves that the list goes by key.
  const long long b = flowTemplate("后<b>", "1", 1);
  const long long a = flowTemplate("a&b", "1", 0);
  flowTemplate("无", "0", 5);
  exec("INSERT INTO QA_FileModel (ModelName, OrderNumber) VALUES ('空', 2)");
  // The mark is set to NULL explicitly, since the insert above may have picked up a column
  // default. A template without a mark must show a cross like one marked 0.
  exec("UPDATE QA_FileModel SET IsDefault = NULL WHERE ModelName = '空'");
  signIn("clerk");  // the list asks for no right
  const Reply r = get("/HelpDesk/QA_FileModelList.asp");
  EXPECT_LT(r.body.find("后&lt;b&gt;"), r.body.find("a&amp;b"));
  std::size_t ticks = 0, crosses = 0;
  for (std::size_t p = r.body.find("<b>√</b>"); p != std::string::npos; p = r.body.find("<b>√</b>", p + 1)) ++ticks;
  for (std::size_t p = r.body.find("<b>×</b>"); p != std::string::npos; p = r.body.find("<b>×</b>", p + 1)) ++crosses;
  // Both templates marked 1 get a tick, so the list doesn't assume a single default; the crosses
  // belong to the 0 and the NULL.
  EXPECT_EQ(ticks, 2u);
  EXPECT_EQ(crosses, 2u);
  EXPECT_THAT(r.body, HasSubstr("window.location.href='QA_ModelDis.asp?QAID=" + std::to_string(a) +
                                "&amp;ModelName=" + urlEncode("a&b") + "'"));
  EXPECT_THAT(r.body, HasSubstr("href=\"QA_FileModel.asp?AddOrEdit=edit&amp;QAID=" + std::to_string(b) + "\""));
  EXPECT_THAT(r.body, HasSubstr("href=\"QA_FileModelDelAlert.asp?QAID=" + std::to_string(a) + "&amp;ModelName=" +
                                urlEncode("a&b") + "\""));
  EXPECT_THAT(r.body, HasSubstr("<td align=\"center\" width=\"60\" nowrap><font color=\"#ff6000\"><b>默认流程</b>"));
  EXPECT_THAT(r.body, HasSubstr("第 1 / 1 页"));
}

TEST_F(Templates, FormPreselectsTheStoredMarkAndANewTemplateStartsOnNo) {
  // The quote in the name would end the value attribute early if the form didn't escape it.
  const long long t = flowTemplate("模板\"1", "1", 3);
  const Reply edit = get("/HelpDesk/QA_FileModel.asp", {{"AddOrEdit", "edit"}, {"QAID", std::to_string(t)}});
  EXPECT_THAT(edit.body, HasSubstr("修改请求处理流程模板"));
  EXPECT_THAT(edit.body, HasSubstr("模板名称<font color=\"red\">*</font>"));
  EXPECT_THAT(edit.body, HasSubstr("value=\"模板&quot;1\""));
  EXPECT_THAT(edit.body, HasSubstr("name=\"IsDefault\" value=\"1\" checked>是"));
  EXPECT_THAT(edit.body, HasSubstr("<textarea name=\"Remark\" cols=\"46\" rows=\"7\">"));
  EXPECT_THAT(edit.body, HasSubstr("alert(\"请填写请求处理流程模板名称\")"));
  const Reply add = get("/HelpDesk/QA_FileModel.asp", {{"AddOrEdit", "add"}});
  EXPECT_THAT(add.body, HasSubstr("新建请求处理流程模板"));
  EXPECT_THAT(add.body, HasSubstr("name=\"IsDefault\" value=\"0\" checked>否"));
  // The mode is matched by case, so "Add" opens nothing, and neither does an edit whose key is not
  // a number.
  for (const Fields& f : {Fields{{"AddOrEdit", "Add"}}, Fields{{"AddOrEdit", "edit"}, {"QAID", "a"}}})
    EXPECT_EQ(get("/HelpDesk/QA_FileModel.asp", f).body, "");
  signIn("clerk");
  EXPECT_EQ(get("/HelpDesk/QA_FileModel.asp", {{"AddOrEdit", "add"}}).body, "");
}

// One save and the whole table afterwards. When existing is true the post carries the key of the
// template made in the test, and the key field is ignored; otherwise key is posted as it stands,
// and an empty one means an add.
struct SaveCase {
  std::string name;
  bool existing;
  std::string key, modelName, order, isDefault;
  std::string msg;   // "" for the error report
  std::string rows;  // "name:order:default" by key
};

class TemplateSaves : public Templates, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(TemplateSaves, StoresOnlyWhatTheFormWouldSend) {
  const SaveCase& c = GetParam();
  // Every case starts from this one row, 旧:1:1, which is why the refused saves all expect exactly
  // that.
  const long long t = flowTemplate("旧", "1", 1);
  const Reply r = post("/HelpDesk/QA_FileModelDo.asp", {{"QAID", c.existing ? std::to_string(t) : c.key},
                                                       {"ModelName", c.modelName}, {"OrderNumber", c.order},
                                                       {"IsDefault", c.isDefault}, {"Remark", ""}});
  if (c.msg.empty()) {
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelqafilemodeld4.I_init"));
  } else {
    EXPECT_EQ(r.location, box("../MessageBoxURL.asp", c.msg, kList));
  }
  std::string rows;
  // Reading the full table rather than the saved row also catches a refused save that added a row,
  // or an accepted one that touched its neighbour.
  for (const db::Row& row : query("SELECT ModelName, OrderNumber, IsDefault FROM QA_FileModel ORDER BY QAID"))
    rows += (rows.empty() ? "" : ",") + row[0].toText() + ":" + row[1].toText() + ":" + row[2].toText();
  EXPECT_EQ(rows, c.rows);
}

// A second default leaves the first one marked, and clearing the mark on the only template leaves
// none; the save changes no other row in either case. A missing key gets a message and the way
// back to the list, while bad values end in the error report.
INSTANTIATE_TEST_SUITE_P(HelpDesk, TemplateSaves, ::testing::Values(
    SaveCase{"AddASecondDefault", false, "", "新", "2", "1", "新建请求处理流程模板成功", "旧:1:1,新:2:1"},
    SaveCase{"EditClearsItsOwnMark", true, "", "改", "0", "0", "更新请求处理流程模板成功", "改:0:0"},
    SaveCase{"GoneKey", false, "999", "改", "1", "0", "对不起，您要修改的请求处理流程模板已经不存在。", "旧:1:1"},
    SaveCase{"DefaultTwo", false, "", "新", "1", "2", "", "旧:1:1"},
    SaveCase{"DefaultMissing", false, "", "新", "1", "", "", "旧:1:1"},
    SaveCase{"Negative", false, "", "新", "-1", "0", "", "旧:1:1"},
    SaveCase{"OrderLetters", false, "", "新", "abc", "0", "", "旧:1:1"},
    SaveCase{"SixteenCharacters", false, "", "一二三四五六七八九十一二三四五六", "1", "0", "", "旧:1:1"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Templates, DeleteTakesTheTemplatesStepsOnly) {
  const long long s = stage("受理");
  const long long one = flowTemplate("一");
  const long long two = flowTemplate("二");
  // Two steps for the template to be deleted and one for the other, so the single step left at the
  // end must be checked by its ModelID as well as by the count.
  templateStep(one, 1, s);
  templateStep(one, 2, s);
  templateStep(two, 1, s);
  // A request flow copied from the template keeps its points.
  request("Q1", 0);
  point("Q1", 1, "a", s);
  const Reply r = get("/HelpDesk/QA_FileModelDel.asp", {{"QAID", std::to_string(one)}});
  EXPECT_EQ(r.location, box("../MessageBoxURL.asp", "请求处理流程模板删除成功！", kList));
  EXPECT_EQ(count("QA_FileModel"), 1);
  EXPECT_EQ(count("QA_FileModelDetail"), 1);
  EXPECT_EQ(count("QA_FileModelDetail", "ModelID = ?", {two}), 1);
  EXPECT_EQ(count("QA_Sequence"), 1);
  // A repeated delete finds no row and says so, instead of reporting success again.
  EXPECT_EQ(get("/HelpDesk/QA_FileModelDel.asp", {{"QAID", std::to_string(one)}}).location,
            box("../MessageBoxURL.asp", "对不起，您要删除的请求处理流程模板已经不存在。", kList));
  // The key must be a whole number: an empty one, letters and 1.5 all get an empty page.
  for (const char* bad : {"", "x", "1.5"}) EXPECT_EQ(get("/HelpDesk/QA_FileModelDel.asp", {{"QAID", bad}}).body, "");
}

TEST_F(Templates, FailedDeleteKeepsTheTemplateAndItsSteps) {
  const long long s = stage("受理");
  const long long one = flowTemplate("一");
  templateStep(one, 1, s);
  // Deleting the steps is made to fail. The template must survive as well, whichever of the two
  // the page deletes first, and that holds only if both deletes share one transaction.
  refuseDeletesFrom("QA_FileModelDetail");
  const Reply r = get("/HelpDesk/QA_FileModelDel.asp", {{"QAID", std::to_string(one)}});
  // A failure must not redirect, because the box would then report a result that never happened.
  EXPECT_FALSE(r.location.has_value());
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_EQ(count("QA_FileModel"), 1);
  EXPECT_EQ(count("QA_FileModelDetail"), 1);
}

TEST_F(Templates, DeletePromptAndWait) {
  newSession();
  // No template was stored in this test, so both pages work from the posted or linked values
  // alone. The name is escaped in the question and again in the hidden field.
  const Reply prompt = get("/HelpDesk/QA_FileModelDelAlert.asp", {{"QAID", "4"}, {"ModelName", "\"><b>"}});
  EXPECT_THAT(prompt.body, HasSubstr("您确信要删除请求处理流程模板：&quot;&gt;&lt;b&gt;吗？"));
  EXPECT_THAT(prompt.body, HasSubstr("name=\"ModelName\" value=\"&quot;&gt;&lt;b&gt;\""));
  const Reply wait = post("/HelpDesk/QA_FileModelDelWait.asp", {{"QAID", "4"}, {"ModelName", "n"}});
  // The closing quote right after the key shows that the name is dropped here; the wait page for
  // steps passes its name on.
  EXPECT_THAT(wait.body, HasSubstr("content=\"0;url=QA_FileModelDel.asp?QAID=4\""));
}

}  // namespace
}  // namespace lumora
