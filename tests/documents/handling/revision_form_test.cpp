// The revision form: what it starts from (the document, or the handler's
// record at the current point), the point it carries, its files and who
// may open it.
#include <gmock/gmock.h>

#include "tests/documents/handling/handling_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class RevisionForm : public testkit::HandlingTest {
 protected:
  void SetUp() override {
    HandlingTest::SetUp();
    document("GW-1", "<原>标题");
    first_ = point("GW-1", 1, "li");
    second_ = point("GW-1", 2, "li*wang");
    at("GW-1", second_);
    signIn("li");
  }
  Reply form() { return get("/OD_FeedBack.asp", {{"ODNumber", "GW-1"}}); }
  std::string editorStart() { return session().get("MyEditContent").toText(); }
  long long first_ = 0, second_ = 0;
};

TEST_F(RevisionForm, WithoutARecordStartsFromTheDocument) {
  record("GW-1", "li", first_, "1", "初审");  // an earlier point's record does not count
  const Reply r = form();
  EXPECT_EQ(editorStart(), "<p>原文</p>");
  EXPECT_THAT(r.body, HasSubstr("公文反馈【公文编号：GW-1  公文标题：&lt;原&gt;标题 】"));
  EXPECT_THAT(r.body, HasSubstr("name=\"ODSubject\" id=\"ODSubject\" class=\"longtext\" size=\"50\" maxlength=\"25\" value=\"\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"CurrentStag\" value=\"" + std::to_string(second_) + "\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"C\" checked>"));
  EXPECT_THAT(r.body, Not(HasSubstr("DelAttach1")));
  EXPECT_THAT(r.body, HasSubstr("action=\"OD_FeedBackDo.asp\" enctype=\"multipart/form-data\""));
}

TEST_F(RevisionForm, TheRecordAtTheCurrentPointFillsItWithItsFiles) {
  const long long own = record("GW-1", "li", second_, "0", "改\"后");
  exec("UPDATE OD_Accept SET ODContent = '', ODIdea = '</textarea><b>' WHERE ODID = ?", {own});
  attachment(own, 3, "x-A-3.doc", "OD", true, "第三");
  attachment(own, 1, "x-A-1.doc", "OD", true, "第一<");
  attachment(own, 2, "q-A-2.doc", "QA");  // a help-desk record with the same key
  const Reply r = form();
  EXPECT_EQ(editorStart(), "");  // an empty saved body stays empty
  EXPECT_THAT(r.body, HasSubstr("value=\"改&quot;后\""));
  EXPECT_THAT(r.body, HasSubstr(">&lt;/textarea&gt;&lt;b&gt;</textarea>"));
  EXPECT_THAT(r.body, HasSubstr("公文标题：&lt;原&gt;标题 】"));
  EXPECT_THAT(r.body, HasSubstr("value=\"C\" checked>"));
  // Each field of a listed file carries its name as its id as well.
  const auto one = r.body.find("<input type=\"checkbox\" name=\"DelAttach1\" id=\"DelAttach1\" value=\"1\">删除附件1"
                               "<input type=\"hidden\" name=\"DelFile1\" id=\"DelFile1\" value=\"x-A-1.doc\">"
                               "<input type=\"hidden\" name=\"AttachOAID1\" id=\"AttachOAID1\"");
  const auto two = r.body.find("删除附件2<input type=\"hidden\" name=\"DelFile2\" id=\"DelFile2\" value=\"x-A-3.doc\">");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, two);
  EXPECT_THAT(r.body, HasSubstr(">第一&lt;</span>"));
  EXPECT_THAT(r.body, Not(HasSubstr("q-A-2.doc")));
}

TEST_F(RevisionForm, OpensOnlyAKnownDocumentTheUserMaySee) {
  session().set("MyEditContent", "kept");
  signIn("stranger");
  EXPECT_EQ(form().body, "");
  signIn("li");
  EXPECT_EQ(get("/OD_FeedBack.asp", {{"ODNumber", "GW-9"}}).body, "");
  EXPECT_EQ(editorStart(), "kept");
  signIn("clerk");  // the author
  EXPECT_THAT(form().body, HasSubstr("form1"));
}

TEST_F(RevisionForm, AFinishedFlowStillShowsTheForm) {
  at("GW-1", -1);
  record("GW-1", "li", -1, "0", "结束后");
  EXPECT_THAT(form().body, HasSubstr("value=\"结束后\""));
}

}  // namespace
}  // namespace lumora
