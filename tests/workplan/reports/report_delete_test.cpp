// The report delete chain: the confirmation names the report encoded and
// carries its key, the wait page moves on, the delete takes the author's
// report with its own attachments only.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Report 5 has two attachment rows under the same owner key, one of type 2 and one of type 1. Only
// type 2 belongs to the report, so a delete that filtered by key alone would take one row and one
// file too many.
class ReportDelete : public PlanTest {
 protected:
  void SetUp() override {
    PlanTest::SetUp();
    plan(5, 0, "五");
    report(5, 5, 1, "clerk");
    attachment(5, "2", 1, "5-2-1-a.txt");
    attachment(5, "1", 1, "5-1-1.txt");
    signIn("clerk");
  }
};

TEST_F(ReportDelete, TheChainEndsWithTheReportAndItsAttachmentsGone) {
  // The confirmation does not check the key; it puts it into the field encoded, so the quote in
  // 5"x cannot end the value attribute.
  const Reply box = get("/workplan/OA_ProjectDelAlert.asp", {{"ZQID", "5\"x"}, {"Subject", "<b>报告</b>"}});
  EXPECT_THAT(box.body, HasSubstr("您确信要删除工作报告：&lt;b&gt;报告&lt;/b&gt;"));
  EXPECT_THAT(box.body, HasSubstr("该工作报告的附件。"));
  EXPECT_THAT(box.body, HasSubstr("value=\"5&quot;x\""));
  EXPECT_THAT(box.body, HasSubstr("action=\"OA_ProjectDelWait.asp\""));
  const Reply wait = post("/workplan/OA_ProjectDelWait.asp", {{"ZQID", "5"}});
  EXPECT_THAT(wait.body, HasSubstr("OA_ProjectDel.asp?ZQID=5"));
  EXPECT_THAT(wait.body, HasSubstr("系统正在删除，请稍候... "));
  const Reply del = get("/workplan/OA_ProjectDel.asp", {{"ZQID", "5"}});
  ASSERT_TRUE(del.location);
  // The msg parameter is the UTF-8 text 删除成功！ percent-encoded.
  EXPECT_EQ(*del.location, "../MsgSessionURL.asp?msg=%E5%88%A0%E9%99%A4%E6%88%90%E5%8A%9F%EF%BC%81");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_WorkPlan_Report").toInt64(), 0);
  EXPECT_THAT(column("SELECT FileName FROM OA_ProAttachments"), ElementsAre("5-1-1.txt"));
  EXPECT_THAT(files(), ElementsAre("5-1-1.txt"));
}

// A request without a key gets a message, while a key that names no report ends with an empty page
// and no redirect. The text 5 OR 1=1 starts with the key of the stored report, so the final count
// proves that it was not read as 5.
TEST_F(ReportDelete, AMissingKeyIsToldAndAnUnknownOneEndsBlank) {
  EXPECT_EQ(get("/workplan/OA_ProjectDel.asp").body, "您要删除的工作报告已经不存在！");
  for (const char* key : {"99", "5 OR 1=1"}) {
    SCOPED_TRACE(key);
    const Reply r = get("/workplan/OA_ProjectDel.asp", {{"ZQID", key}});
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location);
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_WorkPlan_Report").toInt64(), 1);
}

}  // namespace
}  // namespace lumora::testkit
