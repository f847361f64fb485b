// The set-up window on a terminal: one frame with the engine options (the
// embedded database or a PostgreSQL server), the folder or the server's
// five fields, the two database options, OK and Cancel, the vendor lines;
// message boxes titled "系统提示" and the wait window while the restart
// script runs.
// Keys: Tab/Shift-Tab or Down/Up move between controls, Enter or Space
// presses, Left/Right move in a field or between the options, Home, End
// and Delete work in a field, Alt-O and Alt-C are the buttons' access
// keys; Esc and Ctrl-C end the window as 取消 does.
#include "config/dblinksetup_screen.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "config/dblinksetup_core.h"
#include "config/terminal.h"

namespace lumora::config::dblink {
namespace fs = std::filesystem;

namespace {

using term::captionWidth;
using term::charWidth;
using term::Key;
using term::messageLines;
using term::narrow;
using term::put;
using term::putCaption;
using term::readKey;
using term::textWidth;
using term::widen;

// ---------------------------------------------------------------- colours

enum Pair : short { kWindow = 1, kFrame, kOption, kGreenLabel, kLink, kField, kButton, kWait, kBox, kBoxTitle };

attr_t pair(Pair p) { return has_colors() ? COLOR_PAIR(p) : A_NORMAL; }


// ---------------------------------------------------------------- window

constexpr int kWidth = 57;
constexpr int kHeight = 24;
constexpr int kFieldCol = 16;
constexpr int kFieldWidth = 34;

enum Control {
  kOptEmbedded, kOptServer, kServer, kPort, kUser, kPassword, kConfirm,
  kOptSample, kOptProduction, kOk, kCancel, kUrl, kEmail, kControls
};

// The rows of the engine choice, the five fields and the database choice.
constexpr int kEngineRow = 3;
constexpr int kFieldRows[] = {5, 7, 9, 11, 13};  // server (or folder), port, user, password, confirm
constexpr int kDatabaseRow = 15;
constexpr int kButtonRow = 17;

struct TextField {
  std::wstring text;
  std::size_t cursor = 0;
  std::size_t scroll = 0;
  bool secret = false;
  void set(std::string_view utf8) {
    text = widen(utf8);
    cursor = text.size();
    scroll = 0;
  }
};

class SetupWindow {
 public:
  SetupWindow(const fs::path& registryRoot, fs::path script, const Vendor& vendor)
      : core_(registryRoot), script_(std::move(script)), vendor_(vendor) {
    fields_[3].secret = fields_[4].secret = true;
  }
  ~SetupWindow() {
    if (win_) delwin(win_);
  }

  int run();

 private:
  void place();
  void draw();
  void drawField(int i);
  void drawOption(int control, int row, int col, std::string_view text, bool chosen);
  void drawButton(int i, int col, std::string_view caption);
  void showCursor();
  void editField(TextField& f, const Key& k);
  void pressOk();
  void openLink(int i);
  // A message box over the window: the index of the button pressed, -1
  // once the input has ended.
  int showBox(std::string_view text, const std::vector<std::string_view>& buttons);
  void say(std::string_view text);
  void restart();
  Form form() const;
  void show(const Form& f);
  // The embedded database takes the folder alone.
  bool inUse(int control) const { return engine_ == Engine::Server || control < kPort || control > kConfirm; }
  bool isField(int control) const { return control >= kServer && control <= kConfirm; }
  // The field a control edits: the server row edits the folder or the host.
  TextField& fieldOf(int control) {
    return control == kServer && engine_ == Engine::Embedded ? folder_ : fields_[control - kServer];
  }
  const TextField& fieldOf(int control) const {
    return control == kServer && engine_ == Engine::Embedded ? folder_ : fields_[control - kServer];
  }
  void move(int step);

  SetupCore core_;
  bool uploadsSaid_ = false;
  fs::path script_;
  Vendor vendor_;
  WINDOW* win_ = nullptr;
  TextField folder_;
  TextField fields_[5];  // host, port, user, password, confirm
  Engine engine_ = Engine::Embedded;
  Database database_ = Database::Sample;
  int focus_ = kServer;
  bool ended_ = false;
};

Form SetupWindow::form() const {
  Form f;
  f.engine = engine_;
  f.folder = narrow(folder_.text);
  f.server = narrow(fields_[0].text);
  f.port = narrow(fields_[1].text);
  f.user = narrow(fields_[2].text);
  f.password = narrow(fields_[3].text);
  f.confirm = narrow(fields_[4].text);
  f.database = database_;
  // The stored password is never shown; fields left empty keep it.
  f.keepPassword = f.password.empty() && f.confirm.empty();
  return f;
}

void SetupWindow::show(const Form& f) {
  engine_ = f.engine;
  folder_.set(f.folder);
  fields_[0].set(f.server);
  fields_[1].set(f.port);
  fields_[2].set(f.user);
  fields_[3].set(f.password);
  fields_[4].set(f.confirm);
  database_ = f.database;
}

// The next control in the direction that the engine uses.
void SetupWindow::move(int step) {
  do focus_ = (focus_ + step + kControls) % kControls;
  while (!inUse(focus_));
}

// Centred on the screen; a terminal smaller than the window shows its top left.
void SetupWindow::place() {
  if (win_) delwin(win_);
  const int rows = std::min(kHeight, LINES);
  const int cols = std::min(kWidth, COLS);
  win_ = newwin(rows, cols, std::max(0, (LINES - kHeight) / 2), std::max(0, (COLS - kWidth) / 2));
  keypad(win_, TRUE);
}

void SetupWindow::drawField(int control) {
  const int row = kFieldRows[control - kServer];
  if (!inUse(control)) {
    put(win_, row, kFieldCol, std::wstring(kFieldWidth, L' '), pair(kFrame));
    return;
  }
  TextField& f = fieldOf(control);
  if (f.cursor < f.scroll) f.scroll = f.cursor;
  auto widthOf = [&](std::size_t from, std::size_t to) {
    int w = 0;
    for (std::size_t k = from; k < to; ++k) w += f.secret ? 1 : charWidth(f.text[k]);
    return w;
  };
  while (widthOf(f.scroll, f.cursor) > kFieldWidth - 1) ++f.scroll;
  put(win_, row, kFieldCol, std::wstring(kFieldWidth, L' '), pair(kField));
  std::wstring visible;
  int w = 0;
  for (std::size_t k = f.scroll; k < f.text.size(); ++k) {
    const wchar_t c = f.secret ? L'*' : f.text[k];
    if (w + charWidth(c) > kFieldWidth) break;
    visible += c;
    w += charWidth(c);
  }
  put(win_, row, kFieldCol, visible, pair(kField));
}

void SetupWindow::drawOption(int control, int row, int col, std::string_view text, bool chosen) {
  put(win_, row, col, std::string(chosen ? "(*) " : "( ) "), pair(kOption) | A_BOLD);
  put(win_, row, col + 4, text, pair(kOption) | A_BOLD | (focus_ == control ? A_REVERSE : A_NORMAL));
}

void SetupWindow::drawButton(int i, int col, std::string_view caption) {
  const attr_t a = pair(kButton) | (focus_ == i ? A_REVERSE : A_NORMAL);
  put(win_, kButtonRow, col, std::string("[ "), a);
  putCaption(win_, kButtonRow, col + 2, caption, a);
  put(win_, kButtonRow, col + 2 + captionWidth(caption), std::string(" ]"), a);
}

void SetupWindow::draw() {
  werase(win_);
  wbkgd(win_, pair(kWindow));
  put(win_, 0, (kWidth - textWidth(widen(kWindowCaption))) / 2, kWindowCaption, pair(kWindow) | A_BOLD);
  // The frame and everything in it.
  const attr_t frame = pair(kFrame);
  for (int r = 1; r < kHeight - 1; ++r) put(win_, r, 1, std::wstring(kWidth - 2, L' '), frame);
  wattrset(win_, frame);
  mvwaddch(win_, 1, 1, ACS_ULCORNER);
  mvwhline(win_, 1, 2, ACS_HLINE, kWidth - 4);
  mvwaddch(win_, 1, kWidth - 2, ACS_URCORNER);
  mvwvline(win_, 2, 1, ACS_VLINE, kHeight - 4);
  mvwvline(win_, 2, kWidth - 2, ACS_VLINE, kHeight - 4);
  mvwaddch(win_, kHeight - 2, 1, ACS_LLCORNER);
  mvwhline(win_, kHeight - 2, 2, ACS_HLINE, kWidth - 4);
  mvwaddch(win_, kHeight - 2, kWidth - 2, ACS_LRCORNER);
  put(win_, 1, 3, kFrameCaption, frame | A_BOLD);

  put(win_, kEngineRow, 3, kLabelEngine, frame);
  drawOption(kOptEmbedded, kEngineRow, kFieldCol, kOptionEmbedded, engine_ == Engine::Embedded);
  drawOption(kOptServer, kEngineRow, kFieldCol + 18, kOptionServer, engine_ == Engine::Server);
  put(win_, kFieldRows[0], 3, engine_ == Engine::Embedded ? kLabelFolder : kLabelServer, frame);
  const attr_t serverOnly = engine_ == Engine::Server ? frame : frame | A_DIM;
  put(win_, kFieldRows[1], 3, kLabelPort, serverOnly);
  put(win_, kFieldRows[2], 3, kLabelUser, serverOnly);
  put(win_, kFieldRows[3], 4, kLabelPassword, serverOnly);
  put(win_, kFieldRows[4], 4, kLabelConfirm, serverOnly);
  put(win_, kDatabaseRow, 4, kLabelDatabase, frame);
  for (int c = kServer; c <= kConfirm; ++c) drawField(c);
  drawOption(kOptSample, kDatabaseRow, kFieldCol, kOptionSample, database_ == Database::Sample);
  drawOption(kOptProduction, kDatabaseRow, kFieldCol + 18, kOptionProduction, database_ == Database::Production);
  drawButton(kOk, 15, kButtonOk);
  drawButton(kCancel, 31, kButtonCancel);
  wattrset(win_, frame);
  mvwhline(win_, kButtonRow + 1, 2, ACS_HLINE, kWidth - 4);
  put(win_, kButtonRow + 2, 4, vendor_.company, frame);
  put(win_, kButtonRow + 3, 3, kLabelUrl, pair(kGreenLabel));
  put(win_, kButtonRow + 3, 18, vendor_.url, pair(kLink) | A_BOLD | (focus_ == kUrl ? A_UNDERLINE : A_NORMAL));
  put(win_, kButtonRow + 4, 3, kLabelEmail, pair(kGreenLabel));
  put(win_, kButtonRow + 4, 18, vendor_.email, pair(kLink) | A_BOLD | (focus_ == kEmail ? A_UNDERLINE : A_NORMAL));
  showCursor();
  wnoutrefresh(win_);
}

void SetupWindow::showCursor() {
  if (isField(focus_)) {
    const TextField& f = fieldOf(focus_);
    int w = 0;
    for (std::size_t k = f.scroll; k < f.cursor; ++k) w += f.secret ? 1 : charWidth(f.text[k]);
    wmove(win_, kFieldRows[focus_ - kServer], kFieldCol + w);
    curs_set(1);
    return;
  }
  curs_set(0);
}

void SetupWindow::editField(TextField& f, const Key& k) {
  if (k.isCode(KEY_LEFT)) {
    if (f.cursor > 0) --f.cursor;
  } else if (k.isCode(KEY_RIGHT)) {
    if (f.cursor < f.text.size()) ++f.cursor;
  } else if (k.isCode(KEY_HOME)) {
    f.cursor = 0;
  } else if (k.isCode(KEY_END)) {
    f.cursor = f.text.size();
  } else if (k.isCode(KEY_BACKSPACE) || k.isChar(127) || k.isChar(8)) {
    if (f.cursor > 0) f.text.erase(--f.cursor, 1);
  } else if (k.isCode(KEY_DC)) {
    if (f.cursor < f.text.size()) f.text.erase(f.cursor, 1);
  } else if (k.type == Key::Type::Char && k.value >= 0x20 && k.value != 127) {
    f.text.insert(f.cursor++, 1, static_cast<wchar_t>(k.value));
  }
}

// A box ended by the input's end (Ctrl-C) ends the window: what it would
// have said is said on the terminal after it.
int SetupWindow::showBox(std::string_view text, const std::vector<std::string_view>& buttons) {
  if (ended_) return -1;
  const int chosen = term::messageBox(kMessageTitle, text, buttons, {pair(kBox), pair(kBoxTitle), pair(kButton)},
                                      [this] { draw(); }, [this] { place(); });
  if (chosen < 0) ended_ = true;
  return chosen;
}

void SetupWindow::say(std::string_view text) {
  if (showBox(text, {"确定"}) >= 0) return;
  std::string line(text);
  for (std::size_t at = line.find("\r\r"); at != std::string::npos; at = line.find("\r\r", at)) line.erase(at, 1);
  for (char& c : line)
    if (c == '\r') c = '\n';
  term::printAfterWindow("DbLinkSetup: " + line);
}

// The wait window stays up while the script runs; the set-up window is
// redrawn when the terminal changes size, and keys typed meanwhile are dropped.
void SetupWindow::restart() {
  if (const auto seam = core_.restartBegins()) term::printAfterWindow("DbLinkSetup: " + *seam);
  RestartRun run(script_, RestartRun::Output::Discard, core_.registryRoot());
  WINDOW* wait = nullptr;
  auto drawWait = [&] {
    if (wait) delwin(wait);
    const int w = textWidth(widen(kWaitLine)) + 4;
    wait = newwin(3, w, std::max(0, (LINES - 3) / 2), std::max(0, (COLS - w) / 2));
    keypad(wait, TRUE);
    wbkgd(wait, pair(kWait));
    wattrset(wait, pair(kWait));
    wborder(wait, 0, 0, 0, 0, 0, 0, 0, 0);
    put(wait, 1, 2, kWaitLine, pair(kWait) | A_BOLD);
    curs_set(0);
    draw();
    wnoutrefresh(wait);
    doupdate();
  };
  drawWait();
  wtimeout(wait, 100);
  while (!run.poll()) {
    const Key k = readKey(wait);
    // No keys come any more: the script is waited for without them.
    if (k.ended()) {
      run.wait();
      break;
    }
    if (k.isCode(KEY_RESIZE)) {
      place();
      drawWait();
      wtimeout(wait, 100);
    }
  }
  delwin(wait);
  flushinp();
  const RestartResult& result = run.result();
  if (!result.ok()) {
    say(restartFailureMessage(result, script_));
    return;
  }
  const std::optional<std::string> instead = core_.confirmAfterRestart();
  say(instead ? *instead : std::string(kDoneRestarted));
}

void SetupWindow::pressOk() {
  Form f = form();
  std::optional<CheckFailure> failure;
  try {
    failure = core_.check(f, MarkReader::Window);
  } catch (const std::exception& e) {
    say(e.what());
    return;
  }
  // Said on the terminal once the window ends, whatever OK does next.
  if (core_.uploadsUnanswered() && !uploadsSaid_) {
    uploadsSaid_ = true;
    term::printAfterWindow(*core_.uploadsUnanswered());
  }
  if (failure) {
    show(f);
    say(failure->message);
    focus_ = kServer + static_cast<int>(failure->focus);
    return;
  }
  // A switch is said before anything is stored, and stored when confirmed.
  if (core_.notice()) {
    const int chosen = showBox(*core_.notice(), {"确定", "取消"});
    if (chosen != 0) {
      // Nothing of it was done: what it would have left on the terminal goes too.
      term::withdrawAfterWindow(*core_.notice());
      say(kNothingSaved);
      return;
    }
  }
  // A store that fails did nothing of the switch either.
  const auto notStored = [&] {
    if (core_.notice()) term::withdrawAfterWindow(*core_.notice());
  };
  try {
    failure = core_.store();
  } catch (const std::exception& e) {
    notStored();
    say(e.what());
    return;
  }
  if (failure) {
    notStored();
    say(failure->message);
    focus_ = kServer + static_cast<int>(failure->focus);
    return;
  }
  // Saved: the way back stays on the terminal however the window ends.
  if (core_.wayBack()) term::printAfterWindow(*core_.wayBack());
  const int restartChosen = showBox(kRestartQuestion, {"是(&Y)", "否(&N)"});
  if (restartChosen == 0) {
    restart();
  } else {
    say(core_.marksUnread() ? core_.unreadMessage() : std::string(kDoneNotRestarted));
  }
}

// The link's target opens with the desktop's default program, in a process
// of its own that the tool does not wait for.
void SetupWindow::openLink(int i) {
  const std::string target = i == kUrl ? vendor_.url : "mailto:" + vendor_.email;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execlp("xdg-open", "xdg-open", target.c_str(), static_cast<char*>(nullptr));
    }
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

int SetupWindow::run() {
  place();
  try {
    show(core_.load());
  } catch (const std::exception& e) {
    draw();
    doupdate();
    say(e.what());
  }
  for (;;) {
    draw();
    doupdate();
    const Key k = readKey(win_);
    if (k.ended() || ended_) return 0;  // as if closed: no key comes any more
    if (k.isCode(KEY_RESIZE)) {
      place();
      continue;
    }
    if (k.isAlt(L'o')) {
      focus_ = kOk;
      pressOk();
      continue;
    }
    // Esc ends the window as 取消 does; Ctrl-C as its input's end does.
    if (k.isAlt(L'c') || k.isChar(27)) return 0;
    if (k.isChar(L'\t') || k.isCode(KEY_DOWN) || (k.isEnter() && isField(focus_))) {
      move(1);
      continue;
    }
    if (k.isCode(KEY_BTAB) || k.isCode(KEY_UP)) {
      move(-1);
      continue;
    }
    if (isField(focus_)) {
      editField(fieldOf(focus_), k);
      continue;
    }
    const bool arrow = k.isCode(KEY_LEFT) || k.isCode(KEY_RIGHT);
    if ((focus_ == kOptEmbedded || focus_ == kOptServer) && arrow) {
      focus_ = focus_ == kOptEmbedded ? kOptServer : kOptEmbedded;
      engine_ = focus_ == kOptEmbedded ? Engine::Embedded : Engine::Server;
      continue;
    }
    if ((focus_ == kOptSample || focus_ == kOptProduction) && arrow) {
      focus_ = focus_ == kOptSample ? kOptProduction : kOptSample;
      database_ = focus_ == kOptSample ? Database::Sample : Database::Production;
      continue;
    }
    if (!(k.isEnter() || k.isChar(L' '))) continue;
    switch (focus_) {
      case kOptEmbedded: engine_ = Engine::Embedded; break;
      case kOptServer: engine_ = Engine::Server; break;
      case kOptSample: database_ = Database::Sample; break;
      case kOptProduction: database_ = Database::Production; break;
      case kOk: pressOk(); break;
      case kCancel: return 0;
      case kUrl:
      case kEmail: openLink(focus_); break;
    }
  }
}

// Puts the terminal back however the window is left.

}  // namespace

int runScreen(const fs::path& registryRoot, const fs::path& restartScript, const Vendor& vendor) {
  term::Session session({{kWindow, COLOR_BLACK, COLOR_WHITE},
                               {kFrame, COLOR_CYAN, COLOR_RED},
                               {kOption, COLOR_YELLOW, COLOR_RED},
                               {kGreenLabel, COLOR_GREEN, COLOR_RED},
                               {kLink, COLOR_CYAN, COLOR_RED},
                               {kField, COLOR_BLACK, COLOR_WHITE},
                               {kButton, COLOR_BLACK, COLOR_WHITE},
                               {kWait, COLOR_WHITE, COLOR_GREEN},
                               {kBox, COLOR_BLACK, COLOR_WHITE},
                               {kBoxTitle, COLOR_WHITE, COLOR_BLUE}});
  SetupWindow window(registryRoot, restartScript, vendor);
  return window.run();
}

}  // namespace lumora::config::dblink
