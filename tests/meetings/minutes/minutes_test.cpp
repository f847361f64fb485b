// The minutes: the registrant's list, the editor of one's own meeting, and
// the save with its files, pictures and refusals.
#include <gmock/gmock.h>

#include <fstream>
#include <regex>
#include <thread>

#include "testkit/cases.h"
#include "tests/meetings/support/meeting_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kSaved = "../MsgSessionURL.asp?msg=" + urlEncode("会议纪要保存成功！");
// The answer for a meeting that does not exist and equally for one registered by someone else.
const std::string kGone = "../MsgSessionURL.asp?msg=" + urlEncode("对不起，您要修改的会议已经不存在。");

class Minutes : public MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    signIn("org");
    // Meeting 7 belongs to the signed-in org and 8 to boss; 8 is the foreign meeting that the
    // editor, the list and the save must leave alone.
    exec("INSERT INTO OA_MeetingReg (OAID, Title, RegMan, CanYuRen) VALUES (7, '周会', 'org', '*'), (8, '他的', 'boss', '*')");
  }
  // Posts a complete valid form, so a test names only what differs. A field in more replaces the
  // default of the same name or is added: {{"SearchScope", "2"}} changes the scope and keeps the
  // rest. The key is a separate argument.
  Reply save(Fields more, const std::vector<FilePart>& parts = {}, const std::string& key = "7") {
    Fields f = {{"OAID", key}, {"Title", "纪要"}, {"MeetingDis", "<p>内容</p>"}, {"SearchScope", "1"},
                {"ContentPicture", ""}};
    for (auto& [k, v] : more) {
      bool replaced = false;
      for (auto& field : f)
        if (field.first == k) field.second = v, replaced = true;
      if (!replaced) f.emplace_back(k, v);
    }
    return postMultipart("/meetingroom/MeetingHeaderInforDo.asp", f, parts);
  }
  // Type "2" holds the files of the minutes, named H-, and type "1" those of the notice, named M-.
  // The default looks at meeting 7's minutes.
  std::vector<std::string> rows(const std::string& type = "2", long long meeting = 7) {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT SerialNumber, FileName FROM OA_MeetingRegAttachments WHERE MeetingID = ?"
                               " AND Type = ? ORDER BY SerialNumber",
                               {meeting, type}))
      out.push_back(r["SerialNumber"].toText() + ":" + r["FileName"].toText());
    return out;
  }
};

TEST_F(Minutes, TheEditorOfOnesOwnMeeting) {
  // The serial numbers have gaps on purpose. The boxes are numbered 1 to 3 by position, and the
  // hidden field carries the real number: box 3 stands for serial 9.
  attachment(7, "2", 2, "H-7-2.doc");
  attachment(7, "2", 5, "H-7-5.doc");
  attachment(7, "2", 9, "H-7-9.doc");
  attachment(7, "1", 1, "M-7-1.doc");
  const Reply r = get("/meetingroom/MeetingHeaderInfor.asp", {{"OAID", "7"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&nbsp;编辑会议纪要【会议：周会】</font>"));
  // No scope has been stored yet, and the editor then preselects "0"; after the update below it
  // must follow the stored "1".
  EXPECT_THAT(r.body, HasSubstr("<option value=\"0\" selected>全体用户</option><option value=\"1\">参与人员、书记员</option>"));
  for (int n = 1; n <= 3; ++n)
    EXPECT_THAT(r.body, HasSubstr("name=\"DelAttach" + std::to_string(n) + "\" id=\"DelAttach" + std::to_string(n) +
                                  "\" value=\"1\">删除附件" + std::to_string(n)));
  EXPECT_THAT(r.body, HasSubstr("name=\"SerialNumber3\" id=\"SerialNumber3\" value=\"9\">"));
  EXPECT_THAT(r.body, Not(HasSubstr("M-7-1.doc")));
  exec("UPDATE OA_MeetingReg SET SearchScope = '1', HeaderTitle = 'a\"b' WHERE OAID = 7");
  const Reply restricted = get("/meetingroom/MeetingHeaderInfor.asp", {{"OAID", "7"}});
  EXPECT_THAT(restricted.body, HasSubstr("<option value=\"1\" selected>参与人员、书记员</option>"));
  EXPECT_THAT(restricted.body, HasSubstr("value=\"a&quot;b\""));
  // A foreign key and an unknown one both give the editor without a meeting title, so the page
  // does not tell which of the two it was.
  for (const char* key : {"8", "99"}) {
    SCOPED_TRACE(key);
    const Reply other = get("/meetingroom/MeetingHeaderInfor.asp", {{"OAID", key}});
    EXPECT_THAT(other.body, HasSubstr("&nbsp;&nbsp;编辑会议纪要</font>"));
    EXPECT_THAT(other.body, Not(HasSubstr("他的")));
  }
  EXPECT_THAT(get("/meetingroom/MeetingHeaderInfor.asp", {{"OAID", "7 OR 1=1"}}).body,
              HasSubstr("Routine : PQMeemeetingheade.I_init"));
}

TEST_F(Minutes, TheListShowsTheUsersOwnMeetingsNewestFirst) {
  exec("INSERT INTO OA_MeetingReg (OAID, Title, RegMan, CanYuRen, ZhuChiRen) VALUES (9, 'a_b', 'org', '*', '<主>'),"
       " (10, 'axb', 'org', '*', '')");
  attachment(7, "1", 1, "M-7-1.doc");
  const Reply r = get("/meetingroom/OA_MeetingHeaderList.asp");
  const std::regex title("toolbar=no'\\)\">([^<]*)</span>");
  std::vector<std::string> shown;
  for (std::sregex_iterator it(r.body.begin(), r.body.end(), title), end; it != end; ++it) shown.push_back((*it)[1]);
  // Newest means the highest key: 10, 9, 7. Meeting 8 is missing because boss registered it.
  EXPECT_THAT(shown, ElementsAre("axb", "a_b", "周会"));
  EXPECT_THAT(r.body, HasSubstr("&lt;主&gt;"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"MeetingHeaderInfor.asp?OAID=7\"><img src=\"../images/HYJYEdit.GIF\""));
  EXPECT_THAT(r.body, Not(HasSubstr("name=\"check")));
  EXPECT_EQ(session().get("CurrentURL").toText(), "meetingroom/OA_MeetingHeaderList.asp");
  // The keyword is a single underscore. As a LIKE wildcard it would match any title and bring back
  // axb; as a plain character it is found in a_b alone.
  const Reply found = post("/meetingroom/OA_MeetingHeaderList.asp", {{"ReSearch", "new"}, {"kind", "Title"},
                                                                    {"keyword", "_"}},
                           {{"action", "search"}});
  EXPECT_THAT(found.body, HasSubstr(">a_b</span>"));
  EXPECT_THAT(found.body, Not(HasSubstr(">axb</span>")));
}

TEST_F(Minutes, TheSaveStoresTheMinutesAndFilesTheirFiles) {
  session().set("CurrentURL", "meetingroom/OA_MeetingHeaderList.asp");
  const Reply r = save({{"AttachTitle1", "报告"}, {"AttachTitle2", "附录"}},
                       {{"Attach1", "report.doc", "", "R"}, {"Attach2", "a.pdf", "", "A"}});
  EXPECT_EQ(r.location, kSaved);
  const db::Recordset m = query("SELECT HeaderTitle, HeaderContent, SearchScope FROM OA_MeetingReg WHERE OAID = 7");
  EXPECT_EQ(m["HeaderTitle"].toText(), "纪要");
  // The form field is called MeetingDis, but the save puts it into HeaderContent; the column
  // MeetingDis holds the notice and is not what this form edits.
  EXPECT_EQ(m["HeaderContent"].toText(), "<p>内容</p>");
  EXPECT_EQ(m["SearchScope"].toText(), "1");
  EXPECT_THAT(rows(), ElementsAre("1:H-7-1.doc", "2:H-7-2.pdf"));
  EXPECT_EQ(content("H-7-1.doc"), "R");
}

TEST_F(Minutes, TickedFilesAndTheirNumbers) {
  attachment(7, "1", 2, "M-7-2.doc");
  for (long long s = 1; s <= 3; ++s) attachment(7, "2", s, "H-7-" + std::to_string(s) + ".doc");
  // The posted file name and meeting key point at the notice's file and at meeting 8. Neither is
  // followed: what goes is serial 2 of meeting 7's minutes, and M-7-2.doc keeps both row and file.
  save({{"DelAttach2", "1"}, {"DelFile2", "M-7-2.doc"}, {"AttachOAID2", "8"}, {"SerialNumber2", "2"}},
       {{"Attach1", "x.doc", "", "X"}});
  // The new file gets 4, one above the highest serial, and the gap at 2 is not filled.
  EXPECT_THAT(rows(), ElementsAre("1:H-7-1.doc", "3:H-7-3.doc", "4:H-7-4.doc"));
  EXPECT_THAT(rows("1"), ElementsAre("2:M-7-2.doc"));
  // Now the highest serial is the one removed. The new file takes 4 again, so the deletion counts
  // before the number is chosen, and old and new file share one name.
  save({{"DelAttach3", "1"}, {"SerialNumber3", "4"}}, {{"Attach1", "y.doc", "", "Y"}});
  EXPECT_THAT(rows(), ElementsAre("1:H-7-1.doc", "3:H-7-3.doc", "4:H-7-4.doc"));
  EXPECT_EQ(content("H-7-4.doc"), "Y");
  EXPECT_THAT(files(), ElementsAre("H-7-1.doc", "H-7-3.doc", "H-7-4.doc", "M-7-2.doc"));
}

// The hard case for undoing a save: serial 3 is deleted and the new file is written under the same
// name H-7-3.doc before the insert of its row fails.
TEST_F(Minutes, ARollbackAfterTheWriteLeavesTheOldFileAndRow) {
  for (long long s = 1; s <= 3; ++s) attachment(7, "2", s, "H-7-" + std::to_string(s) + ".doc");
  failOn("OA_MeetingRegAttachments", "INSERT");
  const Reply r = save({{"DelAttach3", "1"}, {"SerialNumber3", "3"}}, {{"Attach1", "z.doc", "", "NEW"}});
  EXPECT_NE(r.location, kSaved);
  EXPECT_THAT(rows(), ElementsAre("1:H-7-1.doc", "2:H-7-2.doc", "3:H-7-3.doc"));
  // The old bytes must be back under the shared name. Restoring the row alone would leave it
  // pointing at the content NEW.
  EXPECT_EQ(content("H-7-3.doc"), "old-H-7-3.doc");
  // The text of the minutes belongs to the same transaction as the files, so it must be undone
  // too.
  EXPECT_EQ(scalar("SELECT HeaderTitle FROM OA_MeetingReg WHERE OAID = 7").isBlank(), true);
  EXPECT_THAT(files(), ElementsAre("H-7-1.doc", "H-7-2.doc", "H-7-3.doc"));
}

TEST_F(Minutes, ExtensionsPicturesAndRefusals) {
  // The part after the last dot holds a backslash, which may not get into a file name; the
  // extension is dropped and the name ends at the dot.
  save({}, {{"Attach1", "a.b\\c", "", "E"}});
  EXPECT_THAT(rows(), ElementsAre("1:H-7-1."));
  for (const char* f : {"20260105080309org.gif", "20260105080310org.jpg"}) {
    std::ofstream(uploadDir_ / f) << "p";
    recordUpload(f, "org");
  }
  exec("INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES (7, 'M', '*c.png')");
  // The third picture was never recorded as an upload of org and is left out. The other two are
  // appended behind the *c.png already listed, which is kept.
  save({{"ContentPicture", "*20260105080309org.gif*20260105080310org.jpg*20260105080311boss.png"}});
  EXPECT_EQ(scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = 7").toText(),
            "*c.png*20260105080309org.gif*20260105080310org.jpg");
  // Foreign, unknown and empty keys get the same answer, and the file sent along is not stored, as
  // the checks after the loop confirm.
  for (const char* key : {"8", "99", ""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(save({}, {{"Attach1", "n.doc", "", "N"}}, key).location, kGone);
  }
  EXPECT_THAT(rows("2", 8), IsEmpty());
  EXPECT_TRUE(scalar("SELECT HeaderTitle FROM OA_MeetingReg WHERE OAID = 8").isBlank());
  // A scope other than the two offered, a key that is no number and a title of 256 letters each
  // end in the error report, not in a shortened or default value.
  EXPECT_THAT(save({{"SearchScope", "2"}}).body, HasSubstr("Routine : PQMeemeetingheade2.I_init"));
  EXPECT_THAT(save({}, {}, "x").body, HasSubstr("Routine : PQMeemeetingheade2.I_init"));
  EXPECT_THAT(save({{"Title", std::string(256, 't')}}).body, HasSubstr("Routine : PQMeemeetingheade2.I_init"));
  EXPECT_THAT(rows(), ElementsAre("1:H-7-1."));
}

// The save reads both bodies' pictures before its transaction (every upload
// call inside one is refused here); a notice saved while it reads has its
// pictures read again, so that none of them is left unlisted.
TEST_F(Minutes, PicturesAreReadBeforeTheTransactionAndAgainWhenTheNoticeChanged) {
  const std::string minutes = "20260105080309org.gif", notice = "20260105080310org.jpg";
  for (const std::string& f : {minutes, notice}) {
    std::ofstream(uploadDir_ / f) << "p";
    recordUpload(f, "org");
  }
  // Holds up access to the upload folder, so the save can be stopped at a known point while it
  // reads its pictures.
  HeldFolder folder(uploadDir_);
  Response answer;
  std::thread saving = sendAside(
      multipartRequest("/meetingroom/MeetingHeaderInforDo.asp",
                       {{"OAID", "7"}, {"Title", "纪要"}, {"MeetingDis", "<img src=\"../file/" + minutes + "\">"},
                        {"SearchScope", "1"}, {"ContentPicture", "*" + minutes}},
                       {}),
      answer);
  // The order matters: the notice may change only once the save is inside its first read. Updating
  // earlier would let that read see the new notice, and the second read would not be tested.
  folder.waitUntilHeld();
  exec("UPDATE OA_MeetingReg SET MeetingDis = ? WHERE OAID = 7", {"<img src=\"../file/" + notice + "\">"});
  folder.letGo();
  // The other thread writes into answer, so it is looked at only after the join.
  saving.join();
  EXPECT_EQ(answer.status(), 302) << answer.body();
  std::vector<std::string> listed;
  for (const auto& r : query("SELECT PictureName, Shown FROM OA_PictureFile WHERE SourceID = 7 AND Source = 'M'"
                             " ORDER BY PictureName"))
    listed.push_back(r["PictureName"].toText() + ":" + r["Shown"].toText());
  // The notice's picture was in neither the posted body nor the ContentPicture field. Its row can
  // come only from the notice saved in between, and both pictures must be marked as shown.
  EXPECT_THAT(listed, ElementsAre(minutes + ":1", notice + ":1"));
}

}  // namespace
}  // namespace lumora::testkit
