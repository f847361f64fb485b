// The editor's toolbar, editing frame and full-screen window, through the
// page runner: what the session keys change, what the copies share, and
// what the editing frame lets through.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "runtime/output/editor/editor.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Stops after the window name, so the tests do not depend on the window features that follow.
constexpr std::string_view kUploadLink = "javascript:openWin('upload.asp','upload',";
// The full-screen button carries either this action or the closing one below; the tests tell the
// two toolbars apart by which of them is present.
constexpr std::string_view kOpenFullScreen = "onclick=\"FullScreen('FullScreen.asp')\"";
constexpr std::string_view kCloseFullScreen = "onclick=\"window.close()\"";

// Adds nothing to PageTest; it only gives these tests a suite name of their own.
class EditorPages : public testkit::PageTest {};

struct OutEmailCase {
  std::string value;
  bool uploadShown;
};

// The key is compared as text: "01" and "1 " equal one as numbers but do not hide the upload. The
// key is emptied after each run, including those where it hid nothing.
TEST_F(EditorPages, OnlyTheExactOutEmailOneHidesTheUploadAndEveryRunEmptiesIt) {
  const OutEmailCase cases[] = {{"", true}, {"0", true}, {"01", true}, {"1 ", true}, {"1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("OutEmail=" + c.value);
    session().set("OutEmail", Value(c.value));
    const Reply reply = get("/eokedit.asp");
    EXPECT_EQ(reply.body.find(kUploadLink) != std::string::npos, c.uploadShown);
    EXPECT_EQ(session()["OutEmail"].toText(), "");
  }
  // The key was consumed: the next toolbar offers the upload again.
  session().set("OutEmail", Value("1"));
  get("/eokedit.asp");
  // The request before this one used the key up, so this one finds it empty and shows the link
  // again.
  EXPECT_THAT(get("/eokedit.asp").body, HasSubstr(kUploadLink));
}

// The toolbar is a fragment without an html element. The query fields bear the names of the
// session keys, and comparing whole bodies shows that neither they nor a leftover Fullscreen key
// change a byte.
TEST_F(EditorPages, ToolbarPageNeedsNoLoginAndIgnoresTheRequest) {
  const Reply plain = get("/eokedit.asp");
  EXPECT_EQ(plain.status, 200);
  EXPECT_THAT(plain.body, HasSubstr(kOpenFullScreen));
  EXPECT_THAT(plain.body, Not(HasSubstr(kCloseFullScreen)));
  EXPECT_THAT(plain.body, Not(HasSubstr("<html")));
  EXPECT_EQ(get("/eokedit.asp", {{"OutEmail", "1"}, {"Fullscreen", "yes"}}).body, plain.body);
  // A full-screen key left behind by an old session changes nothing.
  session().set("Fullscreen", Value("yes"));
  EXPECT_EQ(get("/eokedit.asp").body, plain.body);
}

TEST_F(EditorPages, EveryFolderCopyWritesTheSameToolbar) {
  // The root copy is the reference, and each folder's copy must equal it byte for byte, so a
  // change to one has to reach them all.
  const std::string root = get("/eokedit.asp").body;
  for (const char* folder : {"HelpDesk", "information", "meetingroom", "OutEmail", "workplan"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(get(std::string("/") + folder + "/eokedit.asp").body, root);
  }
}

TEST_F(EditorPages, ColourSelectsOfferTheFullTableAndResetToTheirHeading) {
  const std::string body = get("/eokedit.asp").body;
  for (const char* name : {"selectColour", "selectbgColour"}) {
    SCOPED_TRACE(name);
    const std::size_t from = body.find(std::string("<select name=\"") + name);
    ASSERT_NE(from, std::string::npos);
    // Cuts out one select, so that the options of the other are not counted with it.
    const std::string select = body.substr(from, body.find("</select>", from) - from);
    EXPECT_THAT(select, HasSubstr(std::string("document.form1.") + name +
                                  ".options[0].selected = true;"));
    std::vector<std::string> values;
    // The back-reference \1 demands the same colour as background, text, value and label. An
    // option that differs in one of them, or uses small hex letters, does not match and leaves the
    // count below 140.
    const std::regex option("<option style=\"background-color:(#[0-9A-F]{6});color: \\1\" "
                            "value=\"\\1\">\\1</option>");
    for (std::sregex_iterator it(select.begin(), select.end(), option), end; it != end; ++it)
      values.push_back((*it)[1]);
    // An ASSERT, because the fixed positions read below need the full length.
    ASSERT_EQ(values.size(), 140u);
    EXPECT_EQ(values.front(), "#F0F8FF");
    EXPECT_EQ(values.back(), "#9ACD32");
    // The table holds some colours twice: positions 2 and 20 are equal, and so are 45 and 79.
    // Removing duplicates would shift the positions and break the count.
    EXPECT_EQ(values[2], "#00FFFF");
    EXPECT_EQ(values[20], "#00FFFF");
    EXPECT_EQ(values[45], "#FF00FF");
    EXPECT_EQ(values[79], "#FF00FF");
  }
  EXPECT_THAT(body, HasSubstr("<option value=\"楷体_GB2312\">楷体</option>"));
  EXPECT_THAT(body, HasSubstr("<option value=\"7\">一号</option>"));
  EXPECT_THAT(body, HasSubstr("onclick=\"setMode(this.checked)\">查看HTML源代码"));
}

// The full-screen page shows the same toolbar with the closing button, and must not leave that
// state in the session: the toolbar loaded after each window has the opening button again.
TEST_F(EditorPages, FullScreenWindowClosesInsteadOfOpeningAndLeavesNoKey) {
  for (const char* path : {"/FullScreen.asp", "/HelpDesk/FullScreen.asp",
                           "/information/FullScreen.asp", "/OutEmail/FullScreen.asp",
                           "/workplan/FullScreen.asp"}) {
    SCOPED_TRACE(path);
    const Reply reply = get(path);
    EXPECT_THAT(reply.body, HasSubstr(kCloseFullScreen));
    EXPECT_THAT(reply.body, Not(HasSubstr(kOpenFullScreen)));
    EXPECT_THAT(reply.body, HasSubstr(kUploadLink));
    // The interval is in milliseconds, so update_parent runs about three times a second while the
    // window is open.
    EXPECT_THAT(reply.body, HasSubstr("window.setInterval(update_parent, 333);"));
    EXPECT_THAT(reply.body, HasSubstr("<iframe src=\"textbox.asp\" id=\"message\" name=\"message\""));
    // A host loaded afterwards gets the full-screen button again.
    EXPECT_THAT(get("/eokedit.asp").body, HasSubstr(kOpenFullScreen));
  }
}

struct FrameCase {
  std::string name, stored, body;
};

// The expected body is the stored HTML parsed and written anew, so it differs even for harmless
// markup: CR LF becomes a line feed and the table gains its tbody. The onclick attribute and the
// script element with its content are dropped, while the text around them stays.
TEST_F(EditorPages, EditingFrameShowsTheStoredHtmlSanitized) {
  const FrameCase cases[] = {
      {"Empty", "", ""},
      {"Markup", "<p>a&amp;b</p>\r\n<table><tr><td>c</td></tr></table><img src=\"file/x.gif\">",
       "<p>a&amp;b</p>\n<table><tbody><tr><td>c</td></tr></tbody></table><img src=\"file/x.gif\">"},
      {"QuotedMailWithScript", "<b onclick=\"steal()\">x</b><script>steal()</script>", "<b>x</b>"},
  };
  // Joined with the expected body and the closing tags into one string, so nothing else may stand
  // between the body tag and the content.
  const std::string head =
      "<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session().set("MyEditContent", Value(c.stored));
    // The root and two folder copies read the same session key, so one stored value must show
    // alike in all three.
    for (const char* path : {"/textbox.asp", "/HelpDesk/textbox.asp", "/meetingroom/textbox.asp"}) {
      const Reply reply = get(path);
      EXPECT_THAT(reply.body, HasSubstr(head + c.body + "</body>\r\n</html>"));
    }
    // The frame only reads the key.
    EXPECT_EQ(session()["MyEditContent"].toText(), c.stored);
  }
}

}  // namespace
}  // namespace lumora
