// The entry form, its save and the delete: the right and the mode decide
// whether anything is read or written; values are checked before any
// statement on both engines; a gone entry is reported, never added again.
#include <gmock/gmock.h>

#include <string>

#include "testkit/cases.h"
#include "tests/media/library/media_fixture.h"
#include "testkit/key_texts.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Requests the form, the save and the delete, then reads ZQ_Video back to see what was stored.
// Three outcomes are told apart: a redirect to the message box that box spells, a report that
// names its routine after kReport, and an empty body when the right or the mode is missing.
// MediaSave seeds one entry and posts a complete valid form through save, so a test names only the
// fields it changes. MediaValues builds on it and runs each value through add first and then edit.
const std::string kReport = " Routine : ";

// The message travels in the redirect's query, so it is URL-encoded here just as the page must do
// it; the url parameter leads back to the list.
std::string box(const std::string& msg) { return "MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=VideoList.asp"; }

// absent leaves AddOrEdit out of the request, which is not the same as sending it empty; form says
// whether the page must write the form.
struct FormCase {
  std::string name, mode;
  bool absent;
  int who;  // 0 sa, 1 holder, 2 none
  bool form;
};

class FormModes : public MediaTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FormModes, RightAndModeDecide) {
  const FormCase& c = GetParam();
  if (c.who == 0) signIn("sa");
  // CHKSYS08 is the right that opens these pages to an account other than sa.
  if (c.who == 1) signIn("keeper", {"CHKSYS08"});
  if (c.who == 2) signIn("u1");
  const long long key = entry("片", category("类", 1), "m", 1);
  Fields q{{"ZQID", std::to_string(key)}};
  if (!c.absent) q.emplace_back("AddOrEdit", c.mode);
  const Reply r = get("/VideoInfor.asp", q);
  if (c.form) EXPECT_THAT(r.body, HasSubstr("<form method=\"post\" name=\"form1\" action=\"VideoInforDo.asp\""));
  else EXPECT_EQ(r.body, "");
}

// The mode is matched by case, so "Add" and "EDIT" give an empty page even to sa.
INSTANTIATE_TEST_SUITE_P(
    Media, FormModes,
    ::testing::Values(FormCase{"AddSa", "add", false, 0, true}, FormCase{"EditHolder", "edit", false, 1, true},
                      FormCase{"AddNoRight", "add", false, 2, false}, FormCase{"EditNoRight", "edit", false, 2, false},
                      FormCase{"AddCapital", "Add", false, 0, false}, FormCase{"EditCapitals", "EDIT", false, 0, false},
                      FormCase{"Empty", "", false, 0, false}, FormCase{"Absent", "", true, 1, false}),
    [](const auto& info) { return info.param.name; });

// real and windows say which of the buttons "r" and "m" must be checked.
struct FormatCase {
  std::string name;
  Value format;
  bool real, windows;
};

class FormFormats : public MediaTest, public ::testing::WithParamInterface<FormatCase> {};

// The quote in the title also checks that the form encodes stored text for its attributes.
TEST_P(FormFormats, EditChecksThePlayFormat) {
  const FormatCase& c = GetParam();
  signIn("sa");
  const long long key = entry("片\"名", category("类", 1), c.format, 1);
  const Reply r = get("/VideoInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", std::to_string(key)}});
  EXPECT_EQ(r.body.find("value=\"r\" checked") != std::string::npos, c.real);
  EXPECT_EQ(r.body.find("value=\"m\" checked") != std::string::npos, c.windows);
  EXPECT_THAT(r.body, HasSubstr("value=\"片&quot;名\""));
  EXPECT_THAT(r.body, HasSubstr("修改在线播放文件"));
}

// A capital M and a blank both check "r"; NULL checks neither button.
INSTANTIATE_TEST_SUITE_P(Media, FormFormats,
                         ::testing::Values(FormatCase{"M", "m", false, true}, FormatCase{"R", "r", true, false},
                                           FormatCase{"Capital", "M", true, false}, FormatCase{"Blank", " ", true, false},
                                           FormatCase{"Null", Value::null(), false, false}),
                         [](const auto& info) { return info.param.name; });

// An entry with no category, or with one that is gone, must leave the list without a selection, or
// saving the form unchanged could file it under a category nobody chose.
TEST_F(MediaTest, EditFormSelectsTheStoredCategoryOnly) {
  signIn("sa");
  const long long a = category("甲", 1), b = category("乙", 2);
  const long long chosen = entry("片", b, "r", 1);
  const long long nullType = entry("无类", Value::null(), "r", 1);
  const long long goneType = entry("旧类", 999, "r", 1);
  const auto form = [&](long long key) {
    return get("/VideoInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", std::to_string(key)}}).body;
  };
  EXPECT_THAT(form(chosen), HasSubstr("<option value=\"" + std::to_string(b) + "\" selected>乙</option>"));
  EXPECT_THAT(form(chosen), HasSubstr("<option value=\"" + std::to_string(a) + "\">甲</option>"));
  for (const long long key : {nullType, goneType}) {
    const std::string body = form(key);
    EXPECT_THAT(body, Not(HasSubstr(" selected>")));
    // The checked format shows that the entry itself was read, although no category matched.
    EXPECT_THAT(body, HasSubstr("value=\"r\" checked"));
  }
  // A well-formed key without an entry is no error: the form opens with the key kept and the title
  // blank.
  const std::string missing = form(4242);
  EXPECT_THAT(missing, HasSubstr("name=\"ZQID\" value=\"4242\""));
  EXPECT_THAT(missing, HasSubstr("name=\"VideoName\" maxlength=\"50\" size=\"50\" class=\"longtext\" value=\"\""));
}

// "12abc" must be reported like plain letters and not be read as 12.
TEST_F(MediaTest, EditFormKeyThatIsNoNumberIsReported) {
  signIn("sa");
  for (const Fields& q : {Fields{{"AddOrEdit", "edit"}}, Fields{{"AddOrEdit", "edit"}, {"ZQID", ""}},
                          Fields{{"AddOrEdit", "edit"}, {"ZQID", "abc"}}, Fields{{"AddOrEdit", "edit"}, {"ZQID", "12abc"}}}) {
    const Reply r = get("/VideoInfor.asp", q);
    EXPECT_THAT(r.body, HasSubstr(kReport + "PQvideoinfor.I_init"));
    EXPECT_THAT(r.body, Not(HasSubstr("<form")));
  }
}

// One entry titled 旧 is there from the start, so a save that must write nothing shows in two ways:
// the count stays 1 and the title stays the same.
class MediaSave : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    signIn("keeper", {"CHKSYS08"});
    type_ = category("类", 1);
    key_ = entry("旧", type_, "r", 1);
  }
  // Lays the changes over a valid form. A change applies only to a field already in the form, and
  // one under any other name is dropped silently, so a new field has to be added to the list
  // first.
  Reply save(const std::string& mode, const Fields& changes = {}) {
    Fields f{{"AddOrEdit", mode}, {"ZQID", std::to_string(key_)}, {"MediaType", std::to_string(type_)},
             {"VideoName", "新片"}, {"FromURL", "http://h/a.webm"}, {"BoFangType", "m"}, {"OrderNumber", "3"}};
    for (const auto& [k, v] : changes)
      for (auto& [fk, fv] : f)
        if (fk == k) fv = v;
    return post("/VideoInforDo.asp", f);
  }
  long long type_ = 0, key_ = 0;
};

// The form sends the seeded entry's key along with "add"; a second row and the untouched old title
// show that the key has no effect.
TEST_F(MediaSave, AddMakesANewEntryWhateverTheKey) {
  const Reply r = save("add");
  EXPECT_EQ(r.location, box("新建在线播放文件成功"));
  EXPECT_EQ(entries(), 2);
  EXPECT_EQ(scalar("SELECT VideoName FROM ZQ_Video WHERE ZQID = ?", {key_}).toText(), "旧");
}

TEST_F(MediaSave, EditChangesTheEntry) {
  const Reply r = save("edit");
  EXPECT_EQ(r.location, box("更新在线播放文件成功"));
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(scalar("SELECT VideoName FROM ZQ_Video WHERE ZQID = ?", {key_}).toText(), "新片");
  // The entry was seeded with "r", so the format was written along with the title.
  EXPECT_EQ(scalar("SELECT BoFangType FROM ZQ_Video WHERE ZQID = ?", {key_}).toText(), "m");
}

TEST_F(MediaSave, EditOfAGoneEntryStoresNothing) {
  exec("DELETE FROM ZQ_Video");
  const Reply r = save("edit");
  EXPECT_EQ(r.location, box("该在线播放文件不存在，可能已被删除！"));
  EXPECT_EQ(entries(), 0);
}

TEST_F(MediaSave, NoRightOrModeSavesNothing) {
  signIn("u1");
  EXPECT_EQ(save("add").body, "");
  // This account holds the right, so the empty answers below come from the mode alone.
  signIn("keeper2", {"CHKSYS08"});
  for (const std::string mode : {"Add", "", "x"}) EXPECT_EQ(save(mode).body, "");
  EXPECT_EQ(entries(), 1);
}

// stored holds for adding and editing alike.
struct ValueCase {
  std::string name, field, value;
  bool stored;
};

class MediaValues : public MediaSave, public ::testing::WithParamInterface<ValueCase> {};

// An accepted value leaves 2 rows, the seeded one and the one added, and the edit then changes the
// seeded one. A refused value leaves 1 row with its old title.
TEST_P(MediaValues, CheckedBeforeTheStatement) {
  const ValueCase& c = GetParam();
  for (const std::string mode : {"add", "edit"}) {
    SCOPED_TRACE(mode);
    const Reply r = save(mode, {{c.field, c.value}});
    // Only a save that went through redirects, so the presence of a location is the result.
    EXPECT_EQ(r.location.has_value(), c.stored);
    if (!c.stored) EXPECT_THAT(r.body, HasSubstr(kReport + "PQvideoinfordo.I_init"));
  }
  EXPECT_EQ(entries(), c.stored ? 2 : 1);
  // save posts 新片 unless the case is about the title itself, as with Title255, where the case's
  // own value must come back.
  EXPECT_EQ(scalar("SELECT VideoName FROM ZQ_Video WHERE ZQID = ?", {key_}).toText(), c.stored ? (c.field == "VideoName" ? c.value : "新片") : "旧");
}

// 2147483647 is the largest signed 32-bit number, and one more is refused; 2.5 is refused and not
// rounded. A title may have 255 characters, though the form's own field stops at 50. An mms
// address can be saved even though the list shows it without a link.
INSTANTIATE_TEST_SUITE_P(
    Media, MediaValues,
    ::testing::Values(ValueCase{"OrderZero", "OrderNumber", "0", true},
                      ValueCase{"OrderNegative", "OrderNumber", "-5", true},
                      ValueCase{"OrderLargest", "OrderNumber", "2147483647", true},
                      ValueCase{"OrderTooLarge", "OrderNumber", "2147483648", false},
                      ValueCase{"OrderEmpty", "OrderNumber", "", false},
                      ValueCase{"OrderLetters", "OrderNumber", "abc", false},
                      ValueCase{"OrderFraction", "OrderNumber", "2.5", false},
                      ValueCase{"TypeEmpty", "MediaType", "", false}, ValueCase{"TypeLetters", "MediaType", "x", false},
                      ValueCase{"Title255", "VideoName", std::string(255, 'a'), true},
                      ValueCase{"Title256", "VideoName", std::string(256, 'a'), false},
                      ValueCase{"Address501", "FromURL", std::string(501, 'a'), false},
                      ValueCase{"FormatTwo", "BoFangType", "mm", false},
                      ValueCase{"OldScheme", "FromURL", "mms://h/a", true}),
    [](const auto& info) { return info.param.name; });

// The only entry is moved to kWidestKey, so each spelling either names it or names nothing.
TEST_F(MediaSave, EditKeyNamesTheEntryItSpellsOrNone) {
  exec("UPDATE ZQ_Video SET ZQID = ? WHERE ZQID = ?", {kWidestKey, key_});
  for (const KeyText& k : keyTexts(Reading::Signed)) {
    SCOPED_TRACE(k.name);
    // Put back before each spelling, or an earlier hit would pass for this one's.
    exec("UPDATE ZQ_Video SET VideoName = '旧'");
    save("edit", {{"ZQID", k.text}});
    EXPECT_EQ(scalar("SELECT VideoName FROM ZQ_Video").toText(), k.names ? "新片" : "旧");
    EXPECT_EQ(entries(), 1);
  }
}

// "1.5" must be reported and not cut down to 1.
TEST_F(MediaSave, EditKeyThatIsNoNumberIsReported) {
  for (const std::string key : {"", "abc", "1.5"}) {
    SCOPED_TRACE(key);
    const Reply r = save("edit", {{"ZQID", key}});
    EXPECT_THAT(r.body, HasSubstr(kReport + "PQvideoinfordo.I_init"));
  }
  EXPECT_EQ(entries(), 1);
}

// The second request repeats the key once the row is gone and must get the same message as an edit
// of a missing entry.
TEST_F(MediaSave, DeleteOnceThenReportsTheGoneEntry) {
  const std::string k = std::to_string(key_);
  EXPECT_EQ(get("/VideoDel.asp", {{"ZQID", k}, {"SaveFileName", "x"}}).location, box("文件删除成功！"));
  EXPECT_EQ(entries(), 0);
  EXPECT_EQ(get("/VideoDel.asp", {{"ZQID", k}}).location, box("该在线播放文件不存在，可能已被删除！"));
}

// The bad keys are sent with the right in hand, so the report is due to the key alone. The valid
// key is then sent without the right and gives an empty page. The entry outlasts both.
TEST_F(MediaSave, DeleteRefusesBadKeysAndMissingRight) {
  for (const Fields& q : {Fields{}, Fields{{"ZQID", ""}}, Fields{{"ZQID", "abc"}}}) {
    const Reply r = get("/VideoDel.asp", q);
    EXPECT_THAT(r.body, HasSubstr(kReport + "PQvideodel.I_init"));
    EXPECT_FALSE(r.location.has_value());
  }
  signIn("u1");
  const Reply none = get("/VideoDel.asp", {{"ZQID", std::to_string(key_)}});
  EXPECT_EQ(none.body, "");
  EXPECT_FALSE(none.location.has_value());
  EXPECT_EQ(entries(), 1);
}

// In the link the title's "&" becomes %26, its space "+" and its "#" %23, while the "&" between
// the parameters is written "&amp;" because the link stands in markup. The confirm page receives
// the plain title and has to encode it again.
TEST_F(MediaSave, ThreeStepDeleteCarriesTheTitle) {
  exec("UPDATE ZQ_Video SET VideoName = 'A&B #1' WHERE ZQID = ?", {key_});
  const std::string list = get("/VideoList.asp").body;
  const std::string link = "DelVideo.asp?ZQID=" + std::to_string(key_) + "&amp;OrFileName=A%26B+%231";
  EXPECT_THAT(list, HasSubstr(link));
  const Reply confirm = get("/DelVideo.asp", {{"ZQID", std::to_string(key_)}, {"OrFileName", "A&B #1"}});
  EXPECT_THAT(confirm.body, HasSubstr("A&amp;B #1"));
}

}  // namespace
}  // namespace lumora::testkit
