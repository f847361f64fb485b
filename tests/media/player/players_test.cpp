// The media players: the session's address kept by the two entry pages,
// written into the players only when it may reach a media element and
// always attribute-encoded; the controls' parameters in their order; the
// pickers' order; and the upload-folder guard for the entries' files.
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/files/file_access.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Follows an address from the entry to the player. VideoDetect.asp and VideoPlayRM.asp look the
// entry up by key and keep its address in the session as VideoURL; VideoPlay.asp and
// VideoPlay64.asp write that session value into their markup. EntryPages checks the first half,
// and PlayerAddresses sets the session by hand to check the second, so each can fail on its own.
// EntryFiles requests no page and asks the upload guard directly about the same entries. The two
// seeded entries have order numbers that run against their order of insertion.
class Players : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("u1");
    exec("INSERT INTO ZQ_Video (VideoName, FromURL, MediaType, BoFangType, OrderNumber) VALUES"
         " ('乙', 'file/b.webm', 1, 'm', 2), ('甲', 'file/a.webm', 1, 'r', 1)");
    b_ = scalar("SELECT ZQID FROM ZQ_Video WHERE VideoName = '乙'").toText();
  }
  std::string b_;
};

// key picks from the array in the test, and after is what the session must hold once the page has
// run.
struct KeyCase {
  std::string name, page;
  int key;  // 0 existing, 1 unknown, 2 empty, 3 letters
  std::string after;
  bool report;
};

class EntryPages : public Players, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EntryPages, KeepTheEntryAddress) {
  const KeyCase& c = GetParam();
  // Tells a page that left the session alone from one that stored an empty address.
  session().set("VideoURL", "before");
  // Must stay in the order that the numbers of KeyCase::key give.
  const std::string keys[] = {b_, "9999", "", "abc"};
  const Reply r = get(c.page, {{"ZQID", keys[c.key]}});
  EXPECT_EQ(session().get("VideoURL").toText(), c.after);
  EXPECT_EQ(r.body.find(" Routine : ") != std::string::npos, c.report);
}

// An unknown but valid number is looked up, finds nothing and clears the address without a report.
// An empty key or letters end in the report before the session is touched, so the earlier address
// stays.
INSTANTIATE_TEST_SUITE_P(
    Media, EntryPages,
    ::testing::Values(KeyCase{"DetectExisting", "/VideoDetect.asp", 0, "file/b.webm", false},
                      KeyCase{"DetectUnknown", "/VideoDetect.asp", 1, "", false},
                      KeyCase{"DetectEmpty", "/VideoDetect.asp", 2, "before", true},
                      KeyCase{"DetectLetters", "/VideoDetect.asp", 3, "before", true},
                      KeyCase{"RealExisting", "/VideoPlayRM.asp", 0, "file/b.webm", false},
                      KeyCase{"RealUnknown", "/VideoPlayRM.asp", 1, "", false},
                      KeyCase{"RealEmpty", "/VideoPlayRM.asp", 2, "before", true},
                      KeyCase{"RealLetters", "/VideoPlayRM.asp", 3, "before", true}),
    [](const auto& info) { return info.param.name; });

// The request carries no key at all; the report must name I_init, and GetBrowser must not appear
// anywhere in the page.
TEST_F(Players, DetectionReportNamesItsRoutine) {
  const Reply r = get("/VideoDetect.asp");
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQvideodetect.I_init"));
  EXPECT_THAT(r.body, Not(HasSubstr("GetBrowser")));
}

// written is the value as it stands in the markup, already encoded; empty means that the address
// is held back.
struct AddressCase {
  std::string name;
  std::optional<std::string> stored;  // nullopt: no session key
  std::string written;                // what the address parameter holds
};

class PlayerAddresses : public Players, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(PlayerAddresses, OnlyPlayableAddressesEncoded) {
  const AddressCase& c = GetParam();
  if (c.stored) session().set("VideoURL", *c.stored);
  const std::string seven = get("/VideoPlay.asp").body;
  const std::string six = get("/VideoPlay64.asp").body;
  // The two controls take the address under different names, "url" here and "filename" in the
  // other page.
  EXPECT_THAT(seven, HasSubstr("<PARAM NAME=\"url\" VALUE=\"" + c.written + "\">"));
  EXPECT_THAT(six, HasSubstr("<PARAM NAME=\"filename\" VALUE=\"" + c.written + "\">"));
  // Without an address the video element must have no src attribute at all, not an empty one.
  const std::string video = c.written.empty() ? "<video controls width=\"350\" height=\"300\"></video>"
                                              : "<video controls width=\"350\" height=\"300\" src=\"" + c.written + "\">";
  EXPECT_THAT(seven, HasSubstr(video));
  EXPECT_THAT(seven, Not(HasSubstr("<script>")));
}

// Markup, a script address and a page of the site itself are all held back, while an address on
// another host and one in the upload folder pass. In UploadWithQuery the "&" of the query must
// come out as "&amp;".
INSTANTIATE_TEST_SUITE_P(
    Media, PlayerAddresses,
    ::testing::Values(AddressCase{"Absent", std::nullopt, ""}, AddressCase{"Empty", "", ""},
                      AddressCase{"OtherHost", "http://h/a.webm", "http://h/a.webm"},
                      AddressCase{"Markup", "x\"><script>", ""}, AddressCase{"Script", "javascript:x", ""},
                      AddressCase{"SitePage", "OA_MyToday.asp", ""},
                      AddressCase{"Upload", "file/a.webm", "file/a.webm"},
                      AddressCase{"UploadWithQuery", "file/a.webm?x=1&y=2", "file/a.webm?x=1&amp;y=2"}),
    [](const auto& info) { return info.param.name; });

// Reads from the given position to the first closing OBJECT tag after it, so the parameters of a
// later object stay out. Without such a tag, end is npos and the names are read to the end of the
// page.
std::vector<std::string> paramNames(const std::string& body, std::size_t from = 0) {
  std::vector<std::string> names;
  const std::size_t end = body.find("</OBJECT>", from);
  for (std::size_t at = body.find("<PARAM NAME=\"", from); at != std::string::npos && at < end;
       at = body.find("<PARAM NAME=\"", at + 1)) {
    // 13 is the length of the text searched for, so this is the first character of the name.
    const std::size_t start = at + 13;
    names.push_back(body.substr(start, body.find('"', start) - start));
  }
  return names;
}

TEST_F(Players, ParametersInTheControlsOrder) {
  const std::vector<std::string> seven = paramNames(get("/VideoPlay.asp").body);
  const std::vector<std::string> six = paramNames(get("/VideoPlay64.asp").body);
  // Asserted, not just expected, because the indexing below would read past the end of a shorter
  // list.
  ASSERT_EQ(seven.size(), 52u);
  EXPECT_EQ(seven.front(), "url");
  EXPECT_EQ(seven.back(), "WindowlessVideo");
  EXPECT_EQ(seven[23], "EnableTracker");
  EXPECT_EQ(seven[24], "InvokeURLs");
  ASSERT_EQ(six.size(), 48u);
  EXPECT_EQ(six.front(), "AudioStream");
  // "url" leads the other page's list, but here the address stands as "filename" in the middle.
  EXPECT_EQ(six[23], "filename");
  for (const char* gone : {"url", "ShowCaptioning", "VideoBorderWidth", "VideoBorderColor", "VideoBorder3D"})
    EXPECT_EQ(std::find(six.begin(), six.end(), gone), six.end()) << gone;
  const std::string body64 = get("/VideoPlay64.asp").body;
  EXPECT_THAT(body64, HasSubstr("<PARAM NAME=\"AutoSize\" VALUE=\"0\">"));
  EXPECT_THAT(body64, HasSubstr("<PARAM NAME=\"ShowPositionControls\" VALUE=\"1\">"));
  EXPECT_THAT(body64, HasSubstr("<PARAM NAME=\"ShowStatusBar\" VALUE=\"0\">"));
  EXPECT_THAT(body64, HasSubstr("codebase=\"activex/nsasfinf.cab#Version=6,4,09,1119\""));
  EXPECT_THAT(body64, Not(HasSubstr("DisFullScreen")));
  EXPECT_THAT(get("/VideoPlay.asp").body, HasSubstr("if (VideoDisplay.playState == 3) VideoDisplay.fullScreen = 'true';"));
}

// With a host set, the relative codebase that the test above expects becomes an absolute address
// on that host.
TEST_F(Players, CodebaseHostIsASetting) {
  env_.settings.mediaPlayerCodebaseHost = "dl.example.com";
  EXPECT_THAT(get("/VideoPlay64.asp").body,
              HasSubstr("codebase=\"http://dl.example.com/activex/nsasfinf.cab#Version=6,4,09,1119\""));
}

TEST_F(Players, RealPlayerWritesBothObjectsWithTheAddress) {
  // This page takes the key itself, so no visit to another page is needed to fill the session
  // first.
  const std::string body = get("/VideoPlayRM.asp", {{"ZQID", b_}}).body;
  EXPECT_EQ(paramNames(body, body.find("ID=RAOCX")),
            (std::vector<std::string>{"SRC", "CONSOLE", "CONTROLS", "AUTOSTART"}));
  // Starting from each object's ID keeps the two parameter lists apart.
  EXPECT_EQ(paramNames(body, body.find("ID=video2")),
            (std::vector<std::string>{"SRC", "AUTOSTART", "SHUFFLE", "PREFETCH", "NOLABELS", "CONTROLS", "LOOP",
                                      "CONSOLE", "NUMLOOP", "CENTER", "MAINTAINASPECT", "BACKGROUNDCOLOR"}));
  EXPECT_THAT(body, HasSubstr("<video controls style=\"width: 100%; height: 100%\" src=\"file/b.webm\">"));
  EXPECT_THAT(body, HasSubstr("parent.resizeTo(347, 370);"));
  EXPECT_THAT(body, HasSubstr("alert(\"影片未开始播放，无法切换为全屏模式\");"));
}

// 甲 went in last and leads both lists; only the second picker marks its first option as selected.
TEST_F(Players, PickersListEveryEntryInTheirOrder) {
  const std::string seven = get("/SA_SelectVideo.asp").body;
  const std::string six = get("/SA_SelectVideo64.asp").body;
  EXPECT_LT(seven.find(">甲</option>"), seven.find(">乙</option>"));  // newest key first
  EXPECT_THAT(seven, Not(HasSubstr(" selected>")));
  EXPECT_THAT(six, HasSubstr("<option value=\"file/a.webm\" selected>甲</option><option value=\"file/b.webm\">乙</option>"));
  EXPECT_THAT(seven, HasSubstr("p.URL = url;"));
  EXPECT_THAT(six, HasSubstr("p.filename = url;"));
  EXPECT_THAT(six, HasSubstr("双击可以播放当前选项"));
}

// Staff is a signed-in user, Customer a session with CurrentCustomer set, and Nobody stands for a
// null session pointer.
enum class Who { Staff, Customer, Nobody };

// stored is the name inside the upload folder: "a.webm" for the entry address "file/a.webm".
struct FileCase {
  std::string name, stored;
  Who who;
  bool opens;
};

class EntryFiles : public Players, public ::testing::WithParamInterface<FileCase> {};

TEST_P(EntryFiles, GuardOpensEntryFilesToStaff) {
  const FileCase& c = GetParam();
  // SetUp has signed u1 in, and that sign-in would otherwise carry over into the customer's case.
  newSession();
  if (c.who == Who::Staff) signIn("u2");
  if (c.who == Who::Customer) session().set("CurrentCustomer", "c1");
  const bool opens = runtime::mayFetchUpload(env_, c.who == Who::Nobody ? nullptr : &session(), c.stored);
  EXPECT_EQ(opens, c.opens);
}

// Both conditions must hold: staff are refused a file that no entry names, and a customer is
// refused even an entry's file.
INSTANTIATE_TEST_SUITE_P(
    Media, EntryFiles,
    ::testing::Values(FileCase{"StaffEntry", "a.webm", Who::Staff, true},
                      FileCase{"CustomerEntry", "a.webm", Who::Customer, false},
                      FileCase{"NobodyEntry", "a.webm", Who::Nobody, false},
                      FileCase{"StaffOther", "other.webm", Who::Staff, false},
                      FileCase{"CustomerOther", "other.webm", Who::Customer, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::testkit
