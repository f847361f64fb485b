// Who may fetch a meeting's files from the upload folder: the registrant,
// the recorder and the participants of its notice, and those the
// all-meetings list offers its minutes to; no one else, and no one without
// a session.
#include <gmock/gmock.h>

#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "testkit/cases.h"
#include "tests/meetings/support/meeting_fixture.h"

namespace lumora::testkit {
namespace {

using lumora::testkit::PrintTo;

struct FileCase {
  std::string name;
  std::string file;
  std::string viewer;  // "" for no session
  Rights rights;
  bool open;
};

class MeetingFiles : public MeetingTest, public ::testing::WithParamInterface<FileCase> {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    const long long m = meeting({.regMan = "reg", .list = "*u1-0-0-0*", .recorder = "rec", .scope = Value("1")});
    attachment(m, "1", 1, "M-1-1.doc");
    attachment(m, "2", 1, "H-1-1.doc");
    runtime::appendPictures(db(), Value(m), "M", "*20260105080309reg.jpg");
    recordUpload("20260105080309x.jpg", "x");
    const long long open = meeting({.regMan = "reg", .list = "*u1-0-0-0*", .scope = Value("0")});
    attachment(open, "2", 1, "H-2-1.doc");
  }
};

TEST_P(MeetingFiles, TheRulesOfTheDisplaysDecide) {
  const FileCase& c = GetParam();
  if (c.viewer.empty()) newSession();
  else signIn(c.viewer, c.rights);
  EXPECT_EQ(runtime::mayFetchUpload(env_, c.viewer.empty() ? nullptr : &session(), c.file), c.open);
}

INSTANTIATE_TEST_SUITE_P(Meetings, MeetingFiles, ::testing::Values(
    FileCase{"NoticeFileToTheRegistrant", "M-1-1.doc", "reg", {}, true},
    FileCase{"NoticeFileToAParticipant", "M-1-1.doc", "u1", {}, true},
    FileCase{"NoticeFileNotToAColleague", "M-1-1.doc", "other", {"CHKHYS06"}, false},
    FileCase{"NoticeFileToTheRecorderWithTheSearchRight", "M-1-1.doc", "rec", {"CHKHYS06"}, true},
    FileCase{"NoticeFileToTheRecorderWithoutIt", "M-1-1.doc", "rec", {}, true},
    FileCase{"NoticeFileNotWithoutASession", "M-1-1.doc", "", {}, false},
    FileCase{"MinutesFileToAParticipant", "H-1-1.doc", "u1", {}, true},
    FileCase{"MinutesFileNotToAColleague", "H-1-1.doc", "other", {"CHKHYS06"}, false},
    FileCase{"OpenMinutesToAColleagueWithTheRight", "H-2-1.doc", "other", {"CHKHYS06"}, true},
    FileCase{"OpenMinutesNotWithoutTheRight", "H-2-1.doc", "other", {}, false},
    FileCase{"PictureToAParticipant", "20260105080309reg.jpg", "u1", {}, true},
    FileCase{"PictureToTheRecorder", "20260105080309reg.jpg", "rec", {}, true},
    FileCase{"PictureNotToAColleague", "20260105080309reg.jpg", "other", {}, false},
    FileCase{"PictureNotWithoutASession", "20260105080309reg.jpg", "", {}, false},
    // A picture no meeting lists yet opens to whoever stored it alone.
    FileCase{"AnUnlistedPictureToItsUploader", "20260105080309x.jpg", "x", {}, true},
    FileCase{"AnUnlistedPictureNotToStaff", "20260105080309x.jpg", "other", {}, false},
    FileCase{"AnUnlistedFileNotWithoutASession", "20260105080309x.jpg", "", {}, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::testkit
