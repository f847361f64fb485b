// The upgrade's repair of the pictures stored bodies show judges each
// body's writer as a save does, on a database set back before the repair
// and on one the first form of the repair already brought forward, whose
// rows of that form the test writes as it wrote them: the readers of each
// body open what a save would give them, a later upload of a name a body
// held opens to its uploader alone, a forward keeps what a save gave it,
// and the sweep removes nothing a record shows.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/value/vb.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/messages/mail_store.h"
#include "runtime/setup/install.h"
#include "tests/runtime/files/picture_steps.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";
// When the stored bodies were last written: after every picture of theirs,
// before any upload of the test's day.
const Date kWritten{2026, 1, 4, 12, 0, 0};

enum class Way { SetBack, AlreadyRan };
enum class Kind { Mail, Forum, Knowledge, Request, Draft };
enum class Case { Owns, ReadsASource, ReadsNone, NobodysStaff, NoFile, LaterUpload, GivenEachOther, SourceDeleted };

constexpr Kind kKinds[] = {Kind::Mail, Kind::Forum, Kind::Knowledge, Kind::Request, Kind::Draft};
constexpr Case kCases[] = {Case::Owns,         Case::ReadsASource, Case::ReadsNone,      Case::NobodysStaff,
                           Case::NoFile,       Case::LaterUpload,  Case::GivenEachOther, Case::SourceDeleted};

const char* nameOf(Kind k) {
  switch (k) {
    case Kind::Mail: return "mail";
    case Kind::Forum: return "forum post";
    case Kind::Knowledge: return "knowledge entry";
    case Kind::Request: return "portal request";
    case Kind::Draft: return "draft";
  }
  return "";
}

const char* nameOf(Case c) {
  switch (c) {
    case Case::Owns: return "the author's own upload";
    case Case::ReadsASource: return "a record the author reads lists it";
    case Case::ReadsNone: return "only a record the author may not read lists it";
    case Case::NobodysStaff: return "a file nobody is recorded to have stored";
    case Case::NoFile: return "a name without a file";
    case Case::LaterUpload: return "a name a later upload takes";
    case Case::GivenEachOther: return "a row the repair gives another body";
    case Case::SourceDeleted: return "a borrowed row a save gave, its source deleted";
  }
  return "";
}

const runtime::PictureSources& sourcesOf(Kind k) {
  switch (k) {
    case Kind::Mail:
    case Kind::Draft: return runtime::kMailPictures.sources;
    case Kind::Forum: return runtime::kForumPictures.sources;
    case Kind::Knowledge: return runtime::kKnowledgePictures.sources;
    case Kind::Request: return runtime::kRequestPictures.sources;
  }
  return runtime::kMailPictures.sources;
}

// Whether a save today would give the body the picture.
bool given(Case c, Way way, Kind k) {
  switch (c) {
    case Case::Owns:
    case Case::ReadsASource:
    case Case::SourceDeleted: return true;
    case Case::NobodysStaff: return k != Kind::Request;  // it opened to staff, not to customers
    case Case::GivenEachOther: return true;  // the source's own row is marked shown first, then counts
    case Case::ReadsNone:
    case Case::NoFile:
    case Case::LaterUpload: return false;
  }
  return false;
}

struct Scenario {
  Kind kind;
  Case c;
  std::string picture;
  long long body = 0;
};

class PictureRepair : public testkit::PictureSteps, public ::testing::WithParamInterface<Way> {
 protected:
  void SetUp() override {
    PictureSteps::SetUp();
    for (const char* account : {"sunhao", "zhaolei", "wangfang", "xuli", "wuqiang", "chenjing"}) addUser(account, "pw");
    exec("INSERT INTO ZQ_Customer (UserName, TureName, EmailAddress, AccountState) VALUES ('kehu1', '客户', 'k@lumora.cn', '1')");
    // kehu1's first request, on which sunhao keeps a processing record.
    request("kehu1-0", "<p>问</p>");
  }

  static std::string address(Kind k, const std::string& picture) {
    const std::string src = "http://127.0.0.1:19400/file/" + picture;
    // The forum turns blanks into &nbsp;: a post shows a picture whose tag
    // has none.
    return k == Kind::Forum ? "<p><img/src=\"" + src + "\"></p>" : "<p><img src=\"" + src + "\" border=0></p>";
  }
  long long mail(const std::string& from, const std::string& to, const std::string& body, const char* status = "1") {
    exec("INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus, EmailDate)"
         " VALUES ('图', ?, ?, ?, ?, ?)",
         {body, from, "*" + to + "-0-0-0*", status, Value(kWritten)});
    runtime::rebuildRecipients(db());
    return last("SELECT MAX(ZQID) FROM ZQ_Email");
  }
  long long request(const std::string& number, const std::string& body) {
    exec("INSERT INTO QA_Manage (QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, CurrentStag, ODDate)"
         " VALUES (?, 'kehu1', 1, '问', ?, 'kehu1', 0, ?)",
         {number, body, Value(kWritten)});
    return last("SELECT MAX(QAID) FROM QA_Manage");
  }
  // The body under test, written by xuli or, for the portal, by kehu1.
  long long body(Kind k, const std::string& picture, int n) {
    const std::string text = address(k, picture);
    switch (k) {
      case Kind::Mail: return mail("xuli", "wuqiang", text);
      case Kind::Draft: return mail("xuli", "wuqiang", text, "0");
      case Kind::Forum:
        exec("INSERT INTO OA_ForumDetail (fdTypeNo, fdthread, UserName, fdsubject, fddetail, fddate)"
             " VALUES (1, 1, 'xuli', '帖', ?, ?)",
             {text, Value(kWritten)});
        return last("SELECT MAX(fdid) FROM OA_ForumDetail");
      case Kind::Knowledge:
        exec("INSERT INTO QA_Knowledge (QANumber, ReqTypeID, ODSubject, ODContent, UserName, ODDate)"
             " VALUES (?, 1, '知', ?, 'xuli', ?)",
             {"KB-" + std::to_string(n), text, Value(kWritten)});
        return last("SELECT MAX(QAID) FROM QA_Knowledge");
      case Kind::Request: {
        const std::string number = "kehu1-" + std::to_string(n);
        const long long id = request(number, text);
        // chenjing handles this request alone.
        exec("INSERT INTO QA_Sequence (QANumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
             " VALUES (?, 1, 'chenjing', '0', '0', 1)",
             {number});
        return id;
      }
    }
    return 0;
  }
  // A record of sunhao's that lists his picture as its own and that the
  // author of the kind reads (or, `readable` false, may not read); its
  // key and Source.
  std::pair<long long, std::string> source(Kind k, const std::string& picture, bool readable, bool shown = true) {
    long long id = 0;
    std::string own = "1";
    if (k == Kind::Request && readable) {
      exec("INSERT INTO QA_Accept (QANumber, Acceptor, CurrentStag, ODSubject, ODContent, ODDate)"
           " VALUES ('kehu1-0', 'sunhao', 0, '答', ?, ?)",
           {shows(picture), Value(kWritten)});
      id = last("SELECT MAX(QAID) FROM QA_Accept");
      own = "QR";
    } else {
      id = mail("sunhao", readable ? "xuli" : "zhaolei", shows(picture));
    }
    runtime::appendPictures(db(), Value(id), own, {picture},
                            shown ? std::unordered_set<std::string>{picture} : std::unordered_set<std::string>{});
    return {id, own};
  }
  void file(const std::string& picture) { std::ofstream(uploadDir_ / picture) << kGif; }
  void uploaded(const std::string& picture, const std::string& account,
                runtime::UploaderKind kind = runtime::UploaderKind::Staff) {
    runtime::recordUploader(db(), picture, {kind, account}, clock_.universalNow());
    exec("UPDATE OA_PictureUpload SET UnlistedSince = NULL WHERE PictureName = ?", {picture});
  }
  void borrow(const Scenario& s) { runtime::appendPictures(db(), Value(s.body), sourcesOf(s.kind).shown, "*" + s.picture); }

  // Who reads the body and nothing else of the scenario; the draft has
  // nobody but its author.
  bool readerOpens(Kind k, const std::string& picture) {
    switch (k) {
      case Kind::Mail: return opensTo("wuqiang", picture);
      case Kind::Forum: return opensTo("wangfang", picture);
      case Kind::Knowledge: return runtime::mayFetchUpload(env_, nullptr, picture);
      case Kind::Request: return opensTo("chenjing", picture);
      case Kind::Draft: return opensTo("xuli", picture);
    }
    return false;
  }
  bool listed(const Scenario& s) {
    return scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE SourceID = ? AND Source IN (?, ?) AND PictureName = ?",
                  {s.body, std::string(sourcesOf(s.kind).own), std::string(sourcesOf(s.kind).shown), s.picture})
               .toInt64() > 0;
  }
  Date farAhead() { return vb::dateAdd("s", env_.settings.unlistedPictureSeconds + 3600, clock_.universalNow()); }
  // sunhao's upload through the editor's receiver, at a second of its own.
  std::string laterUpload(int n) {
    clock_.set(Date{2026, 1, 5, 9, 0, n});
    asStaff("sunhao");
    return upload();
  }

  // One scenario of the case for the kind, as the database holds it
  // before the start.
  Scenario arrange(Kind k, Case c, int n, Way way) {
    Scenario s{k, c, ""};
    const int kind = static_cast<int>(k), nc = static_cast<int>(c);
    const std::string stem = "2026010400" + std::to_string(kind) + std::to_string(nc) + "00";
    const std::string author = k == Kind::Request ? "" : "xuli";
    s.picture = stem + (c == Case::Owns ? author : c == Case::NobodysStaff || c == Case::NoFile ? "" : "sunhao") + ".gif";
    if (c == Case::LaterUpload) s.picture = "2026010509000" + std::to_string(kind + 1) + "sunhao.gif";
    if (c == Case::NobodysStaff) s.picture = stem + "nobody.gif";
    if (c != Case::NoFile && c != Case::LaterUpload) file(s.picture);
    const bool ran = way == Way::AlreadyRan;
    s.body = body(k, s.picture, n);
    switch (c) {
      case Case::Owns:
        uploaded(s.picture, k == Kind::Request ? "kehu1" : "xuli",
                 k == Kind::Request ? runtime::UploaderKind::Customer : runtime::UploaderKind::Staff);
        if (ran) runtime::appendPictures(db(), Value(s.body), sourcesOf(k).own, "*" + s.picture);
        break;
      case Case::ReadsASource:
      case Case::ReadsNone:
        uploaded(s.picture, "sunhao");
        source(k, s.picture, c == Case::ReadsASource);
        if (ran) borrow(s);
        break;
      case Case::NobodysStaff:
      case Case::NoFile:
      case Case::LaterUpload:
        // The first form of the repair gave a staff author's body every
        // name nobody was recorded to have stored.
        if (ran && k != Kind::Request) borrow(s);
        break;
      case Case::GivenEachOther:
        uploaded(s.picture, "sunhao");
        // sunhao's mail to the author shows his picture by the absolute
        // address: 21 left its row unshown, the first form of the repair
        // showed it and gave the body a row.
        if (k == Kind::Request) {
          source(k, s.picture, true, ran);
          exec("UPDATE QA_Accept SET ODContent = ? WHERE QAID = (SELECT MAX(QAID) FROM QA_Accept)",
               {address(k, s.picture)});
        } else {
          const long long a = mail("sunhao", "xuli", address(Kind::Mail, s.picture));
          runtime::appendPictures(db(), Value(a), "1", {s.picture},
                                  ran ? std::unordered_set<std::string>{s.picture} : std::unordered_set<std::string>{});
        }
        if (ran) borrow(s);
        break;
      case Case::SourceDeleted: {
        uploaded(s.picture, "sunhao");
        const auto [id, own] = source(k, s.picture, true);
        borrow(s);
        // The source goes, as a delete takes it: the picture stays for the
        // body that still shows it.
        runtime::removePictures(db(), Value(id), own);
        exec(own == "QR" ? "DELETE FROM QA_Accept WHERE QAID = ?" : "DELETE FROM ZQ_Email WHERE ZQID = ?", {id});
        break;
      }
    }
    return s;
  }
};

TEST_P(PictureRepair, EachBodyGetsWhatASaveWouldGiveItsWriter) {
  const Way way = GetParam();
  std::vector<Scenario> all;
  int n = 1;
  for (const Kind k : kKinds)
    for (const Case c : kCases) all.push_back(arrange(k, c, n++, way));
  // A later upload of a name a body held, after the first form of the
  // repair gave the body a row for it.
  if (way == Way::AlreadyRan)
    for (const Scenario& s : all)
      if (s.c == Case::LaterUpload) ASSERT_EQ(laterUpload(static_cast<int>(s.kind) + 1), s.picture);
  exec("UPDATE OA_SchemaVersion SET Version = ?", {Value(way == Way::SetBack ? 22LL : 23LL)});
  ::testing::internal::CaptureStdout();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  const std::string said = ::testing::internal::GetCapturedStdout();
  if (way == Way::SetBack)
    for (const Scenario& s : all)
      if (s.c == Case::LaterUpload) ASSERT_EQ(laterUpload(static_cast<int>(s.kind) + 1), s.picture);

  for (const Scenario& s : all) {
    SCOPED_TRACE(std::string(nameOf(s.kind)) + ": " + nameOf(s.c));
    const bool give = given(s.c, way, s.kind);
    EXPECT_EQ(listed(s), give);
    // A draft's one reader is its author, who reads the other body too.
    if (s.kind != Kind::Draft || s.c != Case::GivenEachOther) EXPECT_EQ(readerOpens(s.kind, s.picture), give);
    if (s.c == Case::LaterUpload) {
      EXPECT_TRUE(opensTo("sunhao", s.picture));
      EXPECT_FALSE(opensTo("xuli", s.picture));
    }
    if (s.c == Case::ReadsNone) EXPECT_FALSE(opensTo("xuli", s.picture));
  }
  // The sweep leaves every picture a record shows.
  const std::vector<std::string> swept = runtime::sweepUnlistedPictures(env_, farAhead());
  for (const Scenario& s : all) {
    SCOPED_TRACE(std::string(nameOf(s.kind)) + ": " + nameOf(s.c));
    if (given(s.c, way, s.kind)) {
      EXPECT_TRUE(stored(s.picture));
      EXPECT_TRUE(readerOpens(s.kind, s.picture));
    }
  }
  // The later uploads were their uploader's alone: none of them listed,
  // the sweep takes them in their time.
  for (const Scenario& s : all)
    if (s.c == Case::LaterUpload) EXPECT_FALSE(stored(s.picture)) << nameOf(s.kind);
  // The names without a file are told, each record on a line: before the
  // later uploads, and those the first form listed.
  const std::size_t told = way == Way::SetBack ? 2 * std::size(kKinds) : std::size(kKinds) - 1;
  EXPECT_THAT(said, HasSubstr("No file and no record: " + std::to_string(told) + " names in " + std::to_string(told) +
                              " records:\n"));
  for (const Scenario& s : all)
    if (s.c == Case::NoFile && (way == Way::SetBack || s.kind != Kind::Request))
      EXPECT_THAT(said, HasSubstr(" " + std::to_string(s.body) + ": 1 name (" + s.picture + ")\n")) << nameOf(s.kind);
}

INSTANTIATE_TEST_SUITE_P(Databases, PictureRepair, ::testing::Values(Way::SetBack, Way::AlreadyRan),
                         [](const auto& info) { return info.param == Way::SetBack ? "SetBack" : "AlreadyRan"; });

// A draft naming thousands of guessed names lists none of them, a later
// upload among them stays its uploader's, and the log tells the draft on
// one line.
TEST_P(PictureRepair, AGuessingDraftListsNothingAndShowsAsOneLine) {
  const Way way = GetParam();
  std::string text, firstName;
  std::vector<std::string> names;
  for (int second = 0; second < 3000; ++second) {
    const Date at = vb::dateAdd("s", second, Date{2026, 1, 5, 9, 0, 0});
    char digits[15];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", at.year, at.month, at.day, at.hour, at.minute,
                  at.second);
    names.push_back(std::string(digits) + "sunhao.gif");
    text += "<img src=\"http://127.0.0.1:19400/file/" + names.back() + "\">";
  }
  const long long draft = mail("xuli", "wuqiang", text, "0");
  if (way == Way::AlreadyRan) runtime::appendPictures(db(), Value(draft), "1Q", runtime::starList(names));
  // One of sunhao's private pictures among them, mailed to zhaolei.
  uploaded(names[7], "sunhao");
  file(names[7]);
  source(Kind::Mail, names[7], false);
  exec("UPDATE OA_SchemaVersion SET Version = ?", {Value(way == Way::SetBack ? 22LL : 23LL)});
  ::testing::internal::CaptureStdout();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE SourceID = ? AND Source IN ('1', '1Q')", {draft}).toInt64(), 0);
  EXPECT_FALSE(opensTo("xuli", names[7]));
  EXPECT_TRUE(opensTo("zhaolei", names[7]));
  // sunhao's upload of a name the draft holds is his alone.
  clock_.set(Date{2026, 1, 5, 9, 0, 42});
  asStaff("sunhao");
  ASSERT_EQ(upload(), names[42]);
  EXPECT_TRUE(opensTo("sunhao", names[42]));
  EXPECT_FALSE(opensTo("xuli", names[42]));
  EXPECT_THAT(said, HasSubstr("No file and no record: 2999 names in 1 records:\n  mail " + std::to_string(draft) +
                              ": 2999 names (" + names[0] + ", ...)\n"));
  if (way == Way::AlreadyRan) EXPECT_THAT(said, HasSubstr(": 3000 picture rows taken back, 0 judged again and kept, "));
}

// A mail whose recorded upload's file is gone gets no row for it, and
// keeps the one it had: a missing file is no judgement. The log tells it
// apart from names nobody stored.
TEST_P(PictureRepair, ARecordedUploadWithoutItsFileIsToldApart) {
  const Way way = GetParam();
  const std::string gone = "20260104080000xuli.gif", there = "20260104080001xuli.gif";
  uploaded(gone, "xuli");
  // The folder is there: another listed file is in it.
  uploaded(there, "xuli");
  file(there);
  runtime::appendPictures(db(), Value(mail("xuli", "wuqiang", shows(there))), "1", "*" + there);
  const long long m = mail("xuli", "wuqiang", address(Kind::Mail, gone));
  if (way == Way::AlreadyRan) runtime::appendPictures(db(), Value(m), "1", "*" + gone);
  exec("UPDATE OA_SchemaVersion SET Version = ?", {Value(way == Way::SetBack ? 22LL : 23LL)});
  ::testing::internal::CaptureStdout();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE SourceID = ?", {m}).toInt64(), way == Way::AlreadyRan ? 1 : 0);
  EXPECT_THAT(said, HasSubstr("Recorded but missing from the upload folder: 1 names in 1 records:\n  mail " +
                              std::to_string(m) + ": 1 name (" + gone + ")\n"));
  EXPECT_THAT(said, HasSubstr(way == Way::AlreadyRan ? "0 picture rows taken back" : "0 picture rows given back"));
  EXPECT_THAT(said, HasSubstr(" 1 left unjudged."));
  EXPECT_THAT(said, Not(HasSubstr("No file and no record")));
}

// A database set back to 22 is repaired by 23 alone: the mend finds
// nothing of the first form to take back, and a second start changes
// nothing.
TEST_F(PictureRepair, TheMendRunsOnlyWhereTheFirstFormRan) {
  const std::string own = "20260104080000xuli.gif";
  file(own);
  uploaded(own, "xuli");
  const long long m = mail("xuli", "wuqiang", address(Kind::Mail, own));
  exec("UPDATE OA_SchemaVersion SET Version = 22");
  ::testing::internal::CaptureStdout();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(said, HasSubstr(": 1 picture rows given back, 0 kept, 0 left unjudged"));
  EXPECT_THAT(said, Not(HasSubstr("the earlier repair listed")));
  EXPECT_TRUE(opensTo("wuqiang", own));
  const long long rows = scalar("SELECT COUNT(*) FROM OA_PictureFile").toInt64();
  ::testing::internal::CaptureStdout();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile").toInt64(), rows);
  EXPECT_EQ(scalar("SELECT Shown FROM OA_PictureFile WHERE SourceID = ? AND PictureName = ?", {m, own}).toText(), "1");
}

}  // namespace
}  // namespace lumora
