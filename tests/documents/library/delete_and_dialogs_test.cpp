// The delete chain (only the author deletes, files go with the rows), the
// search condition dialog (no login, today's date) and the folder picker
// (offered folders follow the rights, names are safe in the click script).
#include <gmock/gmock.h>

#include "tests/documents/library/library_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests the delete page, its confirm and wait pages, and two dialogs as a browser would, then
// compares the answer with what is left in the tables and the upload folder. SetUp puts two
// documents by different authors into folder 12 before each delete test, so a deletion can be
// shown to leave the neighbour's row and file alone. The dialog tests start from the fixture's
// folder tree alone.
class DocumentDelete : public librarytest::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    mine_ = document(12, "我的", "clerk");
    theirs_ = document(12, "别人的", "boss");
    attachment(mine_, 1, "mine-1.doc");
    // The row is added without its file, so the author's delete meets an attachment whose file is
    // already absent and must still finish without a log line.
    attachment(mine_, 2, "mine-2.doc", "gone", false);
    attachment(theirs_, 1, "theirs-1.doc");
  }
  Reply del(const std::string& key) { return get("/OA_DocumentDel.asp", {{"OAID", key}}); }
  long long mine_ = 0, theirs_ = 0;
};

TEST_F(DocumentDelete, AuthorDeletesTheDocumentItsRowsAndFiles) {
  signIn("clerk", {"CHKDOS12"});
  const Reply r = del(std::to_string(mine_));
  ASSERT_TRUE(r.location);
  EXPECT_EQ(*r.location, "MsgSessionURL.asp?msg=%E5%88%A0%E9%99%A4%E6%88%90%E5%8A%9F%EF%BC%81");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Document WHERE OAID = ?", {mine_}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_DocAttachments WHERE DOCID = ?", {mine_}), 0);
  EXPECT_FALSE(stored("mine-1.doc"));
  EXPECT_TRUE(stored("theirs-1.doc"));
  EXPECT_THAT(r.logLines, ::testing::IsEmpty());
  EXPECT_EQ(del(std::to_string(mine_)).body, "");  // a second time: gone
}

TEST_F(DocumentDelete, NoOneElseDeletes) {
  // "bos" is a prefix of the author "boss", so comparing by prefix would let it through. All three
  // accounts hold the folder's rights, which leaves authorship as the reason for the refusal.
  for (const char* who : {"sa", "bos", "clerk"}) {
    signIn(who, {"CHKDOS12", "CHKDOP12", "CHKDOC12"});
    EXPECT_EQ(del(std::to_string(theirs_)).body, "对不起，您没有删除该记录的权限！") << who;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Document WHERE OAID = ?", {theirs_}), 1);
  EXPECT_TRUE(stored("theirs-1.doc"));
}

TEST_F(DocumentDelete, MissingOrBadKeys) {
  signIn("clerk");
  EXPECT_EQ(del("").body, "您要删除的文档已经不存在！");
  EXPECT_EQ(get("/OA_DocumentDel.asp").body, "您要删除的文档已经不存在！");
  // A well-formed key without a row gives an empty body, unlike an empty or absent key, which gets
  // the message.
  EXPECT_EQ(del("999").body, "");
  // The empty body, not the refusal text, shows that the leading digits were not taken as the key
  // of the other author's document.
  EXPECT_EQ(del(std::to_string(theirs_) + " OR 1=1").body, "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Document"), 2);
}

TEST_F(DocumentDelete, ConfirmAndWaitCarryTheKeyEncoded) {
  const Reply box = get("/OA_DocumentDelAlert.asp", {{"OAID", "7\"x"}, {"Subject", "<b>&题"}});
  EXPECT_THAT(box.body, HasSubstr("您确信要删除文档：&lt;b&gt;&amp;题"));
  EXPECT_THAT(box.body, HasSubstr("该文档的附件。"));
  EXPECT_THAT(box.body, HasSubstr("value=\"7&quot;x\""));
  EXPECT_THAT(box.body, HasSubstr("<input type=\"submit\" name=\"Submit2\" id=\"Submit1\" value=\"删除\""));
  EXPECT_THAT(box.body, HasSubstr("OA_DocumentDelWait.asp"));
  // An unencoded & would end the OAID value after 7 and begin a second parameter.
  EXPECT_THAT(get("/OA_DocumentDelWait.asp", {{"OAID", "7&x"}}).body, HasSubstr("OA_DocumentDel.asp?OAID=7%26x"));
}

class Dialogs : public librarytest::LibraryTest {};

TEST_F(Dialogs, SearchConditionsNeedNoLoginAndStartAtToday) {
  const Reply r = get("/OA_DoSearchcondition.asp");
  // The expected day is a constant without leading zeros, so the test holds only while the page's
  // today is 5 January 2026.
  EXPECT_THAT(r.body, HasSubstr("name=\"startDate\" class=\"txtinput\" value=\"2026-1-5\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"endDate\" class=\"txtinput\" value=\"2026-1-5\""));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"1\">来自公文</option>"));
  EXPECT_THAT(r.body, HasSubstr("请输入正确的的起始时间"));
}

TEST_F(Dialogs, PickerOffersTheFoldersTheUserMayEnter) {
  // The doubled quote is SQL escaping; the stored name has one. Its single quote, double quote and
  // closing script tag would each end a different enclosing context.
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber) VALUES (3, 'It''s \"x\"</script>', 0, 3)");
  signIn("clerk", {"CHKDOS12", "CHKDOS3"});  // 12 lies under 1, which the user may not enter: its tree is hidden
  const Reply r = get("/OA_DocTree.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("ClickS(1,")));
  EXPECT_THAT(r.body, Not(HasSubstr("ClickS(12,")));
  // The name is a script string inside a double-quoted attribute.
  EXPECT_THAT(r.body, HasSubstr("ClickS(3,'It\\&#39;s \\&quot;x\\&quot;\\x3C/script\\x3E')\""));
  // The publish right on 1 is enough to offer it, and with its parent open folder 12 appears as
  // well. Folder 2 has no right and stays out.
  signIn("clerk", {"CHKDOP1", "CHKDOS12"});
  const Reply two = get("/OA_DocTree.asp");
  EXPECT_THAT(two.body, HasSubstr("ClickS(1,'行政')"));
  EXPECT_THAT(two.body, HasSubstr("ClickS(12,"));
  EXPECT_THAT(two.body, Not(HasSubstr("ClickS(2,")));
  newSession();
  EXPECT_THAT(get("/OA_DocTree.asp").body, Not(HasSubstr("ClickS(")));
}

}  // namespace
}  // namespace lumora
