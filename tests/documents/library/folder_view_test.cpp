// The folder view: which sub-folders, documents and buttons each folder
// right shows (a right code of one folder never counts for a folder whose
// key starts the same), the path with its links, the author's icons, the
// return address, a loop in the tree, and the pages of a long folder.
#include <gmock/gmock.h>

#include "tests/documents/library/library_fixture.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Opens the folder page with chosen rights and searches the HTML for documents, buttons, links and
// icons, since the page offers no other result to check. SetUp places one document by boss in
// folder 1 and one by clerk in folder 12, so a listed subject tells which folder was shown and who
// its author is. A parameterised test covers the combinations of rights; the others cover the
// path, the session's return address and paging.
class FolderView : public librarytest::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    document(1, "行政文件", "boss");
    document(12, "通知文件", "clerk");
  }
  Reply open(const std::string& folder) { return get("/OA_DocumentList.asp", {{"CatNumber", folder}}); }
};

// One row of the rights table: what the user holds, which folder is opened, and which three parts
// of the page must then appear.
struct RightCase {
  std::string name;
  testkit::Rights rights;
  std::string folder;
  bool documents;      // the folder's documents are listed
  bool publish;        // the button 发布
  bool subFolder12;    // folder 12 is listed as a sub-folder
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class FolderRightCases : public FolderView, public ::testing::WithParamInterface<RightCase> {};

TEST_P(FolderRightCases, ShowWhatTheFolderRightsAllow) {
  const RightCase& c = GetParam();
  signIn("clerk", c.rights);
  const Reply r = open(c.folder);
  // The table opens folders 1 and 12 only, so anything but 1 means the subject of folder 12.
  const std::string doc = c.folder == "1" ? "行政文件" : "通知文件";
  EXPECT_EQ(r.body.find(doc) != std::string::npos, c.documents) << r.body;
  EXPECT_EQ(r.body.find("value=\"发布\"") != std::string::npos, c.publish);
  // The lower-case l in "Documentlist" sets the sub-folder link apart from the path links, which
  // are spelled "DocumentList". The closing quote stops 12 from matching a longer number.
  EXPECT_EQ(r.body.find("OA_Documentlist.asp?CatNumber=12\"") != std::string::npos, c.subFolder12);
}

// The cases on folders 1 and 12 are chosen because CHKDOS1 is the beginning of CHKDOS12. A plain
// text search in the rights would wrongly open folder 1 to the holder of the longer code.
INSTANTIATE_TEST_SUITE_P(
    Library, FolderRightCases,
    ::testing::Values(
        RightCase{"SeeRightListsDocuments", {"CHKDOS1"}, "1", true, false, false},
        RightCase{"PublishRightAloneListsNoDocuments", {"CHKDOP1"}, "1", false, true, false},
        RightCase{"RightOfLongerKeyIsNotTheFolders", {"CHKDOS12", "CHKDOP12"}, "1", false, false, true},
        RightCase{"RightOfShorterKeyIsNotTheFolders", {"CHKDOS1", "CHKDOP1"}, "12", false, false, false},
        RightCase{"OtherFamilyCountsForNothing", {"CHKDOC1", "CHKDOC12"}, "1", false, false, false},
        RightCase{"SubFolderByPublishRight", {"CHKDOP12"}, "1", false, false, true},
        RightCase{"NoRights", {}, "12", false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(FolderView, PathLinksTheAncestorsTheUserMayEnter) {
  signIn("clerk", {"CHKDOS12"});
  // Without a right on folder 1 its name still stands in the path, but as plain text. With CHKDOP1
  // it becomes a link.
  EXPECT_THAT(open("12").body,
              HasSubstr("当前目录：&nbsp;<a href='OA_DocumentList.asp?CatNumber=0'>根目录</a>&nbsp;&nbsp;-->&nbsp;"
                        "行政&nbsp;-->&nbsp;通知&lt;b&gt;</font>"));
  signIn("clerk", {"CHKDOS12", "CHKDOP1"});
  EXPECT_THAT(open("12").body, HasSubstr("<a href='OA_DocumentList.asp?CatNumber=1'>行政</a>&nbsp;-->&nbsp;通知&lt;b&gt;"));
  EXPECT_THAT(open("0").body, HasSubstr("当前目录：&nbsp;根目录&nbsp;</font>"));
}

TEST_F(FolderView, RootShowsNoPublishButtonEvenToSa) {
  signIn("sa");
  const Reply r = open("0");
  EXPECT_THAT(r.body, Not(HasSubstr("value=\"发布\"")));
  // The sub-folder link proves that the list was drawn, so the absent button is not merely the
  // result of an empty page.
  EXPECT_THAT(r.body, HasSubstr("OA_Documentlist.asp?CatNumber=1\""));
  // The publish link hands the folder's name on percent-encoded, because the name 通知<b> contains
  // markup.
  EXPECT_THAT(open("12").body, HasSubstr("CatNumberDis=%E9%80%9A%E7%9F%A5%3Cb%3E"));
}

TEST_F(FolderView, EditAndDeleteIconsOnTheAuthorsOwnDocumentsOnly) {
  signIn("clerk", {"CHKDOS1", "CHKDOS12"});
  EXPECT_THAT(open("12").body, HasSubstr("title=\"修改文档\""));
  EXPECT_THAT(open("1").body, Not(HasSubstr("title=\"修改文档\"")));
  // sa sees the document but did not write it, so the icons depend on authorship and not on
  // rights.
  signIn("sa");
  EXPECT_THAT(open("12").body, Not(HasSubstr("title=\"删除文档\"")));
  signIn("Clerk", {"CHKDOS12"});  // one account in any letter case
  EXPECT_THAT(open("12").body, HasSubstr("title=\"删除文档\""));
  // "cler" is a prefix of the author "clerk" and must not count as the same account.
  signIn("cler", {"CHKDOS12"});
  EXPECT_THAT(open("12").body, Not(HasSubstr("title=\"删除文档\"")));
}

TEST_F(FolderView, FolderNumberThatIsNoNumberEndsAfterTheHead) {
  signIn("sa");
  // A known return address is planted first, so a bad folder number can be seen to leave it
  // unchanged.
  session().set("CurrentURL", "OA_DocumentList.asp?CatNumber=2");
  for (const char* bad : {"", "abc", "1 OR 1=1", "1.5"}) {
    SCOPED_TRACE(bad);
    const Reply r = open(bad);
    EXPECT_THAT(r.body, HasSubstr("<body"));
    // This text belongs to the part after the body tag, so its absence shows that the page stopped
    // there.
    EXPECT_THAT(r.body, Not(HasSubstr("文档查询")));
    EXPECT_EQ(session().get("CurrentURL").toText(), "OA_DocumentList.asp?CatNumber=2");
  }
  open("12");
  EXPECT_EQ(session().get("CurrentURL").toText(), "OA_DocumentList.asp?CatNumber=12");
}

TEST_F(FolderView, LoopInTheTreeEndsThePath) {
  signIn("sa");
  const Reply r = open("50");
  EXPECT_THAT(r.body, HasSubstr("CatNumber=51'>环乙</a>&nbsp;-->&nbsp;环甲</font>"));
  // Folder 51 is the parent of 50 and also its child, so it appears in the path and again as a
  // sub-folder.
  EXPECT_THAT(r.body, HasSubstr("OA_Documentlist.asp?CatNumber=51\""));
  EXPECT_THAT(r.logLines, ::testing::IsEmpty());
}

TEST_F(FolderView, ShortListFillsUpWithBlankRows) {
  signIn("clerk", {"CHKDOS13"});
  const Reply r = open("13");  // nothing in it: ten blank rows with the default nine per page
  const std::string kBlankRow = "'#ffffff'\"><td align=\"center\">&nbsp;&nbsp;</td>";
  std::size_t blanks = 0;
  // The search resumes one character after the last hit, so every blank row is counted once and
  // the loop ends when nothing more is found.
  for (std::size_t at = r.body.find(kBlankRow); at != std::string::npos;
       at = r.body.find(kBlankRow, at + 1))
    ++blanks;
  EXPECT_EQ(blanks, 10u);
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
}

TEST_F(FolderView, LongFolderIsReadPageByPageNewestFirst) {
  // The day is 1 + i % 3, so 2, 5, 8 and 11 fall on the 3rd, 1, 4, 7 and 10 on the 2nd, and 3, 6,
  // 9 and 12 on the 1st. Nine per page puts 11, 8, 5, 2, 10, 7, 4, 1, 12 on page one and leaves 9,
  // 6, 3 for page two.
  for (int i = 1; i <= 12; ++i)
    document(2, "第" + std::to_string(i) + "号", "boss", "2026-01-0" + std::to_string(1 + i % 3) + " 00:00:00");
  signIn("clerk", {"CHKDOS2"});
  const Reply first = open("2");
  EXPECT_THAT(first.body, HasSubstr("第 1 / 2 页"));
  EXPECT_THAT(first.body, HasSubstr("第11号"));  // 2026-01-03, highest key of that day first
  EXPECT_LT(first.body.find("第11号"), first.body.find("第8号"));
  const Reply second = get("/OA_DocumentList.asp", {{"CatNumber", "2"}, {"start", "2"}});
  EXPECT_THAT(second.body, HasSubstr("第 2 / 2 页"));
  for (const char* rest : {"第3号", "第6号", "第9号"}) EXPECT_THAT(second.body, HasSubstr(rest));
  EXPECT_THAT(second.body, Not(HasSubstr("第11号")));
  // A page number past the end is brought back to the last page instead of giving an empty list.
  EXPECT_THAT(get("/OA_DocumentList.asp", {{"CatNumber", "2"}, {"start", "99"}}).body, HasSubstr("第 2 / 2 页"));
}

}  // namespace
}  // namespace lumora
