// The revision save: one record per document, handler and point; its files;
// passing on by the shared rule; and the posts that must store nothing: a
// stranger's, one for a point the document has left, one for a finished
// point, the same post sent twice.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "runtime/text/html.h"
#include "tests/documents/handling/handling_fixture.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testkit::FilePart;
using testkit::Fields;
using testkit::Reply;

// Posts the revision form to its save page and checks the answer together with the stored rows,
// the files on disk and the document's position. A test creates its points, sets the document at
// one with at(), then calls save() with the point the form claims to come from. The answer is a
// redirect with the success message, a redirect saying the document has left that point, or a page
// without a redirect when the post is refused. Since the position decides what a post may do, at()
// has to come before save().
const std::string kSaved = "MessageBoxPURL.asp?msg=" + url::param("公文批改成功！") + "&url=OD_AcceptList.asp";
// Expected when the posted point is not the one where the document now stands; nothing is stored
// then.
const std::string kStale =
    "MessageBoxPURL.asp?msg=" + url::param("该公文已不在此工作点，您的批改没有保存！") + "&url=OD_AcceptList.asp";

// Sets up three accounts and one document with no points, signed in as li; each test adds the
// points it needs, because their handler lists and ContinueType are what it varies.
class RevisionSave : public testkit::HandlingTest {
 protected:
  void SetUp() override {
    HandlingTest::SetUp();
    handlers({"li", "wang", "zhao"});
    document("GW-1");
    signIn("li");
  }
  // Posts a complete form with default values, so a test names only what differs. The parameter at
  // is the posted point and hides the fixture's at() here; it does not move the document, which is
  // how a stale form can be imitated.
  Reply save(const std::string& op, long long at, Fields extra = {}, const std::vector<FilePart>& files = {}) {
    Fields f{{"ODNumber", "GW-1"}, {"operate", op}, {"CurrentStag", std::to_string(at)}, {"ImpDegree", "B"},
             {"ODSubject", "改后"}, {"ODContent", "<p>新</p>"}, {"ODIdea", "同意"}};
    for (auto& [name, value] : extra) {
      // A field already among the defaults is replaced in place, not added again, so no default
      // name is posted twice; a new name goes to the end.
      const auto same = std::find_if(f.begin(), f.end(), [&](const auto& p) { return p.first == name; });
      if (same != f.end())
        same->second = value;
      else
        f.emplace_back(name, value);
    }
    return postMultipart("/OD_FeedBackDo.asp", f, files);
  }
  // Each record reads as account@point:ContinueNext, in key order. NULL columns come out empty, so
  // a record without a point is "li@:".
  std::vector<std::string> records() {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT Acceptor, CurrentStag, ContinueNext FROM OD_Accept ORDER BY ODID"))
      out.push_back(r["Acceptor"].toText() + "@" + r["CurrentStag"].toText() + ":" + r["ContinueNext"].toText());
    return out;
  }
  // A file that does not exist gives an empty string, just like an empty file.
  std::string content(const std::string& name) {
    std::ifstream in(uploadDir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(RevisionSave, FirstSaveAddsARecordAndLaterSavesRewriteIt) {
  const long long p = point("GW-1", 1, "li*wang");
  at("GW-1", p);
  // This record has the same document and handler but no point, so the save must add its own
  // record and leave this one alone.
  exec("INSERT INTO OD_Accept (ODNumber, ODSubject, Acceptor) VALUES ('GW-1', '通知', 'li')");  // the flow start's
  const Reply r = save("0", p, {}, {{"Attach1", "a.doc", "text/plain", "x"}});
  ASSERT_TRUE(r.location);
  EXPECT_EQ(*r.location, kSaved);
  const long long key = scalar("SELECT ODID FROM OD_Accept WHERE CurrentStag = ?", {p}).toInt64();
  const db::Recordset rec = query("SELECT * FROM OD_Accept WHERE ODID = ?", {key});
  EXPECT_EQ(rec["ODSubject"].toText(), "改后");
  EXPECT_EQ(rec["ODContent"].toText(), "<p>新</p>");
  EXPECT_EQ(rec["ImpDegree"].toText(), "B");
  EXPECT_EQ(rec["ContinueNext"].toText(), "0");
  // The second save must keep the key but renew the date: 08:04:09 is 60 seconds after the first.
  // It posts no file, so the one attachment from before has to survive the rewrite.
  clock_.advanceSeconds(60);
  ASSERT_TRUE(save("0", p, {{"ODIdea", "再改"}}).location);
  EXPECT_THAT(records(), ElementsAre("li@:", "li@" + std::to_string(p) + ":0"));
  const db::Recordset again = query("SELECT ODID, ODIdea, ODDate FROM OD_Accept WHERE CurrentStag = ?", {p});
  EXPECT_EQ(again["ODID"].toInt64(), key);
  EXPECT_EQ(again["ODIdea"].toText(), "再改");
  EXPECT_EQ(again["ODDate"].toText(), Value(Date{2026, 1, 5, 8, 4, 9}).toText());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_XingWenAttach WHERE XingWenID = ?", {key}).toInt64(), 1);
  EXPECT_EQ(stag("GW-1"), p);
}

TEST_F(RevisionSave, StoresTheFirstFiftyCharactersOfTheOpinionAndOneLetterValues) {
  const long long p = point("GW-1", 1, "li*wang");
  at("GW-1", p);
  // The limit counts characters, not bytes: each of these takes three bytes in UTF-8, so the
  // 150-byte opinion must be stored whole, while 60 letters are cut to 50.
  const std::string fifty = [] { std::string s; for (int i = 0; i < 50; ++i) s += "意"; return s; }();
  // Values outside the expected set fall back: the operation "x" is stored as "0" and the
  // two-letter priority "AB" as "C".
  ASSERT_TRUE(save("x", p, {{"ODIdea", std::string(60, 'a')}, {"ImpDegree", "AB"}}).location);
  db::Recordset rec = query("SELECT ODIdea, ImpDegree, ContinueNext FROM OD_Accept");
  EXPECT_EQ(rec["ODIdea"].toText(), std::string(50, 'a'));
  EXPECT_EQ(rec["ImpDegree"].toText(), "C");
  EXPECT_EQ(rec["ContinueNext"].toText(), "0");
  ASSERT_TRUE(save("0", p, {{"ODIdea", fifty}}).location);
  EXPECT_EQ(scalar("SELECT ODIdea FROM OD_Accept").toText(), fifty);
}

// With ContinueType "1" li alone moves the document although wang and zhao are listed too. Passing
// on at the last point sets CurrentStag to -1, the end of the flow.
TEST_F(RevisionSave, PassingOnAtAOneHandlerPointMovesAtOnceAndEndsAfterTheLast) {
  const long long p1 = point("GW-1", 1, "li*wang*zhao", "1");
  const long long p2 = point("GW-1", 2, "li", "1");
  at("GW-1", p1);
  ASSERT_EQ(*save("1", p1).location, kSaved);
  EXPECT_EQ(stag("GW-1"), p2);
  ASSERT_EQ(*save("1", p2).location, kSaved);
  EXPECT_EQ(stag("GW-1"), -1);
}

TEST_F(RevisionSave, AnAllHandlersPointMovesWithTheLastAndASaveAfterwardsUndoesAFinish) {
  // The default ContinueType "0" needs all three. After zhao's post only li and zhao count as
  // finished, since wang's later "0" replaced his "1", so the document stays at the first point
  // until wang passes on again.
  const long long p1 = point("GW-1", 1, "li*wang*zhao");
  const long long p2 = point("GW-1", 2, "li");
  at("GW-1", p1);
  ASSERT_TRUE(save("1", p1).location);
  signIn("wang");
  ASSERT_TRUE(save("1", p1).location);
  ASSERT_TRUE(save("0", p1).location);  // wang takes his finish back
  signIn("zhao");
  ASSERT_TRUE(save("1", p1).location);
  EXPECT_EQ(stag("GW-1"), p1);
  // The waiting list follows the same records: zhao has finished and no longer sees the document,
  // while wang, who withdrew, still does.
  EXPECT_THAT(get("/OD_AcceptList.asp").body, ::testing::Not(HasSubstr(">GW-1<")));
  signIn("wang");
  EXPECT_THAT(get("/OD_AcceptList.asp").body, HasSubstr(">GW-1<"));
  ASSERT_TRUE(save("1", p1).location);
  EXPECT_EQ(stag("GW-1"), p2);
}

TEST_F(RevisionSave, AStaleFormCannotPostIntoTheNextPoint) {
  const long long p1 = point("GW-1", 1, "li", "1");
  // li is a handler of the second point too, and one finish moves it. If the repeated post were
  // taken for the current point, it would pass the check on handlers and push the document on to
  // the third point unread.
  const long long p2 = point("GW-1", 2, "li*wang", "1");
  point("GW-1", 3, "zhao");
  at("GW-1", p1);
  ASSERT_EQ(*save("1", p1).location, kSaved);
  ASSERT_EQ(stag("GW-1"), p2);
  // The same post again (a reload), or a form opened before the move.
  const Reply again = save("1", p1);
  ASSERT_TRUE(again.location);
  EXPECT_EQ(*again.location, kStale);
  EXPECT_EQ(stag("GW-1"), p2);
  // Still one record, at the first point: the refused post neither added one nor touched the old
  // one.
  EXPECT_THAT(records(), ElementsAre("li@" + std::to_string(p1) + ":1"));
  // A form without its point is not taken for the current one either.
  const Reply bare = postMultipart("/OD_FeedBackDo.asp", {{"ODNumber", "GW-1"}, {"operate", "1"}, {"ODContent", "x"}}, {});
  EXPECT_EQ(*bare.location, kStale);
  EXPECT_EQ(stag("GW-1"), p2);
}

// One post that must be refused: who sends it, where the document stands and which number the form
// names.
struct RefusedCase {
  std::string name, user;
  long long stag;  // where the document stands; 0 before the start
  std::string number;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

// Joins the save fixture with the case parameter, so the refused posts run against the same
// accounts and document as the accepted ones.
class RevisionRefused : public RevisionSave, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RevisionRefused, StoresNothing) {
  const RefusedCase& c = GetParam();
  // The key is fixed at 80 so that the case table, built before any row exists, can name the
  // point.
  exec("INSERT INTO OD_Sequence (ODID, ODNumber, WorkStag, UserList, ContinueType, OrderNumber)"
       " VALUES (80, 'GW-1', 1, 'li', '1', 1)");
  at("GW-1", c.stag);
  signIn(c.user);
  // The form posts the point where the document stands, so it is not stale and the refusal must
  // have another reason. Only the finished case differs: it posts 80 while the document is at -1.
  const Reply r = postMultipart("/OD_FeedBackDo.asp",
                                {{"ODNumber", c.number}, {"operate", "1"}, {"CurrentStag", c.stag == -1 ? "80" : std::to_string(c.stag)},
                                 {"ODContent", "x"}, {"AttachTitle1", "t"}},
                                {{"Attach1", "a.doc", "text/plain", "x"}});
  // A refusal is a page with a head and no body, not the redirect that a stale form gets.
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr("</head>"));
  EXPECT_THAT(r.body, ::testing::Not(HasSubstr("<body")));
  EXPECT_EQ(stag("GW-1"), c.stag);
  // The post carries a file and a title, so these checks also prove that no attachment row and no
  // file is left behind.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Accept").toInt64(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_XingWenAttach").toInt64(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(uploadDir_));
}

// In RemovedPoint the document stands at 81 and the form agrees, but only point 80 exists.
// FlowNotStarted has both at 0.
INSTANTIATE_TEST_SUITE_P(Handling, RevisionRefused, ::testing::Values(
    RefusedCase{"NotAHandler", "wang", 80, "GW-1"},
    RefusedCase{"UnknownDocument", "li", 80, "GW-9"},
    RefusedCase{"FlowNotStarted", "li", 0, "GW-1"},
    RefusedCase{"FinishedPoint", "li", -1, "GW-1"},
    RefusedCase{"RemovedPoint", "li", 81, "GW-1"}),
    [](const auto& info) { return info.param.name; });

// Serial numbers run without gaps while titles go by field number: Attach3 becomes serial 2 but
// keeps the title of AttachTitle3. The stored name is built from the record key, "-A-", the serial
// and the original extension.
TEST_F(RevisionSave, FilesTakeTheNextSerialNumbersAndTheTitlesOfTheirOwnNumbers) {
  const long long p = point("GW-1", 1, "li*wang");
  at("GW-1", p);
  ASSERT_TRUE(save("0", p, {{"AttachTitle1", "一"}, {"AttachTitle3", "三"}, {"AttachTitle4", "四"}},
                   {{"Attach1", "a.doc", "text/plain", "1"}, {"Attach3", "b.xls", "text/plain", "3"},
                    {"Attach4", "c.txt", "text/plain", ""}})  // a field without content stores nothing
                  .location);
  const std::string key = scalar("SELECT ODID FROM OD_Accept").toText();
  std::vector<std::string> rows;
  for (const auto& r : query("SELECT SerialNumber, FileName, FileTitle, Module, SendOrAccept FROM OA_XingWenAttach ORDER BY SerialNumber"))
    rows.push_back(r["SerialNumber"].toText() + " " + r["FileName"].toText() + " " + r["FileTitle"].toText() + " " +
                   r["Module"].toText() + r["SendOrAccept"].toText());
  EXPECT_THAT(rows, ElementsAre("1 " + key + "-A-1.doc 一 ODA", "2 " + key + "-A-2.xls 三 ODA"));
  EXPECT_EQ(content(key + "-A-2.xls"), "3");
}

// Of the four ticked rows only the one in field 2 belongs to li's record and module. Field 3
// points to wang's row, field 4 to a QA row under the same key, and field 5 is not a plain number;
// all three must be passed over without a log line.
TEST_F(RevisionSave, TickedFilesGoOnlyFromTheHandlersOwnRecord) {
  const long long p = point("GW-1", 1, "li*wang");
  at("GW-1", p);
  const long long own = record("GW-1", "li", p, "0");
  const long long other = record("GW-1", "wang", p, "0");
  const std::string k = std::to_string(own);
  attachment(own, 1, k + "-A-1.doc");
  attachment(own, 2, k + "-A-2.doc");
  attachment(other, 1, "w-A-1.doc");
  attachment(own, 3, "qa-A-3.doc", "QA");  // a help-desk record with the same key
  const auto oaid = [&](const std::string& name) {
    return scalar("SELECT OAID FROM OA_XingWenAttach WHERE FileName = ?", {name}).toText();
  };
  // The posted file name is never used: the row's own name is removed.
  const Reply r = save("0", p,
                       {{"DelAttach2", "1"}, {"DelFile2", "w-A-1.doc"}, {"AttachOAID2", oaid(k + "-A-2.doc")},
                        {"DelAttach3", "1"}, {"DelFile3", "x"}, {"AttachOAID3", oaid("w-A-1.doc")},
                        {"DelAttach4", "1"}, {"DelFile4", "x"}, {"AttachOAID4", oaid("qa-A-3.doc")},
                        {"DelAttach5", "1"}, {"DelFile5", "x"}, {"AttachOAID5", "1 OR 1=1"},
                        {"AttachTitle1", "新"}},
                       {{"Attach1", "n.doc", "text/plain", "new"}});
  ASSERT_TRUE(r.location);
  EXPECT_THAT(r.logLines, IsEmpty());
  EXPECT_FALSE(stored(k + "-A-2.doc"));
  for (const std::string& kept : {k + "-A-1.doc", std::string("w-A-1.doc"), std::string("qa-A-3.doc")})
    EXPECT_TRUE(stored(kept)) << kept;
  std::vector<std::string> rows;
  for (const auto& row : query("SELECT FileName FROM OA_XingWenAttach ORDER BY OAID")) rows.push_back(row["FileName"].toText());
  // Serial numbers count the help desk's rows too, so the stored names stay distinct.
  EXPECT_THAT(rows, ElementsAre(k + "-A-1.doc", "w-A-1.doc", "qa-A-3.doc", k + "-A-4.doc"));
}

// Removing serial 2 leaves 1 as the highest, so the new file gets 2 again and with it the removed
// file's name. If the old file were deleted after the new one is written, the new content would be
// lost; reading back "new" instead of "x" proves it is not.
TEST_F(RevisionSave, DeletingTheHighestSerialAndAddingOneReusesTheNumber) {
  const long long p = point("GW-1", 1, "li*wang");
  at("GW-1", p);
  const long long own = record("GW-1", "li", p, "0");
  const std::string k = std::to_string(own);
  attachment(own, 1, k + "-A-1.doc");
  attachment(own, 2, k + "-A-2.doc");
  const std::string top = scalar("SELECT OAID FROM OA_XingWenAttach WHERE SerialNumber = 2").toText();
  ASSERT_TRUE(save("0", p, {{"DelAttach2", "1"}, {"DelFile2", k + "-A-2.doc"}, {"AttachOAID2", top}, {"AttachTitle1", "替"}},
                   {{"Attach1", "n.doc", "text/plain", "new"}})
                  .location);
  EXPECT_EQ(scalar("SELECT SerialNumber FROM OA_XingWenAttach WHERE FileTitle = '替'").toInt64(), 2);
  EXPECT_EQ(content(k + "-A-2.doc"), "new");  // rewritten, not removed after the commit
}

}  // namespace
}  // namespace lumora
