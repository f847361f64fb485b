// The notice save: the status list and messages of the posted participants,
// the checks before anything is written, the organiser's own notices only,
// one transaction, and the notice's files and pictures.
#include <gmock/gmock.h>

#include <fstream>
#include <thread>

#include "runtime/frame/page_runner.h"
#include "testkit/cases.h"
#include "tests/meetings/support/meeting_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using lumora::testkit::PrintTo;

// A save ends in one of three ways the tests tell apart: a redirect to this address, a redirect to
// the one below for a notice that is not there to be edited, or no redirect at all when a value or
// a statement failed.
const std::string kSaved = "../MsgSessionURL.asp?msg=" + urlEncode("会议保存成功！");
const std::string kGone = "../MsgSessionURL.asp?msg=" + urlEncode("对不起，您要修改的会议已经不存在。");

// Fixture for the save. form() makes a complete post, save() sends it, and messages(),
// participants() and the base fixture's list() read back what was stored, as short strings that
// can be compared whole.
class NoticeSave : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    addUser("u1", "pw", "1", "", 1, "张一");
    addUser("u2", "pw", "2", "", 1, "李二");
    signIn("org");
    // The sender's name holds markup, so the message text shows whether it is escaped.
    session().set("TureName", "组织<者>");
  }
  // The editor's fields for a meeting on 2024-3-5 from 9:00 to 10:30.
  static Fields form(const std::string& participants, bool tell = true, Fields more = {}) {
    // An entry of "more" replaces the field of the same name and is added at the end when there is
    // none. {"EDay", "6"} thus moves the end by one day and leaves the other fields as they are.
    Fields f = {{"EOAID", ""},      {"CanYuRen", participants}, {"ImpDegree", "A"}, {"Title", "例会"},
                {"SYear", "2024"},  {"SMonth", "3"},            {"SDay", "5"},      {"SHour", "9"},
                {"SMinute", "0"},   {"EYear", "2024"},          {"EMonth", "3"},    {"EDay", "5"},
                {"EHour", "10"},    {"EMinute", "30"},          {"ContentPicture", ""},
                {"MeetingDis", "<p>议程</p>"}, {"ZhuChiRen", "王主持"}, {"ShuJiYuan", "u2"}, {"InOrOut", "1"},
                {"saddress1", "3"}, {"saddress2", "外面"}};
    // Like a browser's checkbox, the field is present when ticked and absent otherwise; there is
    // no "off" value.
    if (tell) f.emplace_back("shortmsg", "on");
    for (auto& [k, v] : more) {
      bool replaced = false;
      for (auto& field : f)
        if (field.first == k) field.second = v, replaced = true;
      if (!replaced) f.emplace_back(k, v);
    }
    return f;
  }
  Reply save(const Fields& fields, const std::vector<FilePart>& files = {}) {
    return postMultipart("/meetingroom/MeetingInforDo.asp", fields, files);
  }
  // One "sender>receiver" string for each message, in the order they were stored, so repeats and
  // order both count.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT Sender, Receiver FROM OA_ShortMsg ORDER BY OAID"))
      out.push_back(r["Sender"].toText() + ">" + r["Receiver"].toText());
    return out;
  }
  // One "account@day" string for each row, for example "u1@20240305", which shows the participant
  // rows and the meeting's end day together.
  std::vector<std::string> participants(long long meeting) {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT Account, EndDay FROM OA_MeetingParticipant WHERE MeetingID = ? ORDER BY Account",
                               {meeting}))
      out.push_back(r["Account"].toText() + "@" + r["EndDay"].toText());
    return out;
  }
};

// What is posted as participants and whether the notice box is ticked, then the stored list and
// the messages expected from it.
struct ListCase {
  std::string name;
  std::string posted;
  bool tell;
  std::string list;
  std::vector<std::string> messages;
};

class NoticeLists : public NoticeSave, public ::testing::WithParamInterface<ListCase> {};

TEST_P(NoticeLists, ThePostedParticipantsMakeTheListAndTheMessages) {
  const ListCase& c = GetParam();
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (12, '部', 0, 1)");
  // Three users of department 12 that differ in their state: "1" and "2" count as staff when the
  // whole department is invited, "3" does not.
  addUser("d1", "pw", "1", "", 12, "甲");
  addUser("d2", "pw", "2", "", 12, "乙");
  addUser("d3", "pw", "3", "", 12, "离");
  const Reply r = save(form(c.posted, c.tell));
  EXPECT_EQ(r.location, kSaved);
  // The table starts empty, so the saved notice has key 1.
  EXPECT_EQ(list(1), c.list);
  EXPECT_THAT(messages(), ElementsAreArray(c.messages));
}

// An item ending in "#" stands for a department: "12#" becomes d1 and d2, who get messages even
// though the box is not ticked, while "99#" adds nobody. Repeated accounts stay repeated in both
// the list and the messages, and "ghost" is listed but gets no message.
INSTANTIATE_TEST_SUITE_P(Notices, NoticeLists, ::testing::Values(
    ListCase{"Told", "u1;u2", true, "*u1-0-0-0*u2-0-0-0*", {"org>u1", "org>u2"}},
    ListCase{"NotTold", "u1;u2", false, "*u1-0-0-0*u2-0-0-0*", {}},
    ListCase{"EmptyItemsSkipped", "u1;;u2;", true, "*u1-0-0-0*u2-0-0-0*", {"org>u1", "org>u2"}},
    ListCase{"OnlySeparators", ";", true, "*", {}},
    ListCase{"RepeatsKept", "u1;u1", true, "*u1-0-0-0*u1-0-0-0*", {"org>u1", "org>u1"}},
    ListCase{"AccountWithoutAUserGetsNoMessage", "ghost;u1", true, "*ghost-0-0-0*u1-0-0-0*", {"org>u1"}},
    ListCase{"DepartmentStaffOnlyAndAlwaysTold", "12#", false, "*d1-0-0-0*d2-0-0-0*", {"org>d1", "org>d2"}},
    ListCase{"DepartmentWithoutStaff", "99#;u1", false, "*u1-0-0-0*", {}}),
    [](const auto& info) { return info.param.name; });

// The fields laid over a complete form, so that a refusal comes from them and not from something
// left out.
struct RefusedCase {
  std::string name;
  Fields changes;
};

class NoticeRefusals : public NoticeSave, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(NoticeRefusals, AValueThatDoesNotFitStoresAndSendsNothing) {
  // The box is ticked and both accounts exist, so without the refusal there would be a row and two
  // messages to find.
  const Reply r = save(form("u1;u2", true, GetParam().changes));
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr("Routine : PQMeemeetinginfor2.I_init"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingReg"), 0);
  EXPECT_THAT(messages(), IsEmpty());
}

// The star and the dash build the stored list, as in "*u1-0-0-0*", so an account that held either
// would be read back as other items or flags. The other cases fail on a department, date, time,
// key or text that the notice cannot hold.
INSTANTIATE_TEST_SUITE_P(Notices, NoticeRefusals, ::testing::Values(
    RefusedCase{"StarInAnItem", {{"CanYuRen", "u1;a*b"}}},
    RefusedCase{"DashInAnItem", {{"CanYuRen", "u1-1;u2"}}},
    RefusedCase{"DepartmentOfLetters", {{"CanYuRen", "x#"}}},
    RefusedCase{"ThirtyFirstOfFebruary", {{"EMonth", "2"}, {"EDay", "31"}}},
    RefusedCase{"HourOfTwentyFour", {{"SHour", "24"}}},
    RefusedCase{"YearOfLetters", {{"SYear", "two"}}},
    RefusedCase{"KeyOfLetters", {{"EOAID", "1 OR 1=1"}}},
    RefusedCase{"TitleOverItsColumn", {{"Title", std::string(256, 'x')}}},
    RefusedCase{"HostOverItsColumn", {{"ZhuChiRen", std::string(101, 'h')}}},
    RefusedCase{"TwoLetterPriority", {{"ImpDegree", "AB"}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(NoticeSave, MissingParticipantsAreTold) {
  // An empty list is an ordinary mistake of the user and gets a plain sentence, not the error
  // report of the cases above.
  EXPECT_EQ(save(form("")).body, "参与人不能为空");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingReg"), 0);
}

TEST_F(NoticeSave, TheNoticeRowAndTheMessageText) {
  // The time of sending, 9:07, differs from the meeting's start at 9:00, so the two cannot be
  // mistaken for each other in the message.
  clock_.set(Date{2024, 3, 5, 9, 7, 30});
  // Both address fields are always in the form. With InOrOut "0" the notice keeps saddress1, so
  // "3" is stored and not "外面".
  const Reply r = save(form("u1", true, {{"Title", "<script>x</script>"}, {"InOrOut", "0"}}));
  EXPECT_EQ(r.location, kSaved);
  const db::Recordset m = query("SELECT * FROM OA_MeetingReg");
  EXPECT_EQ(m["RegMan"].toText(), "org");
  // The title is stored exactly as posted; it is escaped only where it goes into the text of the
  // message below.
  EXPECT_EQ(m["Title"].toText(), "<script>x</script>");
  EXPECT_EQ(m["Address"].toText(), "3");
  EXPECT_EQ(m["SYear"].toInt64(), 2024);
  EXPECT_EQ(m["EMinute"].toInt64(), 30);
  // The registration keeps the day without the time, although the clock stands at 9:07:30.
  EXPECT_EQ(m["RegTime"].toDate(), (Date{2024, 3, 5, 0, 0, 0}));
  const db::Recordset msg = query("SELECT * FROM OA_ShortMsg");
  // The time of sending has a two-digit minute after a full-width colon, while the meeting's own
  // times in the text are not padded: "9:0".
  EXPECT_EQ(msg["SendDate"].toText(), "2024-3-5 9：07");
  EXPECT_EQ(msg["IsLooked"].toText(), "0");
  EXPECT_EQ(msg["MsgContent"].toText(),
            "（2024-3-5 9：07） 组织&lt;者&gt; 对 张一 说：<font color=red>【系统信息】</font>\r"
            "您有会议需要参加.<br><br><b>时    间：</b>2024.3.5 9:0 — 2024.3.5 10:30<br><br><b>会议主题：</b>"
            "&lt;script&gt;x&lt;/script&gt;\r");
  EXPECT_THAT(participants(1), ElementsAre("u1@20240305"));
}

TEST_F(NoticeSave, AnOwnEditStartsTheFlagsAgainAndKeepsAnswersAndMinutes) {
  // Both accounts have flags set. The edit drops u1, keeps u2 and adds u3, so u2 shows that a
  // participant who stays starts again at 0-0-0.
  const long long m = meeting({.regMan = "org", .list = "*u1-1-1-0*u2-1-0-0*"});
  exec("UPDATE OA_MeetingReg SET HeaderTitle = '纪要', SearchScope = '0' WHERE OAID = ?", {m});
  answer(m, "u1", "1", "来");
  const Reply r = save(form("u2;u3", false, {{"EOAID", std::to_string(m)}, {"EDay", "6"}}));
  EXPECT_EQ(r.location, kSaved);
  EXPECT_EQ(list(m), "*u2-0-0-0*u3-0-0-0*");
  EXPECT_EQ(scalar("SELECT HeaderTitle FROM OA_MeetingReg").toText(), "纪要");
  // The answer of u1 outlives its place on the list.
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingFeedback"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingReg"), 1);
  EXPECT_THAT(participants(m), ElementsAre("u2@20240306", "u3@20240306"));
}

TEST_F(NoticeSave, AnothersOrAVanishedNoticeIsNeverWritten) {
  const long long other = meeting({.title = "别人的", .regMan = "boss", .list = "*u1-1-0-0*"});
  // A notice of "boss" and a key without a row get the same answer, so it does not tell which keys
  // exist.
  for (const std::string& key : std::vector<std::string>{std::to_string(other), "99"}) {
    SCOPED_TRACE(key);
    // A file is posted as well, because a refusal must leave neither an attachment row nor a file
    // in the folder.
    const Reply r = save(form("u1;u2", true, {{"EOAID", key}}), {{"Attach1", "a.pdf", "", "P"}});
    EXPECT_EQ(r.location, kGone);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingReg"), 1);
  EXPECT_EQ(scalar("SELECT RegMan FROM OA_MeetingReg").toText(), "boss");
  EXPECT_EQ(list(other), "*u1-1-0-0*");
  EXPECT_THAT(messages(), IsEmpty());
  EXPECT_THAT(files(), IsEmpty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingRegAttachments"), 0);
}

TEST_F(NoticeSave, AFailureAfterTheFirstMessageLeavesNoMessageAndNoRow) {
  // Fails on the message to the second receiver, when the one to u1 has already been inserted;
  // only a rollback of the whole save can take that one away again.
  failOn("OA_ShortMsg", "INSERT", "NEW.Receiver = 'u2'");
  const Reply r = save(form("u1;u2"), {{"Attach1", "a.pdf", "", "P"}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr("PQMeemeetinginfor2.I_init"));
  EXPECT_THAT(messages(), IsEmpty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingReg"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_MeetingParticipant"), 0);
  EXPECT_THAT(files(), IsEmpty());
}

// The notice's files on meeting 37.
class NoticeFiles : public NoticeSave {
 protected:
  void SetUp() override {
    NoticeSave::SetUp();
    // The keys are fixed because file names contain them. Both notices belong to "org", so the
    // tests with meeting 12 are not decided by ownership.
    exec("INSERT INTO OA_MeetingReg (OAID, Title, RegMan, CanYuRen) VALUES (37, '会', 'org', '*'), (12, '他', 'org', '*')");
  }
  // The key replaces the form's empty one, which makes the save an edit of 37. No message is asked
  // for.
  Reply edit(Fields more, const std::vector<FilePart>& parts) {
    more.emplace_back("EOAID", "37");
    return save(form("u1", false, more), parts);
  }
  // One "serial:file" string for each attachment row of the given type, in order of serial number.
  std::vector<std::string> rows(long long meeting = 37, const std::string& type = "1") {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT SerialNumber, FileName FROM OA_MeetingRegAttachments WHERE MeetingID = ?"
                               " AND Type = ? ORDER BY SerialNumber",
                               {meeting, type}))
      out.push_back(r["SerialNumber"].toText() + ":" + r["FileName"].toText());
    return out;
  }
};

// A stored name consists of the type's letter, the meeting's key, the serial number and the
// extension: "a.pdf" becomes "M-37-1.pdf". Nothing else of the posted name is kept.
TEST_F(NoticeFiles, NewFilesAreNumberedAndNamed) {
  const Reply r = edit({{"AttachTitle1", "议程"}, {"AttachTitle2", "名单"}},
                       {{"Attach1", "a.pdf", "", "P"}, {"Attach2", "b.doc", "", "D"}});
  EXPECT_EQ(r.location, kSaved);
  EXPECT_THAT(rows(), ElementsAre("1:M-37-1.pdf", "2:M-37-2.doc"));
  EXPECT_EQ(content("M-37-1.pdf"), "P");
  EXPECT_EQ(scalar("SELECT FileTitle FROM OA_MeetingRegAttachments WHERE SerialNumber = 2").toText(), "名单");
}

// With 2 ticked, 1 is the highest left and the new file gets 1 + 1 = 2, the very name of the
// removed file. If the old file were deleted after the new one was written, the new one would be
// lost, which is why the content is checked too.
TEST_F(NoticeFiles, TickingTheHighestTakesItsNumberAgain) {
  attachment(37, "1", 1, "M-37-1.pdf");
  attachment(37, "1", 2, "M-37-2.doc");
  EXPECT_EQ(edit({{"DelAttach2", "1"}, {"DelFile2", "M-37-2.doc"}, {"AttachOAID2", "37"}, {"SerialNumber2", "2"}},
                 {{"Attach1", "c.doc", "", "NEW"}})
                .location,
            kSaved);
  EXPECT_THAT(rows(), ElementsAre("1:M-37-1.pdf", "2:M-37-2.doc"));
  EXPECT_EQ(content("M-37-2.doc"), "NEW");
}

TEST_F(NoticeFiles, ARollbackAfterTheWriteLeavesTheOldFileAndRow) {
  attachment(37, "1", 1, "M-37-1.pdf");
  attachment(37, "1", 2, "M-37-2.doc");
  // Strikes when the new attachment's row is inserted, after the ticked row has been given up. The
  // row and the old content must both come back, and no other file may stay in the folder.
  failOn("OA_MeetingRegAttachments", "INSERT");
  const Reply r = edit({{"DelAttach2", "1"}, {"SerialNumber2", "2"}}, {{"Attach1", "c.doc", "", "NEW"}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(rows(), ElementsAre("1:M-37-1.pdf", "2:M-37-2.doc"));
  EXPECT_EQ(content("M-37-2.doc"), "old-M-37-2.doc");
  EXPECT_THAT(files(), ElementsAre("M-37-1.pdf", "M-37-2.doc"));
}

// Number 1 becomes free but is not used again: the highest left is 3, so the new file gets 4.
TEST_F(NoticeFiles, TickingALowerNumberGoesOnFromTheHighest) {
  for (long long s = 1; s <= 3; ++s) attachment(37, "1", s, "M-37-" + std::to_string(s) + ".doc");
  edit({{"DelAttach1", "1"}, {"DelFile1", "M-37-1.doc"}, {"AttachOAID1", "37"}, {"SerialNumber1", "1"}},
       {{"Attach1", "d.txt", "", "T"}});
  EXPECT_THAT(rows(), ElementsAre("2:M-37-2.doc", "3:M-37-3.doc", "4:M-37-4.txt"));
  EXPECT_THAT(files(), ElementsAre("M-37-2.doc", "M-37-3.doc", "M-37-4.txt"));
}

// A forged post names other files and meetings: only this notice's own rows
// of type "1", by serial number, are ever removed.
TEST_F(NoticeFiles, PostedFileNamesAndKeysAreNeverTrusted) {
  attachment(12, "1", 1, "M-12-1.doc");
  attachment(37, "2", 1, "H-37-1.doc");
  attachment(37, "1", 5, "M-37-5.doc");
  // The first tick names serial 1, which exists here only as a file of type "2" and at meeting 12,
  // so it matches no row of this notice. The second has a serial that is no number and is passed
  // over without an error.
  edit({{"DelAttach1", "1"}, {"DelFile1", "H-37-1.doc"}, {"AttachOAID1", "12"}, {"SerialNumber1", "1"},
        {"DelAttach2", "1"}, {"DelFile2", "../../etc/passwd"}, {"AttachOAID2", "12"}, {"SerialNumber2", "x"}},
       {});
  EXPECT_THAT(rows(12), ElementsAre("1:M-12-1.doc"));
  EXPECT_THAT(rows(37, "2"), ElementsAre("1:H-37-1.doc"));
  EXPECT_THAT(rows(), ElementsAre("5:M-37-5.doc"));
  EXPECT_THAT(files(), ElementsAre("H-37-1.doc", "M-12-1.doc", "M-37-5.doc"));
}

TEST_F(NoticeFiles, AnExtensionThatIsNoPlainWordIsLeftOutAndAnEmptyFieldAddsNoRow) {
  // Neither "x/../y" nor the eleven letters of the third file pass as an extension, so both names
  // end in a bare dot. The empty second field uses up no number, which gives the third file serial
  // 2.
  edit({}, {{"Attach1", "a.x/../y", "", "A"}, {"Attach2", "", "", ""}, {"Attach3", "b.abcdefghijk", "", "B"}});
  EXPECT_THAT(rows(), ElementsAre("1:M-37-1.", "2:M-37-2."));
  EXPECT_THAT(files(), ElementsAre("M-37-1.", "M-37-2."));
}

TEST_F(NoticeFiles, OnlyPicturesTheSessionStoredAreListed) {
  // A picture is listed only if it is in the folder and recorded for the session's user. Of the
  // four names posted below, one meets both; the others are another user's picture, an attachment
  // and a picture without its file.
  std::ofstream(uploadDir_ / "20240305090700org.jpg") << "p";
  std::ofstream(uploadDir_ / "20240305090700u1.jpg") << "p";
  recordUpload("20240305090700org.jpg", "org");
  recordUpload("20240305090700u1.jpg", "u1");
  // Recorded, but no longer in the folder.
  recordUpload("20240305090701org.png", "org");
  edit({{"ContentPicture", "*20240305090700org.jpg*20240305090700u1.jpg*M-12-1.doc*20240305090701org.png"}}, {});
  EXPECT_EQ(scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = 37 AND Source = 'M'").toText(),
            "*20240305090700org.jpg");
  // Listing a picture also ties its upload record to the meeting.
  EXPECT_EQ(scalar("SELECT SourceID FROM OA_PictureFile WHERE PictureName = '20240305090700org.jpg'").toInt64(), 37);
}

// Both saves add a first file to the same notice. If the serial were read and used without keeping
// the other save out, both could take 1 and one file would overwrite the other.
TEST_F(NoticeFiles, TwoConcurrentSavesGetDistinctSerials) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    // The counter is captured by value because the loop changes it while the thread is running;
    // everything else is shared by reference.
    threads.emplace_back([&, i] {
      // Each thread has its own session, filled by hand, so the saves cannot be kept apart by
      // sharing one; they meet only in the environment, with its database and folder.
      Session s("NOTICE-" + std::to_string(i));
      s.set("UserName", "org");
      s.set("TureName", "组织者");
      s.set("islongin", "true");
      Fields f = form("u1", false, {{"EOAID", "37"}});
      Request request(multipartRequest("/meetingroom/MeetingInforDo.asp", f, {{"Attach1", "a.doc", "", "C" + std::to_string(i)}}));
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, s);
    });
  }
  for (auto& t : threads) t.join();
  // The threads' responses are not looked at, so a save that failed would show up here.
  EXPECT_THAT(log_.errors(), IsEmpty());
  EXPECT_THAT(rows(), ElementsAre("1:M-37-1.doc", "2:M-37-2.doc"));
  // Which thread comes first is open, so the contents are sorted before comparing; what counts is
  // that neither was lost.
  std::vector<std::string> contents = {content("M-37-1.doc"), content("M-37-2.doc")};
  std::sort(contents.begin(), contents.end());
  EXPECT_THAT(contents, ElementsAre("C0", "C1"));
}

}  // namespace
}  // namespace lumora::testkit
