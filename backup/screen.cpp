// The backup window on a terminal. Keys: Tab/Shift-Tab or Down/Up move
// between controls, Left/Right choose in a list or an option group, and
// move the cursor of a number field, where Home, End, Delete and Backspace
// work as in any text field, Space or Enter presses a button or ticks a
// box, F1/F2 (or Alt-1/Alt-2) switch the tabs, the options' access keys
// work with Alt, Esc and Ctrl-C close; Ctrl-C during 立即备份 cuts the run.
#include "backup/screen.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// vb.h before the curses header, whose macro `instr` would take its name.
#include "platform/value/vb.h"
#include "backup/bounded_calls.h"
#include "backup/cli.h"
#include "backup/core.h"
#include "backup/run_log.h"
#include "backup/schedule_editor.h"
#include "backup/scheduler.h"
#include "backup/gradient.h"
#include "backup/hand_backup.h"
#include "config/quellin.h"
#include "config/terminal.h"
#include "config/tool_command.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

using config::term::captionWidth;
using config::term::Key;
using config::term::narrow;
using config::term::put;
using config::term::putCaption;
using config::term::readKey;
using config::term::textWidth;
using config::term::widen;

enum Pair : short { kWindow = 1, kFrame, kField, kButton, kProgress, kStatus, kBox, kBoxTitle, kDisabled, kBand };

attr_t pair(Pair p) { return has_colors() ? COLOR_PAIR(p) : A_NORMAL; }


// "[&D]" and "(&O)" mark access keys; the brackets stay part of the text.
wchar_t accessKey(std::string_view caption) {
  const std::wstring c = widen(caption);
  const auto at = c.find(L'&');
  return at == std::wstring::npos || at + 1 >= c.size() ? 0 : static_cast<wchar_t>(towlower(c[at + 1]));
}

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string timeText(const TimeOfDay& t) { return two(t.hour) + ":" + two(t.minute); }
// A date field's text, year-month-day ("2004-7-17" or "2004/7/17"), as a
// date; nullopt for anything else (a time, a day that is none).
std::optional<Date> dateOfField(std::string_view text) {
  int y = 0, m = 0, d = 0;
  char a = 0, b = 0;
  int used = 0;
  const std::string t = vb::trim(std::string(text));
  if (std::sscanf(t.c_str(), "%d%c%d%c%d%n", &y, &a, &m, &b, &d, &used) != 5 || used != static_cast<int>(t.size()) ||
      a != b || (a != '-' && a != '/') || y < 100 || y > 9999 || m < 1 || m > 12 || d < 1)
    return std::nullopt;
  const Date made = composeDate(y, m, d);
  if (made.year != y || made.month != m || made.day != d) return std::nullopt;
  return made;
}

std::string dateText(const Date& d) { return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day); }

// A control of the form: where it is, how it shows and what keys do to it.
struct Control {
  enum class Kind { Tab, Button, Option, Check, Text, List, Time, Date };
  Kind kind;
  int row, col, width;
  std::string caption;
  std::function<bool()> visible = [] { return true; };
  std::function<bool()> enabled = [] { return true; };
  std::function<bool()> chosen = [] { return false; };   // Option, Check, Tab
  std::function<void()> press = [] {};                    // Button, Option, Check, Tab
  std::string* text = nullptr;                            // Text, Time, Date, List's own text
  bool digitsOnly = false;
  std::function<const std::vector<std::string>*()> items;  // List
  int* position = nullptr;                                 // List read by position
  std::function<void()> changed = [] {};
  // A number field's cursor, in characters; past the end when it is at the end.
  std::size_t cursor = std::wstring::npos;
};

// While a backup by hand runs, Ctrl-C is the terminal's interrupt again
// (and no other key a signal): it cuts the run as INT does. SIGINT waits,
// blocked, until the run hears of a cut; one that comes after the run is
// Ctrl-C pressed, which ends the window.
class CtrlCInterrupts {
 public:
  CtrlCInterrupts() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    ::sigprocmask(SIG_BLOCK, &set, &mask_);
    if (::tcgetattr(STDIN_FILENO, &before_) != 0) return;
    termios t = before_;
    t.c_lflag |= ISIG;
    t.c_cc[VINTR] = 3;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    set_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
  }
  ~CtrlCInterrupts() {
    if (set_) ::tcsetattr(STDIN_FILENO, TCSANOW, &before_);
    ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  CtrlCInterrupts(const CtrlCInterrupts&) = delete;
  CtrlCInterrupts& operator=(const CtrlCInterrupts&) = delete;
  // Whether Ctrl-C came after the run had ended (taken, so it ends nothing else).
  bool pressedSince() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    const timespec none{0, 0};
    return ::sigtimedwait(&set, nullptr, &none) == SIGINT;
  }

 private:
  termios before_{};
  bool set_ = false;
  sigset_t mask_{};
};

class BackupWindow {
 public:
  // `note` is what a box says in place of what it cannot show whole,
  // `keep` the log that gets it too.
  BackupWindow(fs::path registryRoot, fs::path executable, Options options, std::string note,
               std::function<void(const std::string&)> keep)
      : root_(std::move(registryRoot)), exe_(std::move(executable)), options_(std::move(options)),
        note_(std::move(note)), keep_(std::move(keep)), editor_(toolClock()()) {}
  int run();
  // The signal that cut a backup by hand, which ends the window, and what
  // the cut run said.
  int cutBy() const { return cutBy_; }
  const std::string& cutSaid() const { return cutSaid_; }
  // Why the window could not serve the installation, said after it.
  const std::string& problem() const { return problem_; }
  // Looked at once the window is drawn: the installation's store, whose
  // words a box says; a problem ends the window, said after it.
  std::function<StartLooks()> looks;
  std::function<void(const Installation&)> found;

 private:
  std::optional<Installation> located();
  void load();
  void build();
  void buildEditor(int top);
  void place();
  void draw();
  void drawControl(int i);
  void drawFrame(int row, int col, int h, int w, std::string_view caption);
  int box(std::string_view text, const std::vector<std::string_view>& buttons);
  void message(std::string_view text) { box(text, {"确定"}); }
  bool confirm(std::string_view text) { return box(text, {"确定", "取消"}) == 0; }
  std::optional<std::string> prompt(std::string_view title, const std::string& current);
  void backupNow();
  void automaticBackup();
  void restore();
  void syncPickers(bool toControls);
  // Why a date field cannot be read, naming it; nullopt when both read.
  std::optional<std::string> dateFieldProblem() const;
  bool focusable(int i) const;
  void move(int step);
  void focusOn(int i);
  void edit(Control& c, const Key& k);
  void editNumber(Control& c, const Key& k);
  void placeCursor();

  // The failure form of a missing syspath, with the routine of the action.
  std::string locateFailure(std::string_view routine) const {
    return locateError_ + std::string(routine) + " " + locateText_;
  }

  fs::path root_, exe_;
  Options options_;
  std::string note_;
  std::function<void(const std::string&)> keep_;
  std::vector<std::string> keptWhole_;
  std::optional<Installation> where_;
  std::string locateError_, locateText_;
  ScheduleEditor editor_;
  int tab_ = 0;
  std::string target_, source_, status_ = std::string(kStatusReady);
  bool progress_ = false;
  std::string progressText_;
  std::vector<Control> controls_;
  int focus_ = 0;
  WINDOW* win_ = nullptr;
  bool quit_ = false;
  int cutBy_ = 0;
  std::string cutSaid_, problem_;
  // The pickers' texts, read back into the editor's values on leaving.
  std::string freqTime_, intervalStart_, intervalEnd_, durationStart_, durationEnd_;
  std::string unitText_, monthlyWeek_, monthlyWeekDay_;
};

constexpr int kWidth = 78, kHeight = 25;

std::optional<Installation> BackupWindow::located() {
  try {
    return locateInstallation(root_);
  } catch (const VbError& e) {
    // reported when a backup or restore starts
    locateError_ = std::to_string(e.number()) + " ";
    locateText_ = e.what();
  }
  return std::nullopt;
}

void BackupWindow::load() {
  if (!where_) where_ = located();
  const Date now = toolClock()();
  target_ = where_ ? chosenArchive(*where_).string() : "";
  source_ = target_;
  editor_.ScheduleXML_Open(where_ ? LoadXmlFile(where_->scheduleFile()) : LoadXmlText("<error/>"), now);
  syncPickers(true);
}

void BackupWindow::syncPickers(bool toControls) {
  EditorControls& c = editor_.controls;
  auto readTime = [](const std::string& s, TimeOfDay& t) {
    int h = -1, m = -1;
    if (std::sscanf(s.c_str(), "%d:%d", &h, &m) == 2 && h >= 0 && h < 24 && m >= 0 && m < 60) t = {h, m};
  };
  // A date field that does not read stays as typed, for 自动备份 to refuse.
  std::vector<std::pair<std::string*, std::string>> unread;
  auto readDate = [&](std::string& s, Date& d) {
    if (const auto p = dateOfField(s)) d = *p;
    else unread.emplace_back(&s, s);
  };
  if (toControls) {
    freqTime_ = timeText(c.dtpFreqTime);
    intervalStart_ = timeText(c.dtpFreqIntervalStart);
    intervalEnd_ = timeText(c.dtpFreqIntervalEnd);
    durationStart_ = dateText(c.dtpDurationStart);
    durationEnd_ = dateText(c.dtpDurationEnd);
    return;
  }
  readTime(freqTime_, c.dtpFreqTime);
  readTime(intervalStart_, c.dtpFreqIntervalStart);
  readTime(intervalEnd_, c.dtpFreqIntervalEnd);
  readDate(durationStart_, c.dtpDurationStart);
  readDate(durationEnd_, c.dtpDurationEnd);
  syncPickers(true);
  for (auto& [field, typed] : unread) *field = typed;
}

std::optional<std::string> BackupWindow::dateFieldProblem() const {
  const auto unread = [](std::string_view field, const std::string& text) {
    return "“" + std::string(field) + "”中的“" + text + "”不是日期（请写成 年-月-日，例如 2004-7-17）：调度没有保存，请改正后再按“自动备份”。";
  };
  if (!dateOfField(durationStart_)) return unread("开始日期", durationStart_);
  if (enabledOf(editor_.controls).dtpDurationEnd && !dateOfField(durationEnd_)) return unread("结束日期", durationEnd_);
  return std::nullopt;
}

void BackupWindow::build() {
  controls_.clear();
  using K = Control::Kind;
  auto add = [&](Control c) { controls_.push_back(std::move(c)); };
  auto onTab = [this](int t) { return [this, t] { return tab_ == t; }; };
  add({K::Tab, 2, 2, 0, std::string(kTabBackup), [] { return true; }, [] { return true; },
       [this] { return tab_ == 0; }, [this] { tab_ = 0; }});
  add({K::Tab, 2, 14, 0, std::string(kTabRestore), [] { return true; }, [] { return true; },
       [this] { return tab_ == 1; }, [this] { tab_ = 1; }});
  // 系统备份
  add({K::Button, 5, 64, 0, std::string(kButtonBrowse), onTab(0), [] { return true; }, [] { return false; },
       [this] {
         auto p = prompt(kSaveDialogTitle, target_);
         if (!p || p->empty()) return;
         // A path no archive may take is refused as it is chosen.
         if (const auto refused = archiveKindRefusal(*p)) {
           message(*refused);
           return;
         }
         target_ = *p;
       }});
  buildEditor(8);
  add({K::Button, 23, 24, 0, std::string(kButtonBackupNow), onTab(0), [] { return true; }, [] { return false; },
       [this] { backupNow(); }});
  add({K::Button, 23, 40, 0, std::string(kButtonAutoBackup), onTab(0), [] { return true; }, [] { return false; },
       [this] { automaticBackup(); }});
  add({K::Button, 23, 56, 0, std::string(kButtonClose), onTab(0), [] { return true; }, [] { return false; },
       [this] { quit_ = true; }});
  // 系统还原
  add({K::Button, 5, 64, 0, std::string(kButtonBrowse), onTab(1), [] { return true; }, [] { return false; },
       [this] {
         if (auto p = prompt(kOpenDialogTitle, source_); p && !p->empty()) source_ = *p;
       }});
  add({K::Button, 8, 40, 0, std::string(kButtonRestore), onTab(1), [] { return true; }, [] { return false; },
       [this] { restore(); }});
  add({K::Button, 8, 56, 0, std::string(kButtonClose), onTab(1), [] { return true; }, [] { return false; },
       [this] { quit_ = true; }});
}

void BackupWindow::buildEditor(int top) {
  using K = Control::Kind;
  EditorControls& c = editor_.controls;
  auto onBackup = [this] { return tab_ == 0 && !progress_; };
  auto add = [&](Control ctl) {
    if (!ctl.visible) ctl.visible = onBackup;
    controls_.push_back(std::move(ctl));
  };
  auto always = [] { return true; };
  auto never = [] { return false; };
  const auto en = [this](bool EnabledControls::*field) {
    return [this, field] { return enabledOf(editor_.controls).*field; };
  };
  // 发生频率
  for (int i = 0; i < 3; ++i)
    add({K::Option, top + 1 + i, 4, 0, std::string(kOptOccurs[i]), nullptr, always,
         [&c, i] { return c.optOccurs == i; }, [&c, i] { c.optOccurs = i; }});
  auto daily = [this, onBackup] { return onBackup() && editor_.controls.optOccurs == 0; };
  auto weekly = [this, onBackup] { return onBackup() && editor_.controls.optOccurs == 1; };
  auto monthly = [this, onBackup] { return onBackup() && editor_.controls.optOccurs == 2; };
  Control days{K::Text, top + 1, 24, 5, "", daily, always, never, [] {}, &c.txtNumofDays, true};
  add(days);
  Control weeks{K::Text, top + 1, 27, 5, "", weekly, always, never, [] {}, &c.txtOccursWeek, true};
  add(weeks);
  const int order[7] = {2, 3, 4, 5, 6, 7, 1};
  for (int k = 0; k < 7; ++k) {
    const int d = order[k];
    add({K::Check, top + 2 + k / 5, 21 + (k % 5) * 11, 0, std::string(kDayNames[d]), weekly, always,
         [&c, d] { return c.chkDay[d] == 1; }, [&c, d] { c.chkDay[d] = c.chkDay[d] == 1 ? 0 : 1; }});
  }
  add({K::Option, top + 1, 21, 0, std::string(kOptMonthly[0]), monthly, always, [&c] { return c.optMonthly == 0; },
       [&c] { c.optMonthly = 0; }});
  {
    Control l{K::List, top + 1, 30, 4, "", monthly, en(&EnabledControls::lstMonthlyDays), never, [] {}, &c.lstMonthlyDays, true};
    l.items = [&c] { return &c.lstMonthlyDaysItems; };
    add(l);
  }
  add({K::Text, top + 1, 44, 4, "", monthly, en(&EnabledControls::txtNumofMonths), never, [] {}, &c.txtNumofMonths, true});
  add({K::Option, top + 2, 21, 0, std::string(kOptMonthly[1]), monthly, always, [&c] { return c.optMonthly == 1; },
       [&c] { c.optMonthly = 1; }});
  {
    Control l{K::List, top + 2, 30, 6, "", monthly, en(&EnabledControls::clstMonthlyWeek), never, [] {}, &monthlyWeek_};
    l.items = [] { return &monthlyWeekItems(); };
    l.position = &c.clstMonthlyWeek;
    add(l);
    Control d{K::List, top + 2, 38, 8, "", monthly, en(&EnabledControls::clstMonthlyWeekDay), never, [] {}, &monthlyWeekDay_};
    d.items = [] { return &monthlyWeekDayItems(); };
    d.position = &c.clstMonthlyWeekDay;
    add(d);
    Control e{K::List, top + 2, 52, 4, "", monthly, en(&EnabledControls::lstMonthlyEvery), never, [] {}, &c.lstMonthlyEvery, true};
    e.items = [&c] { return &c.lstMonthlyEveryItems; };
    add(e);
  }
  // 发生周期
  const int f = top + 5;
  add({K::Option, f + 1, 4, 0, std::string(kOptFreq[0]), nullptr, always, [&c] { return c.optFreq == 0; },
       [&c] { c.optFreq = 0; }});
  add({K::Time, f + 1, 22, 5, "", nullptr, en(&EnabledControls::dtpFreqTime), never, [] {}, &freqTime_});
  add({K::Option, f + 2, 4, 0, std::string(kOptFreq[1]), nullptr, always, [&c] { return c.optFreq == 1; },
       [&c] { c.optFreq = 1; }});
  {
    Control count{K::List, f + 2, 22, 4, "", nullptr, en(&EnabledControls::lstFreqEvery), never, [] {}, &c.lstFreqEvery, true};
    count.items = [&c] { return &c.lstFreqEveryItems; };
    add(count);
    Control unit{K::List, f + 2, 28, 6, "", nullptr, en(&EnabledControls::clstFreqInterval), never, [] {}, &unitText_};
    unit.items = [] { return &freqIntervalItems(); };
    unit.position = &c.clstFreqInterval;
    unit.changed = [this] { editor_.chooseUnit(editor_.controls.clstFreqInterval); };
    add(unit);
  }
  add({K::Time, f + 2, 45, 5, "", nullptr, en(&EnabledControls::dtpFreqIntervalStart), never, [] {}, &intervalStart_});
  add({K::Time, f + 3, 45, 5, "", nullptr, en(&EnabledControls::dtpFreqIntervalEnd), never, [] {}, &intervalEnd_});
  // 持续时间
  const int d = top + 10;
  add({K::Date, d + 1, 18, 10, "", nullptr, always, never, [] {}, &durationStart_});
  add({K::Option, d + 1, 32, 0, std::string(kOpDurationEnd[0]), nullptr, always,
       [&c] { return c.opDurationEnd == 0; }, [&c] { c.opDurationEnd = 0; }});
  add({K::Date, d + 1, 50, 10, "", nullptr, en(&EnabledControls::dtpDurationEnd), never, [] {}, &durationEnd_});
  add({K::Option, d + 2, 32, 0, std::string(kOpDurationEnd[1]), nullptr, always,
       [&c] { return c.opDurationEnd == 1; }, [&c] { c.opDurationEnd = 1; }});
}

void BackupWindow::place() {
  if (win_) delwin(win_);
  const int h = std::min(LINES, kHeight), w = std::min(COLS, kWidth);
  win_ = newwin(h, w, std::max(0, (LINES - h) / 2), std::max(0, (COLS - w) / 2));
  keypad(win_, TRUE);
  wbkgd(win_, pair(kWindow));
}

void BackupWindow::drawFrame(int row, int col, int h, int w, std::string_view caption) {
  wattrset(win_, pair(kFrame));
  mvwhline(win_, row, col + 1, ACS_HLINE, w - 2);
  mvwhline(win_, row + h - 1, col + 1, ACS_HLINE, w - 2);
  mvwvline(win_, row + 1, col, ACS_VLINE, h - 2);
  mvwvline(win_, row + 1, col + w - 1, ACS_VLINE, h - 2);
  mvwaddch(win_, row, col, ACS_ULCORNER);
  mvwaddch(win_, row, col + w - 1, ACS_URCORNER);
  mvwaddch(win_, row + h - 1, col, ACS_LLCORNER);
  mvwaddch(win_, row + h - 1, col + w - 1, ACS_LRCORNER);
  put(win_, row, col + 2, " " + std::string(caption) + " ", pair(kFrame));
}

void BackupWindow::drawControl(int i) {
  const Control& c = controls_[i];
  if (!c.visible()) return;
  const bool focused = i == focus_;
  const bool on = c.enabled();
  attr_t a = on ? pair(kWindow) : pair(kDisabled) | A_DIM;
  if (focused) a |= A_REVERSE;
  using K = Control::Kind;
  switch (c.kind) {
    case K::Tab: {
      const bool chosen = c.chosen();
      put(win_, c.row, c.col, chosen ? "[" : " ", pair(kWindow) | A_BOLD);
      put(win_, c.row, c.col + 1, c.caption, (chosen ? A_BOLD : A_NORMAL) | (focused ? A_REVERSE : A_NORMAL));
      put(win_, c.row, c.col + 1 + captionWidth(c.caption), chosen ? "]" : " ", pair(kWindow) | A_BOLD);
      break;
    }
    case K::Button:
      put(win_, c.row, c.col, "[ ", a);
      putCaption(win_, c.row, c.col + 2, c.caption, a);
      put(win_, c.row, c.col + 2 + captionWidth(c.caption), " ]", a);
      break;
    case K::Option:
    case K::Check: {
      const bool option = c.kind == K::Option;
      put(win_, c.row, c.col, option ? (c.chosen() ? "(•)" : "( )") : (c.chosen() ? "[X]" : "[ ]"), a);
      putCaption(win_, c.row, c.col + 3, c.caption, on ? pair(kWindow) : pair(kDisabled) | A_DIM);
      break;
    }
    case K::Text:
    case K::Time:
    case K::Date:
    case K::List: {
      std::string shown = c.text ? *c.text : "";
      if (c.kind == K::List && c.position) {
        const auto* items = c.items();
        shown = *c.position >= 0 && *c.position < static_cast<int>(items->size()) ? (*items)[*c.position] : "";
      }
      std::wstring t = widen(shown);
      while (textWidth(t) > c.width) t.pop_back();
      const attr_t field = (on ? pair(kField) : pair(kDisabled) | A_DIM) | (focused ? A_REVERSE : A_NORMAL);
      put(win_, c.row, c.col, t + std::wstring(c.width - textWidth(t), L' '), field);
      if (c.kind == K::List) put(win_, c.row, c.col + c.width, "▼", on ? pair(kWindow) : pair(kDisabled) | A_DIM);
      break;
    }
  }
}

void BackupWindow::draw() {
  werase(win_);
  const int w = getmaxx(win_);
  // The title band, painted by the gradient where the terminal has colours.
  paintTitleBand(win_, 0, w, kWindowCaption);
  wattrset(win_, pair(kWindow));
  mvwhline(win_, 3, 1, ACS_HLINE, w - 2);
  if (tab_ == 0) {
    drawFrame(4, 1, 3, w - 2, kFrameTarget);
    std::wstring path = widen(target_);
    while (textWidth(path) > 58) path.erase(0, 1);
    put(win_, 5, 3, path, pair(kField));
    if (progress_) {
      drawFrame(7, 1, 15, w - 2, kFrameSchedule);
      put(win_, 14, 6, widen(vb::trim(progressText_.substr(progressText_.find('\n') + 1))), pair(kProgress) | A_BOLD);
    } else {
      drawFrame(7, 1, 15, w - 2, kFrameSchedule);
      const int top = 8;
      put(win_, top, 3, kFrameOccur, pair(kWindow) | A_BOLD);
      const int occ = editor_.controls.optOccurs;
      put(win_, top, 20, kFrameOccurs[std::clamp(occ, 0, 2)], pair(kWindow) | A_BOLD);
      if (occ == 0) {
        put(win_, top + 1, 21, kEveryLabel, pair(kWindow));
        put(win_, top + 1, 30, kDayLabel, pair(kWindow));
      } else if (occ == 1) {
        putCaption(win_, top + 1, 21, kEveryWeekLabel, pair(kWindow));
        put(win_, top + 1, 33, kWeekOnLabel, pair(kWindow));
      } else if (occ == 2) {
        put(win_, top + 1, 35, " 天，每", pair(kWindow));
        put(win_, top + 1, 49, "月", pair(kWindow));
        put(win_, top + 2, 47, "，每", pair(kWindow));
        put(win_, top + 2, 58, kMonthsLabel, pair(kWindow));
      }
      put(win_, top + 5, 3, kFrameDailyFrequency, pair(kWindow) | A_BOLD);
      put(win_, top + 7, 37, kLabelStartsAt, pair(kWindow));
      put(win_, top + 8, 37, kLabelEndsAt, pair(kWindow));
      put(win_, top + 10, 3, kFrameDuration, pair(kWindow) | A_BOLD);
      putCaption(win_, top + 11, 4, kLabelStartDate, pair(kWindow));
    }
  } else {
    drawFrame(4, 1, 3, w - 2, kFrameSource);
    std::wstring path = widen(source_);
    while (textWidth(path) > 58) path.erase(0, 1);
    put(win_, 5, 3, path, pair(kField));
    std::wstring status = widen(status_);
    put(win_, 21, 2, status + std::wstring(std::max(0, w - 4 - textWidth(status)), L' '), pair(kStatus));
  }
  for (int i = 0; i < static_cast<int>(controls_.size()); ++i) drawControl(i);
  wnoutrefresh(win_);
}

int BackupWindow::box(std::string_view text, const std::vector<std::string_view>& buttons) {
  // A sequence of steps one of which the box cannot show whole is printed
  // whole after the window, every step of it, and logged: a step alone
  // would lead nowhere.
  if (!config::term::messageLines(text, config::term::boxLineWidth(COLS), note_).whole.empty())
    for (std::size_t from = 0;;) {
      const std::size_t to = text.find_first_of("\r\n", from);
      const std::string line(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
      if (config::commandIn(line) && std::find(keptWhole_.begin(), keptWhole_.end(), line) == keptWhole_.end()) {
        keptWhole_.push_back(line);
        config::term::printAfterWindow(line);
        if (keep_) keep_(line);
      }
      if (to == std::string_view::npos) break;
      from = to + 1;
    }
  return config::term::messageBox(kMessageTitle, text, buttons, {pair(kBox), pair(kBoxTitle), pair(kButton)},
                                  [this] { draw(); }, [this] { place(); });
}

// The file dialogs become a path prompt with the dialog's title and filter.
std::optional<std::string> BackupWindow::prompt(std::string_view title, const std::string& current) {
  std::wstring text = widen(current);
  for (;;) {
    const int w = std::min(COLS, 70), h = 7;
    WINDOW* b = newwin(h, w, std::max(0, (LINES - h) / 2), std::max(0, (COLS - w) / 2));
    keypad(b, TRUE);
    wbkgd(b, pair(kBox));
    wattrset(b, pair(kBox));
    wborder(b, 0, 0, 0, 0, 0, 0, 0, 0);
    put(b, 1, 1, std::wstring(w - 2, L' '), pair(kBoxTitle));
    put(b, 1, 2, title, pair(kBoxTitle) | A_BOLD);
    put(b, 3, 2, kDialogFilter, pair(kBox));
    std::wstring shown = text;
    while (textWidth(shown) > w - 5) shown.erase(0, 1);
    put(b, 4, 2, shown + std::wstring(w - 4 - textWidth(shown), L' '), pair(kField));
    draw();
    wnoutrefresh(b);
    curs_set(1);
    wmove(b, 4, 2 + textWidth(shown));
    doupdate();
    const Key k = readKey(b);
    delwin(b);
    curs_set(0);
    if (k.ended()) return std::nullopt;
    if (k.isCode(KEY_RESIZE)) {
      place();
      continue;
    }
    if (k.isEnter()) return vb::trim(narrow(text));
    if (k.isChar(27)) return std::nullopt;
    if ((k.isCode(KEY_BACKSPACE) || k.isChar(127) || k.isChar(8)) && !text.empty()) text.pop_back();
    if (k.type == Key::Type::Char && k.value >= 0x20 && k.value != 127) text += static_cast<wchar_t>(k.value);
  }
}

void BackupWindow::backupNow() {
  progressText_ = std::string(kBackupProgress);
  if (!confirm(kAskBackup)) return;
  if (vb::trim(target_).empty()) {
    message(kNoTarget);
    return;
  }
  if (!where_) load();
  if (!where_) {
    message(locateFailure(kBackupRoutine));
    return;
  }
  progress_ = true;
  draw();
  doupdate();
  const Date at = toolClock()();
  HandBackup run;
  bool pressed = false;
  {
    // A run's bound for its calls, as --backup has.
    const bounded::RunOfTheWindow backup(bounded::Work::Backup);
    CtrlCInterrupts ctrlC;
    run = runHandBackup(*where_, target_, options_, at);
    pressed = ctrlC.pressedSince();
  }
  const Outcome& o = run.outcome;
  const std::string unnoted = o.ok ? noteCompletedBackup(*where_, at) : "";
  progress_ = false;
  // Cut (the terminal gone, Ctrl-C, INT, TERM): said in the log, and the
  // window ends.
  if (run.cutBy != 0) {
    cutBy_ = run.cutBy;
    for (const std::string& m : o.messages) cutSaid_ += (cutSaid_.empty() ? "" : "\n") + m;
    quit_ = true;
    return;
  }
  if (pressed) {
    quit_ = true;
    return;
  }
  for (const std::string& m : o.messages) message(m);
  if (!run.unlogged.empty()) message(run.unlogged);
  if (!unnoted.empty()) message(unnoted);
}

void BackupWindow::automaticBackup() {
  if (vb::trim(target_).empty()) {
    message(kNoTarget);
    return;
  }
  if (!where_) {
    message(locateFailure(kBackupRoutine));
    return;
  }
  if (const auto refused = targetRefusal(*where_, target_)) {
    message(*refused);
    return;
  }
  // What the save would refuse is said before anything is asked or saved;
  // the service writes the archive as the installation's account.
  for (const auto& refused : {archivePathProblem(*where_, target_), archiveFolderProblem(target_)})
    if (refused) {
      message(*refused);
      return;
    }
  syncPickers(false);
  for (const auto& refused : {numberBoxProblem(editor_.controls), dateFieldProblem()})
    if (refused) {
      message(*refused);
      return;
    }
  const Date now = toolClock()();
  // The run that was due before: a save computes the next run from the
  // schedule as it was opened, which may pass it by. Said before anything
  // is saved; 取消 keeps it.
  const std::optional<Date> before = tellSchedule(*where_, now).due;
  const XmlElement schedule = editor_.ScheduleXML_Save(now);
  if (const auto next = dueTime(schedule, SchedulerState::startedAt(now), now);
      before && *before > now && next && *next > *before &&
      !confirm("按新的调度，下次自动备份在 " + vb::formatGeneral(*next) + "，原定 " + vb::formatGeneral(*before) +
               " 的那次不再运行（“自动备份”从上次打开的调度算起下次运行）。要保存新的调度，请按“确定”；"
               "要保留原定的那次，请按“取消”，什么也不保存。"))
    return;
  ServiceStart served;
  try {
    served = serveAutomaticBackup(*where_, &schedule, target_, toolClock(), exe_);
  } catch (const std::exception& e) {
    message(e.what());
    return;
  }
  editor_.ScheduleXML_Open(schedule, now);
  if (!served.notice.empty()) message(served.notice);
  if (!served.problem.empty()) {
    message(served.problem);
    return;
  }
  quit_ = true;  // the window hides; starting the tool again shows it
}

void BackupWindow::restore() {
  if (vb::trim(source_).empty()) {
    message(kNoSource);
    return;
  }
  if (!confirm(kAskRestore)) return;
  if (!where_) load();
  if (!where_) {
    message(locateFailure(kRestoreRoutine));
    return;
  }
  const bounded::RunOfTheWindow restoring(bounded::Work::Restore);
  const Outcome o = runRestore(*where_, source_, [this](std::string_view s) {
    status_ = std::string(s);
    draw();
    doupdate();
  }, options_);
  for (const std::string& m : o.messages) message(m);
}

bool BackupWindow::focusable(int i) const { return controls_[i].visible() && controls_[i].enabled(); }

void BackupWindow::move(int step) {
  const int n = static_cast<int>(controls_.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((focus_ + step * k) % n + n) % n;
    if (focusable(i)) {
      focusOn(i);
      return;
    }
  }
}

// A field reached anew has its cursor at its end.
void BackupWindow::focusOn(int i) {
  if (i != focus_) controls_[i].cursor = std::wstring::npos;
  focus_ = i;
}

void BackupWindow::editNumber(Control& c, const Key& k) {
  std::wstring t = widen(*c.text);
  std::size_t at = std::min(c.cursor, t.size());
  if (k.isCode(KEY_LEFT)) {
    if (at > 0) --at;
  } else if (k.isCode(KEY_RIGHT)) {
    if (at < t.size()) ++at;
  } else if (k.isCode(KEY_HOME)) {
    at = 0;
  } else if (k.isCode(KEY_END)) {
    at = t.size();
  } else if (k.isCode(KEY_BACKSPACE) || k.isChar(127) || k.isChar(8)) {
    if (at > 0) t.erase(--at, 1);
  } else if (k.isCode(KEY_DC)) {
    if (at < t.size()) t.erase(at, 1);
  } else if (k.type == Key::Type::Char && k.value >= 0x20 && k.value != 127) {
    // Digits and control keys only, within the field.
    if (c.digitsOnly && !numberBoxTakes(static_cast<int>(k.value))) return;
    if (textWidth(t) >= c.width) return;
    t.insert(at++, 1, static_cast<wchar_t>(k.value));
  }
  *c.text = narrow(t);
  c.cursor = at;
}

// The terminal's cursor where a number field with the focus has its own.
void BackupWindow::placeCursor() {
  const Control& c = controls_[focus_];
  if (c.kind != Control::Kind::Text || !c.text || !focusable(focus_)) {
    curs_set(0);
    return;
  }
  const std::wstring t = widen(*c.text);
  const std::size_t at = std::min(c.cursor, t.size());
  wmove(win_, c.row, c.col + std::min(textWidth(t.substr(0, at)), c.width - 1));
  wnoutrefresh(win_);
  curs_set(1);
}

void BackupWindow::edit(Control& c, const Key& k) {
  using K = Control::Kind;
  if (c.kind == K::List) {
    const auto* items = c.items();
    if (items->empty() || !(k.isCode(KEY_LEFT) || k.isCode(KEY_RIGHT))) {
      if (c.position) return;
    } else {
      const int n = static_cast<int>(items->size());
      const int step = k.isCode(KEY_RIGHT) ? 1 : -1;
      if (c.position) {
        *c.position = ((*c.position < 0 ? (step > 0 ? -1 : n) : *c.position) + step + n) % n;
      } else {
        const auto at = std::find(items->begin(), items->end(), *c.text);
        const int cur = at == items->end() ? (step > 0 ? -1 : n) : static_cast<int>(at - items->begin());
        *c.text = (*items)[(cur + step + n) % n];
      }
      c.changed();
      return;
    }
  }
  if (!c.text) return;
  if (c.kind == K::Text) {
    editNumber(c, k);
    return;
  }
  std::wstring t = widen(*c.text);
  if ((k.isCode(KEY_BACKSPACE) || k.isChar(127) || k.isChar(8)) && !t.empty()) {
    t.pop_back();
  } else if (k.type == Key::Type::Char && k.value >= 0x20 && k.value != 127) {
    // The number boxes take digits and control keys only.
    if (c.digitsOnly && !numberBoxTakes(static_cast<int>(k.value))) return;
    if (textWidth(t) >= c.width) return;
    t += static_cast<wchar_t>(k.value);
  }
  *c.text = narrow(t);
}

int BackupWindow::run() {
  // Drawn before anything is looked at: a folder that does not answer
  // leaves the window shown, and its keys read.
  build();
  place();
  curs_set(0);
  draw();
  doupdate();
  if (looks) {
    const StartLooks looked = looks();
    if (looked.problem) {
      problem_ = *looked.problem;
      if (win_) delwin(win_);
      win_ = nullptr;
      return kExitFailed;
    }
    // Said where they were before the window drew over them: on the
    // terminal, once it is the terminal's again.
    for (const std::string& line : looked.lines) config::term::printAfterWindow(line);
  }
  where_ = located();
  if (where_) {
    bounded::runOf(*where_);
    if (found) found(*where_);
  }
  load();
  build();
  draw();
  doupdate();
  if (where_)
    if (const auto lines = leftoverReport(*where_); !lines.empty()) {
      std::string text;
      for (const std::string& l : lines) text += l + "\r";
      message(text);
    }
  // The automatic run that did not complete, told until one does: the
  // window is where its administrator looks.
  if (where_) {
    // The telling looks at the databases, which may take a while: the
    // window is drawn first, and its box comes when the look ends.
    draw();
    doupdate();
    std::string told;
    for (const std::string& p : tellSchedule(*where_, toolClock()(), 4).problems) told += (told.empty() ? "" : "\n") + p;
    if (const auto left = leftPartialsLine(*where_)) told += (told.empty() ? "" : "\n") + *left;
    if (!told.empty()) message(told);
  }
  while (!quit_) {
    if (!focusable(focus_)) move(1);
    draw();
    placeCursor();
    doupdate();
    const Key k = readKey(win_);
    Control& c = controls_[focus_];
    if (k.ended()) {
      quit_ = true;
    } else if (k.isCode(KEY_RESIZE)) {
      place();
    } else if (k.isChar(27)) {
      quit_ = true;
    } else if (k.isChar(L'\t') || k.isCode(KEY_DOWN) || k.isCode(KEY_BTAB) || k.isCode(KEY_UP)) {
      syncPickers(false);
      // A date left that does not read is told as it is left, never taken for another.
      if (c.kind == Control::Kind::Date)
        if (const auto refused = dateFieldProblem()) message(*refused);
      move(k.isChar(L'\t') || k.isCode(KEY_DOWN) ? 1 : -1);
    } else if (k.isCode(KEY_F(1)) || k.isAlt(L'1')) {
      tab_ = 0;
    } else if (k.isCode(KEY_F(2)) || k.isAlt(L'2')) {
      tab_ = 1;
    } else if (k.type == Key::Type::Alt) {
      for (int i = 0; i < static_cast<int>(controls_.size()); ++i)
        if (focusable(i) && accessKey(controls_[i].caption) == static_cast<wchar_t>(towlower(k.value))) {
          focusOn(i);
          controls_[i].press();
          break;
        }
    } else if ((k.isEnter() || k.isChar(L' ')) && c.kind != Control::Kind::Text && c.kind != Control::Kind::Time &&
               c.kind != Control::Kind::Date && c.kind != Control::Kind::List) {
      c.press();
    } else if ((k.isCode(KEY_LEFT) || k.isCode(KEY_RIGHT)) && c.kind == Control::Kind::Tab) {
      tab_ = 1 - tab_;
    } else {
      edit(c, k);
    }
  }
  if (win_) delwin(win_);
  return 0;
}


// The window on its terminal, left as it was found when this returns;
// `cut` the signal that cut a backup by hand, if one did.
int showWindow(const fs::path& registryRoot, const fs::path& executable, const Options& options,
               const std::function<StartLooks()>& looks, int& cut, std::string& cutSaid) {
  // What a box cannot show whole goes to the terminal after the window,
  // and to the log, where the administrator looks, once the window has
  // found it: the window is drawn before it looks at anything.
  const auto where = std::make_shared<std::optional<Installation>>();
  const std::function<void(const std::string&)> keep = [where](const std::string& line) {
    if (*where) appendToLog(**where, toolClock()(), {line});
  };
  config::term::Session session({{kWindow, COLOR_BLACK, COLOR_WHITE},
                               {kFrame, COLOR_BLACK, COLOR_WHITE},
                               {kField, COLOR_BLACK, COLOR_CYAN},
                               {kButton, COLOR_BLACK, COLOR_WHITE},
                               {kProgress, COLOR_RED, COLOR_WHITE},
                               {kStatus, COLOR_WHITE, COLOR_GREEN},
                               {kBox, COLOR_BLACK, COLOR_WHITE},
                               {kBoxTitle, COLOR_WHITE, COLOR_BLUE},
                               {kDisabled, COLOR_BLACK, COLOR_WHITE},
                               {kBand, COLOR_WHITE, COLOR_BLUE}},
                                std::string(kShownAfterWindowAndLogged), keep);
  BackupWindow window(registryRoot, executable, options, std::string(kShownAfterWindowAndLogged), keep);
  window.looks = looks;
  window.found = [where](const Installation& w) { *where = w; };
  const int ran = window.run();
  cut = window.cutBy();
  cutSaid = window.cutSaid();
  if (!window.problem().empty()) cutSaid = window.problem();
  return ran;
}

}  // namespace

int runScreen(const fs::path& registryRoot, const fs::path& executable, const Options& options,
              const std::function<StartLooks()>& looks) {
  int cut = 0;
  std::string failed, cutSaid;
  // What no step caught ends the window: the terminal is put back as the
  // session ends, then the line is said.
  try {
    config::writeAsTheInstallation(registryRoot);
    const int status = showWindow(registryRoot, executable, options, looks, cut, cutSaid);
    if (cut == 0 && !cutSaid.empty()) std::fprintf(stderr, "%s\n", cutSaid.c_str());
    if (cut != 0) {
      // The cut run's own words, once the terminal is back.
      if (!cutSaid.empty()) {
        std::fprintf(stderr, "%s\n", cutSaid.c_str());
        bounded::saidItsCut();
      }
      endByCut(cut);
    }
    return status;
  } catch (const std::exception& e) {
    failed = e.what();
  } catch (...) {
    failed = "发生了未知的错误，窗口已关闭。";
  }
  std::string line;
  for (const char c : failed) line += c == '\r' || c == '\n' ? ' ' : c;
  std::fprintf(stderr, "QuellinBackUp: %s\n", line.c_str());
  return kExitFailed;
}

}  // namespace lumora::backup
