// The backup window reads the keys every terminal sends, on the engine
// under test: each form of the cursor keys and F1/F2 moves, chooses and
// switches as the key does, the number fields take each form of Left,
// Right, Home, End, Delete and Backspace as a text field does, a sequence
// the window does not use types nothing into a field or the path prompt,
// and 自动备份 saves the schedule and the archive that were chosen; Esc and
// Ctrl-C end it from each field, the prompt and a box, saving and backing
// up nothing; the terminal is left as it was found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backup/core.h"
#include "backup/schedule_editor.h"
#include "backup/scheduler.h"
#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "tests/backup/backup_fixture.h"
#include "tests/backup/service_fixture.h"
#include "tests/config/config_test_util.h"
#include "tests/support/tmux_window.h"

namespace lumora::backup::testing_backup {
namespace {
using config::testing_config::quoted;
using testsupport::TmuxWindow;
using testsupport::boxTextOf;
using ::testing::HasSubstr;
using ::testing::Not;

// What one terminal sends for the keys the window uses.
struct KeyForms {
  std::string name;
  std::string up, down, right, left, f1, f2, home, end, del;
};
const std::vector<KeyForms>& keyForms() {
  static const std::vector<KeyForms> forms = {
      {"Csi", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[11~", "\x1b[12~", "\x1b[H", "\x1b[F", "\x1b[3~"},
      {"Ss3", "\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD", "\x1bOP", "\x1bOQ", "\x1bOH", "\x1bOF", "\x1b[3~"},
      {"Modified", "\x1b[1;2A", "\x1b[1;5B", "\x1b[1;5C", "\x1b[1;3D", "\x1bOP", "\x1bOQ", "\x1b[1;2H", "\x1b[1;5F",
       "\x1b[3;5~"},
      {"Console", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[[A", "\x1b[[B", "\x1b[1~", "\x1b[4~", "\x1b[3~"},
      {"Rxvt", "\x1b[a", "\x1b[b", "\x1b[c", "\x1b[d", "\x1b[11~", "\x1b[12~", "\x1b[7~", "\x1b[8~", "\x1b[3~"},
  };
  return forms;
}
// Keys the window does not use: Page Up, Insert, F5, Shift-F2 and Ctrl-F1,
// a paste's ends, focus in and out, the keypad's 5, an unknown one.
const std::vector<std::string> kUnused = {"\x1b[5~", "\x1b[2~",   "\x1b[15~", "\x1b[1;2Q", "\x1b[1;5P",
                                          "\x1b[200~", "\x1b[201~", "\x1b[I",   "\x1b[O",    "\x1b[E", "\x1bOZ"};
const std::vector<std::string> kTerms = {"xterm-256color", "linux"};
constexpr const char* kEsc = "\x1b";
constexpr const char* kCtrlC = "\x03";
const std::string kClock = "2004-7-16 15:00:00";

class BackupKeys : public Installed {
 protected:
  void SetUp() override {
    Installed::SetUp();
    if (!TmuxWindow::available()) GTEST_SKIP() << "tmux is not installed";
    clock_ = tmp_.path() / "clock";
    writeFile(clock_, kClock + "\n");
    archive_ = tmp_.path() / "out" / "b.tar.zst";
    fs::create_directories(archive_.parent_path());
    sys::RegistryStore(where_.registryRoot).write(std::string(config::kQuellinKey) + "SysBackUp", archive_.string());
  }
  void TearDown() override {
    window_.reset();
    if (const pid_t s = runningServiceOf(where_); s > 0) {
      ::kill(s, SIGTERM);
      for (int i = 0; i < 6000 && ::kill(s, 0) == 0; ++i) ::usleep(10000);
    }
    Installed::TearDown();
  }
  void open(const std::string& term) {
    window_ = std::make_unique<TmuxWindow>(
        tmp_.path() / "pane", "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=" + term + " LUMORA_REGISTRY_ROOT=" +
                                  quoted(where_.registryRoot.string()) + " LUMORA_BACKUP_CLOCK=" +
                                  quoted(clock_.string()) + " " + quoted(QUELLINBACKUP_PATH));
    ASSERT_TRUE(window_->started());
    ASSERT_TRUE(window_->waitFor(kFrameSchedule)) << window_->screen();
  }
  // Sends a key and one the window does not use after it.
  void key(const std::string& bytes) { window_->send(bytes + kUnused[unused_++ % kUnused.size()]); }
  // Empties the field or prompt that has the focus (Backspace) and types
  // the text, with keys it does not take between the characters.
  void retype(const KeyForms& k, std::size_t had, const std::string& text) {
    for (std::size_t i = 0; i < had; ++i) window_->send("\x7f");
    const std::string ignored[] = {k.left, k.right, "\x1b[H", "\x1b[F", "\x1b[3~"};
    for (std::size_t i = 0; i < text.size(); ++i) {
      window_->type(text.substr(i, 1));
      window_->send(ignored[i % 5]);
    }
  }
  std::string savedArchive() {
    return sys::RegistryStore(where_.registryRoot).read(std::string(config::kQuellinKey) + "SysBackUp").value_or("");
  }
  // Until the window has ended, each box it shows is closed with Enter.
  void closeBoxesUntilEnded() {
    for (int i = 0; i < 10; ++i) {
      const int shown = window_->waitForOneOf({TmuxWindow::kEndedLine, kMessageTitle});
      ASSERT_GE(shown, 0) << window_->screen();
      if (shown == 0) return;
      const std::string box = window_->screen();
      window_->send("\r");
      ASSERT_TRUE(window_->waitForChange(box));
    }
    FAIL() << "the window kept showing boxes: " << window_->screen();
  }

  fs::path clock_, archive_;
  std::unique_ptr<TmuxWindow> window_;
  std::size_t unused_ = 0;
};

// The list's text after steps of its arrows, as a list without positions
// steps: from the item it shows, around the ends.
std::string stepped(const std::vector<std::string>& items, const std::string& text, int steps) {
  const int n = static_cast<int>(items.size());
  const auto at = std::find(items.begin(), items.end(), text);
  int cur = at == items.end() ? (steps > 0 ? -1 : n) : static_cast<int>(at - items.begin());
  return items[((cur + steps) % n + n) % n];
}

class EveryControl : public BackupKeys, public ::testing::WithParamInterface<std::tuple<KeyForms, std::string>> {};

TEST_P(EveryControl, MovesChoosesAndSavesWhatWasChosen) {
  const auto& [k, term] = GetParam();
  const Date now = *Date::parse(kClock);
  // What the window starts from: no schedule saved yet.
  ScheduleEditor want(now);
  want.ScheduleXML_Open(LoadXmlFile(where_.scheduleFile()), now);
  open(term);
  if (HasFatalFailure()) return;

  // The tabs: Right and Left on the first, then F2 and F1.
  key(k.right);
  ASSERT_TRUE(window_->waitFor(kFrameSource)) << window_->screen();
  key(k.left);
  ASSERT_TRUE(window_->waitFor(kFrameSchedule)) << window_->screen();
  key(k.f2);
  ASSERT_TRUE(window_->waitFor(kFrameSource)) << window_->screen();
  key(k.f1);
  ASSERT_TRUE(window_->waitFor(kFrameSchedule)) << window_->screen();

  // Down past the second tab to the browse button: the path prompt.
  key(k.down);
  key(k.down);
  window_->send("\r");
  ASSERT_TRUE(window_->waitFor(kSaveDialogTitle)) << window_->screen();
  const fs::path chosen = tmp_.path() / "out" / "keys.tar.zst";
  retype(k, archive_.string().size(), chosen.string());
  window_->send("\r");
  ASSERT_TRUE(window_->waitFor("keys.tar.zst")) << window_->screen();

  // 每天, 每周, 每月, then the days: 3.
  for (int i = 0; i < 4; ++i) key(k.down);
  retype(k, want.controls.txtNumofDays.size(), "3");
  want.controls.txtNumofDays = "3";
  // 一次发生于 and its time, 04:30.
  key(k.down);
  key(k.down);
  retype(k, 5, "04:30");
  want.controls.dtpFreqTime = {4, 30};
  // 发生周期, reached again from above, chosen.
  key(k.down);
  key(k.up);
  key(k.down);
  window_->send(" ");
  want.controls.optFreq = 1;
  // The unit one on, then the count two on (three right, one left).
  key(k.down);
  key(k.down);
  key(k.right);
  const int units = static_cast<int>(freqIntervalItems().size());
  want.chooseUnit(want.controls.clstFreqInterval < 0 ? 0 : (want.controls.clstFreqInterval + 1) % units);
  key(k.up);
  for (const std::string& arrow : {k.right, k.right, k.right, k.left}) key(arrow);
  want.controls.lstFreqEvery = stepped(want.controls.lstFreqEveryItems, want.controls.lstFreqEvery, 2);
  // 起始于 01:15, 终止于 22:45.
  key(k.down);
  key(k.down);
  retype(k, 5, "01:15");
  want.controls.dtpFreqIntervalStart = {1, 15};
  key(k.down);
  retype(k, 5, "22:45");
  want.controls.dtpFreqIntervalEnd = {22, 45};
  // 开始日期 2004-07-20; 结束日期 chosen, 2030-12-31.
  key(k.down);
  retype(k, 10, "2004-07-20");
  want.controls.dtpDurationStart = *Date::parse("2004-07-20");
  key(k.down);
  window_->send(" ");
  want.controls.opDurationEnd = 0;
  key(k.down);
  retype(k, 10, "2030-12-31");
  want.controls.dtpDurationEnd = *Date::parse("2030-12-31");
  // Past 无结束日期 and 立即备份 to 自动备份.
  for (int i = 0; i < 3; ++i) key(k.down);
  window_->send("\r");
  closeBoxesUntilEnded();
  if (HasFatalFailure()) return;

  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  EXPECT_EQ(window_->modesNow(), window_->modesBefore());
  EXPECT_EQ(savedArchive(), chosen.string());
  const XmlElement saved = LoadXmlFile(where_.scheduleFile());
  const XmlElement expected = want.ScheduleXML_Save(now);
  ASSERT_EQ(saved.name, "schedule") << readFile(where_.scheduleFile());
  for (const auto& [name, value] : expected.attributes)
    EXPECT_EQ(GetXmlAttribute(&saved, name, "(none)"), value) << name << "\n" << readFile(where_.scheduleFile());
  EXPECT_FALSE(fs::exists(archive_));
  EXPECT_FALSE(fs::exists(chosen)) << "a backup was made";
}

INSTANTIATE_TEST_SUITE_P(Terminals, EveryControl, ::testing::Combine(::testing::ValuesIn(keyForms()),
                                                                     ::testing::ValuesIn(kTerms)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + testsupport::testNameOf(std::get<1>(info.param));
                         });

// The days field, from "1", after each row's keys: digits go in at the
// cursor, within the field's five and digits only.
struct NumberEdit {
  std::vector<std::string> keys;  // "<left>", "<right>", "<home>", "<end>", "<del>", "<bs>", or typed
  std::string shown;
};
const std::vector<NumberEdit> kNumberEdits = {
    {{"<left>", "2"}, "21"},
    {{"<home>", "0", "3"}, "031"},
    {{"<left>", "<left>", "4"}, "41"},
    {{"<right>", "5"}, "15"},
    {{"<home>", "<del>", "7"}, "7"},
    {{"<home>", "<bs>", "8"}, "81"},
    {{"<home>", "<end>", "9"}, "19"},
    {{"2", "3", "4", "<left>", "<left>", "<bs>", "0"}, "1034"},
    {{"<home>", "<right>", "<del>", "6"}, "16"},
    {{"2", "3", "4", "5", "6", "<home>", "7"}, "12345"},
    {{"<home>", "x", "2", "<end>", "-"}, "21"},
    {{"<left>", "1"}, "11"},
};

class NumberFields : public BackupKeys, public ::testing::WithParamInterface<std::tuple<KeyForms, std::string>> {};

TEST_P(NumberFields, TakeTheCursorKeysAsATextFieldDoes) {
  const auto& [k, term] = GetParam();
  open(term);
  if (HasFatalFailure()) return;
  const std::string schedule = readFile(where_.scheduleFile());
  // Down past the tabs, the browse button and 每天, 每周, 每月.
  for (int i = 0; i < 6; ++i) key(k.down);
  ASSERT_TRUE(window_->waitFor("每 1 ")) << window_->screen();
  const std::map<std::string, std::string> named = {{"<left>", k.left}, {"<right>", k.right}, {"<home>", k.home},
                                                    {"<end>", k.end},   {"<del>", k.del},     {"<bs>", "\x7f"}};
  std::string had = "1";
  for (const NumberEdit& e : kNumberEdits) {
    SCOPED_TRACE(e.shown);
    // From "1", the cursor at its end.
    key(k.end);
    for (std::size_t i = 0; i < had.size(); ++i) window_->send("\x7f");
    window_->type("1");
    for (const std::string& x : e.keys) {
      if (const auto it = named.find(x); it != named.end()) key(it->second);
      else window_->type(x);
    }
    ASSERT_TRUE(window_->waitFor("每 " + e.shown + " ")) << window_->screen();
    had = e.shown;
  }
  // What the field shows is the schedule's own text: Esc ends the window
  // saving nothing of it.
  window_->send(kEsc);
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  EXPECT_EQ(window_->modesNow(), window_->modesBefore());
  EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
}

INSTANTIATE_TEST_SUITE_P(Terminals, NumberFields,
                         ::testing::Combine(::testing::ValuesIn(keyForms()), ::testing::ValuesIn(kTerms)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + testsupport::testNameOf(std::get<1>(info.param));
                         });

// The number boxes of 每 N 天, 每 N 周 and 每 N 月 at their bounds: empty, 0
// and one past the bound are refused in a box, nothing saved; 1 and the
// bound are taken and saved.
struct Bound {
  std::string name;
  int occurs;  // 0 每天, 1 每周, 2 每月
  std::string typed;
  bool taken;
  bool day = true;                      // a week's day ticked
  std::string refused = "之间的整数";  // what the box of a refusal says
};
void PrintTo(const Bound& b, std::ostream* os) { *os << b.name; }
const std::vector<Bound> kBounds = {
    {"DaysEmpty", 0, "", false},    {"DaysZero", 0, "0", false},     {"DaysOne", 0, "1", true},
    {"DaysBound", 0, std::to_string(kMostDays), true},               {"DaysPast", 0, std::to_string(kMostDays + 1), false},
    {"DaysFarPast", 0, "19999", false},
    {"WeeksEmpty", 1, "", false},   {"WeeksZero", 1, "0", false},    {"WeeksBound", 1, std::to_string(kMostWeeks), true},
    {"WeeksPast", 1, std::to_string(kMostWeeks + 1), false},
    // A week with no day ticked never comes: refused as the bounds are.
    {"WeeksNoDay", 1, "1", false, false, "没有选任何一天"},
    {"MonthsEmpty", 2, "", false},  {"MonthsZero", 2, "00", false},  {"MonthsBound", 2, std::to_string(kMostMonths), true},
    {"MonthsPast", 2, std::to_string(kMostMonths + 1), false},
};
class NumberBounds : public BackupKeys, public ::testing::WithParamInterface<Bound> {};

TEST_P(NumberBounds, AreRefusedInABoxOrSaved) {
  const Bound& b = GetParam();
  open("xterm-256color");
  if (HasFatalFailure()) return;
  const std::string schedule = readFile(where_.scheduleFile());
  const KeyForms& k = keyForms()[0];
  const std::string access[] = {"\x1b" "d", "\x1b" "w", "\x1b" "m"};
  window_->send(access[b.occurs]);
  if (b.occurs == 0) {
    for (int i = 0; i < 3; ++i) key(k.down);
  } else if (b.occurs == 1) {
    for (int i = 0; i < 2; ++i) key(k.down);
  } else {
    // 第[Y], its day stepped to 1, then the months.
    key(k.down);
    key(k.down);
    key(k.right);
    key(k.down);
  }
  key(k.end);
  for (int i = 0; i < 6; ++i) window_->send("\x7f");
  if (!b.typed.empty()) window_->type(b.typed);
  const std::string label[] = {"每 ", "每[V] "};
  if (b.occurs < 2) ASSERT_TRUE(window_->waitFor(label[b.occurs] + b.typed + " ")) << window_->screen();
  // A week needs a day to run on: 星期一, after the field.
  if (b.occurs == 1 && b.day) {
    key(k.down);
    window_->send(" ");
  }
  // 无结束日期[A], so that the schedule has runs, then past 立即备份 to 自动备份.
  window_->send("\x1b" "a");
  key(k.down);
  key(k.down);
  window_->send("\r");
  if (b.taken) {
    closeBoxesUntilEnded();
    if (HasFatalFailure()) return;
    const XmlElement saved = LoadXmlFile(where_.scheduleFile());
    ASSERT_EQ(saved.name, "schedule") << readFile(where_.scheduleFile());
    const char* field[] = {"Occurs_DailyNum", "Occurs_WeeklyNum", "Occurs_Monthly_Each_Num"};
    EXPECT_EQ(GetXmlAttribute(&saved, field[b.occurs], ""), b.typed);
  } else {
    ASSERT_TRUE(window_->waitFor(b.refused)) << window_->screen();
    const std::string box = window_->screen();
    window_->send("\r");
    ASSERT_TRUE(window_->waitForChange(box));
    EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
    EXPECT_EQ(runningServiceOf(where_), 0);
    window_->send(kEsc);
  }
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  EXPECT_EQ(window_->modesNow(), window_->modesBefore());
}

INSTANTIATE_TEST_SUITE_P(Fields, NumberBounds, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return info.param.name; });

// A date its field cannot read (a time, a day that is none): a box names
// the field as it is left, the text stays as typed, and 自动备份 refuses it
// in the same box, nothing saved.
class DateFields : public BackupKeys, public ::testing::WithParamInterface<std::string> {};

TEST_P(DateFields, AreRefusedInABoxNamingTheFieldNeverTurnedIntoAnotherDate) {
  const std::string typed = GetParam();
  open("xterm-256color");
  if (HasFatalFailure()) return;
  const std::string schedule = readFile(where_.scheduleFile());
  const KeyForms& k = keyForms()[0];
  // 无结束日期[A], then up past the end date (not taken) and 结束日期[E] to 开始日期.
  window_->send("\x1b" "a");
  key(k.up);
  key(k.up);
  for (int i = 0; i < 12; ++i) window_->send("\x7f");
  window_->type(typed);
  ASSERT_TRUE(window_->waitFor("]:  " + typed)) << window_->screen();
  const std::string said = "“开始日期”中的“" + typed + "”不是日期";
  // The box that names the field, closed.
  const auto refused = [&] {
    if (!window_->waitFor(std::string(kMessageTitle))) return ::testing::AssertionFailure() << window_->screen();
    const std::string box = window_->screen();
    EXPECT_THAT(boxTextOf(box), HasSubstr(boxSays(said))) << box;
    window_->send("\r");
    return window_->waitForChange(box) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << box;
  };
  key(k.down);
  ASSERT_TRUE(refused());
  // Still what was typed, never 1899-12-30 or the date it had.
  EXPECT_THAT(window_->screen(), HasSubstr("]:  " + typed)) << window_->screen();
  EXPECT_THAT(window_->screen(), Not(HasSubstr("1899-12-30")));
  window_->send("\x1b" "a");
  key(k.down);
  key(k.down);
  window_->send("\r");
  ASSERT_TRUE(refused());
  EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
  EXPECT_EQ(runningServiceOf(where_), 0);
  window_->send(kEsc);
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
}

INSTANTIATE_TEST_SUITE_P(Texts, DateFields, ::testing::Values("23:59", "2004-2-30", "2004-7"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "ATime" : info.index == 1 ? "ADayThatIsNone"
                                                                                          : "NoDay");
                         });

// Where Esc or Ctrl-C is pressed, after a change made there: a field
// (Down steps from the first tab), the path prompt, the question of 立即备份.
struct Stop {
  std::string name;
  int downs;
  std::size_t had;    // characters taken out first
  std::string typed;  // then typed
  std::string shown;  // what the screen then shows
};
class EndKeys : public BackupKeys, public ::testing::WithParamInterface<std::tuple<Stop, std::string, std::string>> {};

TEST_P(EndKeys, EndTheWindowSavingNothing) {
  const auto& [stop, ending, term] = GetParam();
  open(term);
  if (HasFatalFailure()) return;
  const std::string schedule = readFile(where_.scheduleFile());
  for (int i = 0; i < stop.downs; ++i) window_->send("\x1bOB");
  if (stop.name == "Prompt" || stop.name == "Question") {
    window_->send("\r");
    ASSERT_TRUE(window_->waitFor(stop.name == "Prompt" ? kSaveDialogTitle : kAskBackup)) << window_->screen();
  }
  for (std::size_t i = 0; i < stop.had; ++i) window_->send("\x7f");
  window_->type(stop.typed);
  ASSERT_TRUE(window_->waitFor(stop.shown)) << window_->screen();
  window_->send(ending == "Esc" ? kEsc : kCtrlC);
  // Esc closes the prompt or the box (取消) alone; the window goes on
  // until Esc there.
  if (ending == "Esc" && (stop.name == "Prompt" || stop.name == "Question")) {
    ASSERT_TRUE(window_->waitForGone(stop.name == "Prompt" ? kSaveDialogTitle : kAskBackup)) << window_->screen();
    EXPECT_EQ(window_->screen().find(std::string(kBackupDone)), std::string::npos) << window_->screen();
    window_->send(kEsc);
  }
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  EXPECT_EQ(window_->modesNow(), window_->modesBefore());
  EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
  EXPECT_EQ(savedArchive(), archive_.string());
  EXPECT_FALSE(fs::exists(archive_)) << "a backup was made";
  EXPECT_LE(runningServiceOf(where_), 0) << "a service was started";
}

INSTANTIATE_TEST_SUITE_P(
    Places, EndKeys,
    ::testing::Combine(::testing::Values(Stop{"Days", 6, 1, "42", "每 42"}, Stop{"Time", 8, 5, "23:59", "23:59"},
                                         Stop{"StartDate", 10, 10, "2011-01-02", "2011-01-02"},
                                         Stop{"Prompt", 2, 0, "x.tar.zst", "x.tar.zst"},
                                         Stop{"Question", 14, 0, "", std::string(kAskBackup)}),
                       ::testing::Values("Esc", "CtrlC"), ::testing::ValuesIn(kTerms)),
    [](const auto& info) {
      return std::get<0>(info.param).name + "_" + std::get<1>(info.param) + "_" +
             testsupport::testNameOf(std::get<2>(info.param));
    });

}  // namespace
}  // namespace lumora::backup::testing_backup
