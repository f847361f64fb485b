// The knowledge-base delete: the ticked list in one transaction with each
// entry's file rows, recorded pictures and files (removed after the
// commit), keys that name no entry passed over, the requests' marks kept,
// and the confirm and wait pages that hand the list on as text.
#include <gmock/gmock.h>

#include "tests/helpdesk/knowledge/knowledge_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;
using testkit::Reply;

// The tests compare the whole redirect address, so a change to the message text or the return page
// must be repeated here.
const std::string kDone =
    testkit::box("../MessageBoxURL.asp", "成功删除选中知识库中内容！", "HelpDesk/QA_Knowledge.asp");
const std::string kNone =
    testkit::box("../MessageBoxURL.asp", "对不起，您要删除的知识库内容已经不存在。", "HelpDesk/QA_Knowledge.asp");

// Three entries with the fixed keys 12, 13 and 14, so that the list cases can name them literally.
// Each has a file row with a stored file; entry 12 also has a second row without a file and a
// recorded picture.
class EntryDelete : public testkit::KnowledgeTest {
 protected:
  void SetUp() override {
    KnowledgeTest::SetUp();
    const long long t = type("硬件");
    request("R1", t);
    // request() does not set this mark. It is set here so that the list cases can prove that
    // deleting entry 12, which carries the number R1, leaves it alone.
    exec("UPDATE QA_Manage SET IsDocument = '1'");
    for (long long key : {12, 13, 14}) {
      exec("INSERT INTO QA_Knowledge (QAID, QANumber, ReqTypeID, ODSubject, ODContent, UserName, ODDate)"
           " VALUES (?, ?, ?, 's', 'c', 'clerk', ?)",
           {key, key == 12 ? std::string("R1") : "KB" + std::to_string(key), t, Value(Date{2026, 1, 5, 0, 0, 0})});
      entryFile(key, 1, std::to_string(key) + "-1-KB.doc");
    }
    // An entry file whose stored file has gone already.
    entryFile(12, 2, "12-2-KB.doc", "附件", false);
    exec("INSERT INTO OA_PictureFile (SourceID, Source, PictureName) VALUES (12, 'KB', 'p.jpg')");
  }
  // Keys of the entries still present, in ascending order, so that they compare directly with an
  // expected list.
  std::vector<long long> entries() {
    std::vector<long long> out;
    for (const db::Row& r : query("SELECT QAID FROM QA_Knowledge ORDER BY QAID")) out.push_back(r[0].toInt64());
    return out;
  }
};

struct ListCase {
  std::string name, list;
  // Keys expected to remain, in ascending order as entries() returns them.
  std::vector<long long> left;
  std::string answer;
};

class EntryDeleteLists : public EntryDelete, public ::testing::WithParamInterface<ListCase> {};

// Checks every key both ways: an entry that stays must keep its file and its rows, and one that
// goes must lose both. The answer depends on whether at least one listed entry existed.
TEST_P(EntryDeleteLists, DeletesTheListedEntriesThatExist) {
  const ListCase& c = GetParam();
  signIn("clerk", {"CHKQAA06"});
  const Reply r = get("/HelpDesk/MulKBDel.asp", {{"dellist", c.list}});
  EXPECT_EQ(r.location, c.answer);
  EXPECT_EQ(entries(), c.left);
  for (long long key : {12, 13, 14}) {
    const bool left = std::find(c.left.begin(), c.left.end(), key) != c.left.end();
    EXPECT_EQ(stored(std::to_string(key) + "-1-KB.doc"), left) << key;
    EXPECT_EQ(count("QA_DocAttachments", "DOCID = ?", {key}) > 0, left) << key;
  }
  EXPECT_EQ(scalar("SELECT IsDocument FROM QA_Manage WHERE QANumber = 'R1'").toText(), "1");
}

// Items that are not plain digits are passed over without stopping the rest: "12*abc*13" leaves
// only 14. A repeated or missing key does no harm as long as another one is found. In the last
// case a lenient number conversion would read +13, 13.0 or " 14" as a key and delete an entry.
INSTANTIATE_TEST_SUITE_P(Knowledge, EntryDeleteLists,
                         ::testing::Values(ListCase{"TrailingStar", "12*", {13, 14}, kDone},
                                           ListCase{"WordSkipped", "12*abc*13", {14}, kDone},
                                           ListCase{"Twice", "12*12", {13, 14}, kDone},
                                           ListCase{"GoneFirst", "99*12", {13, 14}, kDone},
                                           ListCase{"OnlyGone", "99*98", {12, 13, 14}, kNone},
                                           ListCase{"NotAsciiDigits", "１２*+13*13.0* 14", {12, 13, 14}, kNone}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EntryDelete, TheEntrysPicturesGoTheirFilesStay) {
  signIn("clerk", {"CHKQAA06"});
  // The fixture records the picture as a row only, so the file has to be written here for the last
  // check to mean anything.
  std::ofstream(uploadDir_ / "p.jpg") << "x";
  get("/HelpDesk/MulKBDel.asp", {{"dellist", "12"}});
  EXPECT_EQ(count("OA_PictureFile"), 0);
  EXPECT_TRUE(stored("p.jpg"));
}

// A user without the right and an empty list both get an empty page and no redirect, whereas a
// session with no sign-in gets a page naming default.htm. The closing count covers all three
// requests.
TEST_F(EntryDelete, NeedsTheRightAndAList) {
  struct Case {
    std::string name, user;
    testkit::Rights rights;
    std::string list;
  } cases[] = {{"NoRight", "clerk", {"CHKQAA07"}, "12"}, {"EmptyList", "clerk", {"CHKQAA06"}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.user, c.rights);
    const Reply r = get("/HelpDesk/MulKBDel.asp", {{"dellist", c.list}});
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location.has_value());
  }
  newSession();
  EXPECT_THAT(get("/HelpDesk/MulKBDel.asp", {{"dellist", "12"}}).body, HasSubstr("default.htm"));
  EXPECT_EQ(entries().size(), 3u);
}

// The trigger makes the delete of file rows fail, and both listed entries have such a row, so it
// is sure to fire. That all three entries remain shows the rollback; that the files remain shows
// they are not removed ahead of the commit.
TEST_F(EntryDelete, AFailureDeletesNothingAndRemovesNoFile) {
  signIn("clerk", {"CHKQAA06"});
  refuseDeletesFrom("QA_DocAttachments");
  const Reply r = get("/HelpDesk/MulKBDel.asp", {{"dellist", "13*14"}});
  EXPECT_THAT(r.body, HasSubstr("Routine : PQHelmulkbdel.I_init"));
  EXPECT_EQ(entries().size(), 3u);
  EXPECT_TRUE(stored("13-1-KB.doc"));
  EXPECT_TRUE(stored("14-1-KB.doc"));
}

TEST_F(EntryDelete, ConfirmAndWaitHandTheListOnAsText) {
  // The quote and bracket would close an attribute and open a script if written raw. The confirm
  // page must therefore hold the list HTML-encoded, and the wait page must hold it URL-encoded in
  // the address of the delete.
  const std::string list = "12*\"><script>x</script>";
  const Reply box = get("/HelpDesk/DelMulKB.asp", {{"dellist", list}});
  EXPECT_THAT(box.body, HasSubstr("您确信要删除吗？"));
  EXPECT_THAT(box.body, HasSubstr("action=\"DelMulKBWait.asp\""));
  EXPECT_THAT(box.body, HasSubstr(html::attr(list)));
  EXPECT_THAT(box.body, Not(HasSubstr("<script>x")));
  const Reply wait = post("/HelpDesk/DelMulKBWait.asp", {{"dellist", list}});
  EXPECT_THAT(wait.body, HasSubstr("MulKBDel.asp?dellist=" + urlEncode(list)));
  EXPECT_THAT(wait.body, HasSubstr("系统正在删除，请稍候..."));
}

}  // namespace
}  // namespace lumora
