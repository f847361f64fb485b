// Text and keys of the terminal screens of the desktop tools (DbLinkSetup,
// QuellinBackUp): wide text, its width in cells, captions with access keys,
// message lines and keys with Alt.
#include "config/terminal.h"

#include "config/tool_command.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <optional>
#include <utility>

namespace lumora::config::term {

std::wstring widen(std::string_view s) {
  std::wstring out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out += L'\uFFFD';
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out += ok ? static_cast<wchar_t>(cp) : L'\uFFFD';
    i += ok ? len : 1;
  }
  return out;
}

std::string narrow(std::wstring_view w) {
  std::string out;
  for (const wchar_t wc : w) {
    const auto cp = static_cast<char32_t>(wc);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

int charWidth(wchar_t c) {
  const int w = ::wcwidth(c);
  return w < 1 ? 1 : w;
}

int textWidth(std::wstring_view s) {
  int w = 0;
  for (const wchar_t c : s) w += charWidth(c);
  return w;
}

// Control characters of a stored value are shown, not obeyed.
static wchar_t shown(wchar_t c) { return ::wcwidth(c) < 0 ? L'?' : c; }

void put(WINDOW* w, int row, int col, std::wstring_view s, attr_t attr) {
  wattrset(w, attr);
  wmove(w, row, col);
  for (const wchar_t c : s) {
    const wchar_t one[2] = {shown(c), 0};
    waddnwstr(w, one, 1);
  }
}

void put(WINDOW* w, int row, int col, std::string_view s, attr_t attr) { put(w, row, col, widen(s), attr); }

// A caption with an access key: "确定(&O)" shows "确定(O)" with the O underlined.
void putCaption(WINDOW* w, int row, int col, std::string_view caption, attr_t attr) {
  const std::wstring c = widen(caption);
  wmove(w, row, col);
  for (std::size_t i = 0; i < c.size(); ++i) {
    attr_t a = attr;
    if (c[i] == L'&' && i + 1 < c.size()) {
      ++i;
      a |= A_UNDERLINE;
    }
    wattrset(w, a);
    const wchar_t one[2] = {c[i], 0};
    waddnwstr(w, one, 1);
  }
}

int captionWidth(std::string_view caption) {
  std::wstring c = widen(caption);
  c.erase(std::remove(c.begin(), c.end(), L'&'), c.end());
  return textWidth(c);
}

namespace {

// Chinese punctuation that keeps to what it closes, and to what it opens.
bool closing(wchar_t c) { return c != 0 && std::wcschr(L"，。、；：！？）」』》〉】％", c) != nullptr; }
bool opening(wchar_t c) { return c != 0 && std::wcschr(L"（「『《〈【", c) != nullptr; }

// A piece of a line that is never broken, with the blanks before it.
struct Piece {
  std::wstring text;
  int blanks = 0;
  bool command = false;
};

// The pieces of a line's words: a run of narrow characters is one (a word,
// a number, a flag), and one that holds "/" is a path that goes on through
// Chinese characters to a blank or a punctuation mark; each other Chinese
// character is one, punctuation kept with what it closes or opens.
std::vector<Piece> piecesOf(std::wstring_view s) {
  std::vector<Piece> out;
  int blanks = 0;
  bool glueNext = false;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == L' ') {
      ++blanks;
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    if (charWidth(s[i]) == 1) {
      while (end < s.size() && s[end] != L' ' && charWidth(s[end]) == 1) ++end;
      if (std::wstring_view(s).substr(i, end - i).find(L'/') != std::wstring_view::npos)
        while (end < s.size() && s[end] != L' ' && !closing(s[end]) && !opening(s[end])) ++end;
    }
    std::wstring text(s.substr(i, end - i));
    const bool glue = !out.empty() && blanks == 0 && (glueNext || closing(text.front()));
    if (glue) {
      out.back().text += text;
    } else {
      out.push_back({std::move(text), blanks});
    }
    glueNext = opening(s[end - 1]);
    blanks = 0;
    i = end;
  }
  return out;
}

}  // namespace

int boxLineWidth(int columns) { return std::clamp(columns - 20, 20, 100); }

MessageLayout messageLines(std::string_view message, int maxWidth, std::string_view note) {
  MessageLayout out;
  const std::vector<Piece> notePieces = piecesOf(widen(note));
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = message.find_first_of("\r\n", from);
    const std::string_view line = message.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
    const std::optional<std::size_t> command = commandIn(line);
    std::vector<Piece> pieces = piecesOf(widen(line.substr(0, command.value_or(line.size()))));
    if (command) pieces.push_back({widen(line.substr(*command)), 0, true});
    bool held = false;
    out.lines.emplace_back();
    int width = 0;
    const auto place = [&](const Piece& p) {
      const int w = textWidth(p.text);
      if (width > 0 && width + p.blanks + w > maxWidth) {
        out.lines.emplace_back();
        width = 0;
      }
      if (width > 0) {
        out.lines.back() += std::wstring(static_cast<std::size_t>(p.blanks), L' ');
        width += p.blanks;
      }
      out.lines.back() += p.text;
      width += w;
    };
    for (const Piece& p : pieces) {
      if (textWidth(p.text) <= maxWidth) {
        place(p);
        continue;
      }
      // Too wide for any line: said where it is printed whole.
      held = true;
      for (std::size_t k = 0; k < notePieces.size(); ++k) {
        Piece n = notePieces[k];
        if (k == 0) n.blanks = p.command ? 0 : p.blanks;
        place(n);
      }
    }
    if (held) out.whole.emplace_back(line);
    if (to == std::string_view::npos) break;
    from = to + 1;
  }
  return out;
}

namespace {

// What is printed once the window has ended, and what a box says of it.
std::vector<std::string> afterWindow;
std::string wholeNote(kShownAfterWindow);
std::function<void(const std::string&)> keepWhole;

}  // namespace

void printAfterWindow(std::string line) {
  if (std::find(afterWindow.begin(), afterWindow.end(), line) == afterWindow.end())
    afterWindow.push_back(std::move(line));
}

void withdrawAfterWindow(std::string_view text) {
  std::erase_if(afterWindow, [&](const std::string& line) {
    for (std::size_t from = 0;;) {
      const std::size_t to = text.find_first_of("\r\n", from);
      if (text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from) == line) return true;
      if (to == std::string_view::npos) return false;
      from = to + 1;
    }
  });
}

namespace {

// Ctrl-C was pressed: the window ends as when its input ends.
bool quitPressed = false;

// How long the rest of a sequence may take after its Esc. A terminal
// sends a key's sequence in one write; a link that splits one still
// delivers its rest well within this.
constexpr int kSequenceWait = 100;  // milliseconds

enum class Read { Got, None, End };

// One read of the window: a character or a code, none when its time
// limit passed, or the end of the input.
Read readOne(WINDOW* w, Input& in) {
  wint_t c = 0;
  errno = 0;
  int r = wget_wch(w, &c);
  if (r == ERR) {
    // A signal kept the read from a key: no key, and the input goes on.
    if (errno == EINTR) return Read::None;
    const int delay = wgetdelay(w);
    // A read that waits came back without a key: the input has ended.
    if (delay < 0) return Read::End;
    // Its time may have passed; an input at its end is readable at once,
    // and then a read that does not wait finds no key there either.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return Read::None;
    nodelay(w, TRUE);
    errno = 0;
    r = wget_wch(w, &c);
    wtimeout(w, delay);
    if (r == ERR) return errno == EINTR ? Read::None : Read::End;
  }
  in = {c, r == KEY_CODE_YES};
  return Read::Got;
}

Key codeKey(int code) { return plainKey({Key::Type::Code, static_cast<wint_t>(code)}); }
Key charKey(wchar_t c) { return {Key::Type::Char, static_cast<wint_t>(c)}; }

// The keys of "ESC [ n ~" (xterm, the Linux console, rxvt).
std::optional<int> numberedKey(int n) {
  switch (n) {
    case 1: case 7: return KEY_HOME;
    case 2: return KEY_IC;
    case 3: return KEY_DC;
    case 4: case 8: return KEY_END;
    case 5: return KEY_PPAGE;
    case 6: return KEY_NPAGE;
  }
  if (n >= 11 && n <= 15) return KEY_F(n - 10);
  if (n >= 17 && n <= 21) return KEY_F(n - 11);
  if (n >= 23 && n <= 24) return KEY_F(n - 12);
  return std::nullopt;
}

// The cursor keys and their kin by the final letter of ESC [ ... x or
// ESC O x; rxvt sends the small letters for its modified arrows.
std::optional<int> letterKey(wint_t c) {
  switch (c) {
    case L'A': case L'a': return KEY_UP;
    case L'B': case L'b': return KEY_DOWN;
    case L'C': case L'c': return KEY_RIGHT;
    case L'D': case L'd': return KEY_LEFT;
    case L'H': return KEY_HOME;
    case L'F': return KEY_END;
    case L'E': case L'G': return KEY_B2;
    case L'P': return KEY_F(1);
    case L'Q': return KEY_F(2);
    case L'R': return KEY_F(3);
    case L'S': return KEY_F(4);
  }
  return std::nullopt;
}

// What the keypad sends in its application mode, which curses' keypad
// mode turns on: ESC O p is its 0, ESC O M its Enter.
std::optional<wchar_t> keypadChar(wint_t c) {
  if (c >= L'p' && c <= L'y') return static_cast<wchar_t>(L'0' + (c - L'p'));
  switch (c) {
    case L'j': return L'*';
    case L'k': return L'+';
    case L'l': return L',';
    case L'm': return L'-';
    case L'n': return L'.';
    case L'o': return L'/';
    case L'X': return L'=';
    case L' ': return L' ';
    case L'I': return L'\t';
    case L'M': return L'\r';
  }
  return std::nullopt;
}

// Whether the parameters carry a modifier (Shift, Alt, Ctrl): the number
// after ";" (xterm's "1;5"), or in ESC O the number alone ("O5C").
bool modified(const std::string& params, bool singleShift) {
  const std::size_t semicolon = params.find(';');
  const std::string m = semicolon != std::string::npos ? params.substr(semicolon + 1) : singleShift ? params : "";
  return !m.empty() && m != "1";
}

// A key with Shift, Alt or Ctrl: the cursor keys, Home, End and Delete are
// the keys themselves; a modified function key is a key of its own, which
// curses names F13 and up where the terminfo entry knows it, and which no
// window uses.
Key modifiedKey(int key) {
  if (key >= KEY_F(1) && key <= KEY_F(12)) return {};
  return codeKey(key);
}

// No sequence runs longer; what comes past this is read as keys.
constexpr int kLongestSequence = 32;

// ESC [ with its parameters, intermediates and final character.
Key controlSequence(const std::function<std::optional<Input>()>& next, Input first) {
  std::string params;
  for (int read = 0; read < kLongestSequence; ++read) {
    const std::optional<Input> in = read == 0 ? std::optional<Input>(first) : next();
    // Cut off: what came is swallowed.
    if (!in) return {};
    if (in->code) return codeKey(static_cast<int>(in->value));
    const wint_t c = in->value;
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (c == L'[' && read == 0) {
      const std::optional<Input> f = next();
      if (!f) return {};
      if (f->code) return codeKey(static_cast<int>(f->value));
      if (f->value >= L'A' && f->value <= L'E') return codeKey(KEY_F(1 + static_cast<int>(f->value - L'A')));
      return {};
    }
    if (c >= 0x30 && c <= 0x3F) {
      params += static_cast<char>(c);
      continue;
    }
    // rxvt ends its Shift forms of the numbered keys with "$".
    if (c >= 0x20 && c <= 0x2F && c != L'$') continue;
    if (c < 0x20 || c > 0x7E) return {};
    // A final character. Private parameters ("<", "?") belong to reports
    // and the mouse, no key; the second number is the modifiers.
    if (!params.empty() && params[0] >= 0x3C) return {};
    std::optional<int> key;
    if (c == L'~' || c == L'^' || c == L'$' || c == L'@') {
      const std::size_t digits = params.find_first_not_of("0123456789");
      const std::string first = params.substr(0, digits);
      if (first.empty() || first.size() > 3) return {};
      key = numberedKey(std::stoi(first));
    } else if (c == L'Z') {
      key = KEY_BTAB;
    } else {
      key = letterKey(c);
    }
    if (!key) return {};
    return modified(params, false) ? modifiedKey(*key) : codeKey(*key);
  }
  return {};
}

// ESC O with the modifiers some terminals put before the final character.
Key singleShift(const std::function<std::optional<Input>()>& next, Input first) {
  std::string params;
  for (int read = 0; read < kLongestSequence; ++read) {
    if (first.code) return codeKey(static_cast<int>(first.value));
    const wint_t c = first.value;
    if ((c >= L'0' && c <= L'9') || c == L';') {
      params += static_cast<char>(c);
      const std::optional<Input> in = next();
      if (!in) return {};
      first = *in;
      continue;
    }
    if (const auto key = letterKey(c)) return modified(params, true) ? modifiedKey(*key) : codeKey(*key);
    if (const auto typed = keypadChar(c); typed && params.empty()) return charKey(*typed);
    return {};
  }
  return {};
}

}  // namespace

Key plainKey(Key k) {
  if (k.type != Key::Type::Code) return k;
  switch (k.value) {
    case KEY_SLEFT: return {Key::Type::Code, KEY_LEFT};
    case KEY_SRIGHT: return {Key::Type::Code, KEY_RIGHT};
    case KEY_SR: return {Key::Type::Code, KEY_UP};
    case KEY_SF: return {Key::Type::Code, KEY_DOWN};
    case KEY_SHOME: return {Key::Type::Code, KEY_HOME};
    case KEY_SEND: return {Key::Type::Code, KEY_END};
    case KEY_SDC: return {Key::Type::Code, KEY_DC};
  }
  if (k.value <= KEY_MAX) return k;
  // The modified forms a terminfo entry names: kRIT5 is Ctrl-Right.
  const char* name = keyname(static_cast<int>(k.value));
  if (!name) return k;
  static constexpr std::pair<std::string_view, int> kBases[] = {{"kUP", KEY_UP},   {"kDN", KEY_DOWN},
                                                                {"kLFT", KEY_LEFT}, {"kRIT", KEY_RIGHT},
                                                                {"kHOM", KEY_HOME}, {"kEND", KEY_END},
                                                                {"kDC", KEY_DC}};
  const std::string_view n(name);
  for (const auto& [base, code] : kBases)
    if (n.size() == base.size() + 1 && n.substr(0, base.size()) == base && n.back() >= '2' && n.back() <= '8')
      return {Key::Type::Code, static_cast<wint_t>(code)};
  return k;
}

Key keyAfterEscape(const std::function<std::optional<Input>()>& next) {
  std::optional<Input> in = next();
  // Esc twice: the first one is Alt, kept by no key the windows use.
  while (in && !in->code && in->value == 27) {
    in = next();
    if (!in) return charKey(27);
  }
  if (!in) return charKey(27);
  if (in->code) return codeKey(static_cast<int>(in->value));
  // "ESC [" and "ESC O" with nothing after them are Alt-[ and Alt-O.
  if (in->value == L'[' || in->value == L'O') {
    const std::optional<Input> then = next();
    if (!then) return {Key::Type::Alt, in->value};
    return in->value == L'[' ? controlSequence(next, *then) : singleShift(next, *then);
  }
  return {Key::Type::Alt, in->value};
}

namespace {

// The window tests learn when a window waits for a key and when it took
// one: between two boxes a window may work with no box shown.
void sayToTests(const char* what) { config::tellListeningTest("LUMORA_TEST_KEY_WAITS", what); }

}  // namespace

Key readKey(WINDOW* w) {
  if (quitPressed) return {Key::Type::End, 0};
  Input in;
  // What the read would draw first is drawn before a test hears of the wait.
  wrefresh(w);
  sayToTests("wait\n");
  const Read r = readOne(w, in);
  if (r == Read::None) return {};
  sayToTests("got\n");
  if (r == Read::End) return {Key::Type::End, 0};
  if (in.code) return plainKey({Key::Type::Code, in.value});
  if (in.value == 3) {
    quitPressed = true;
    return {Key::Type::End, 0};
  }
  if (in.value != 27) return charKey(static_cast<wchar_t>(in.value));
  // The window keeps its own time limit, if it has one.
  const int delay = wgetdelay(w);
  wtimeout(w, kSequenceWait);
  const Key k = keyAfterEscape([w]() -> std::optional<Input> {
    Input n;
    if (readOne(w, n) != Read::Got) return std::nullopt;
    return n;
  });
  wtimeout(w, delay);
  return k;
}

namespace {

// The terminal's settings before a secret is read, put back by a signal
// that ends the read.
termios secretSaved{};

void restoreAndRaise(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &secretSaved);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

std::optional<std::string> askSecret(std::string_view prompt) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO)) return std::nullopt;
  if (::tcgetattr(STDIN_FILENO, &secretSaved) != 0) return std::nullopt;
  const int ends[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  void (*before[4])(int);
  for (int i = 0; i < 4; ++i) before[i] = std::signal(ends[i], restoreAndRaise);
  termios quiet = secretSaved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  (void)!::write(STDERR_FILENO, prompt.data(), prompt.size());
  std::string line;
  bool ended = true;
  for (char c = 0;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c == '\n') {
      ended = false;
      break;
    }
    line += c;
  }
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &secretSaved);
  for (int i = 0; i < 4; ++i) std::signal(ends[i], before[i]);
  if (ended) {
    (void)!::write(STDERR_FILENO, "\n", 1);
    return std::nullopt;
  }
  return line;
}

std::optional<std::string> windowRefusal(std::string_view program, std::string_view modes) {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return std::nullopt;
  const std::string name(program);
  return name + ": 窗口需要终端，标准输入或标准输出不是终端，窗口没有打开；没有终端时请用命令行方式：" + std::string(modes) +
         "（见 " + name + " --help）。";
}

namespace {

// What lies under a box, painted afresh on a blank screen: a box wider
// than the window under it leaves nothing of itself beside that window.
void paintUnder(const std::function<void()>& redraw) {
  werase(stdscr);
  wnoutrefresh(stdscr);
  if (redraw) redraw();
}

}  // namespace

int messageBox(std::string_view title, std::string_view text, const std::vector<std::string_view>& buttons,
               const BoxColours& colours, const std::function<void()>& redraw,
               const std::function<void()>& resized) {
  int chosen = 0;
  // Closed, the box is gone from the screen whatever comes next.
  const auto close = [&](int answer) {
    paintUnder(redraw);
    doupdate();
    return answer;
  };
  for (;;) {
    const MessageLayout laid = messageLines(text, boxLineWidth(COLS), wholeNote);
    const std::vector<std::wstring>& lines = laid.lines;
    for (const std::string& l : laid.whole) {
      if (std::find(afterWindow.begin(), afterWindow.end(), l) != afterWindow.end()) continue;
      printAfterWindow(l);
      if (keepWhole) keepWhole(l);
    }
    int textW = textWidth(widen(title));
    for (const auto& l : lines) textW = std::max(textW, textWidth(l));
    int buttonsW = 0;
    for (const auto b : buttons) buttonsW += captionWidth(b) + 6;
    const int w = std::min(COLS, std::max(textW, buttonsW) + 6);
    const int h = static_cast<int>(lines.size()) + 6;
    WINDOW* b = newwin(h, w, std::max(0, (LINES - h) / 2), std::max(0, (COLS - w) / 2));
    keypad(b, TRUE);
    wbkgd(b, colours.box);
    wattrset(b, colours.box);
    wborder(b, 0, 0, 0, 0, 0, 0, 0, 0);
    put(b, 1, 1, std::wstring(w - 2, L' '), colours.title);
    put(b, 1, 2, title, colours.title | A_BOLD);
    for (std::size_t i = 0; i < lines.size(); ++i) put(b, 3 + static_cast<int>(i), 3, lines[i], colours.box);
    int col = (w - buttonsW) / 2 + 1;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const attr_t a = colours.button | (static_cast<int>(i) == chosen ? A_REVERSE : A_NORMAL);
      put(b, h - 2, col, std::string("[ "), a);
      putCaption(b, h - 2, col + 2, buttons[i], a);
      put(b, h - 2, col + 2 + captionWidth(buttons[i]), std::string(" ]"), a);
      col += captionWidth(buttons[i]) + 6;
    }
    curs_set(0);
    paintUnder(redraw);
    wnoutrefresh(b);
    doupdate();
    const Key k = readKey(b);
    delwin(b);
    if (k.ended()) return close(-1);
    if (k.isCode(KEY_RESIZE)) {
      if (resized) resized();
      continue;
    }
    if (k.isEnter() || k.isChar(L' ')) return close(chosen);
    // Esc is the last button: the only one, or 取消 (否) beside 确定 (是).
    if (k.isChar(27)) return close(static_cast<int>(buttons.size()) - 1);
    if (k.isChar(L'\t') || k.isCode(KEY_BTAB) || k.isCode(KEY_LEFT) || k.isCode(KEY_RIGHT))
      chosen = (chosen + 1) % static_cast<int>(buttons.size());
    // The access keys of Yes and No, with or without Alt.
    if (buttons.size() == 2) {
      const wint_t c = k.value;
      if ((k.type == Key::Type::Char || k.type == Key::Type::Alt) && (c == L'y' || c == L'Y')) return close(0);
      if ((k.type == Key::Type::Char || k.type == Key::Type::Alt) && (c == L'n' || c == L'N')) return close(1);
    }
  }
}

Session::Session(std::initializer_list<PairColours> pairs, std::string note,
                 std::function<void(const std::string&)> keep) {
  wholeNote = std::move(note);
  keepWhole = std::move(keep);
  // Lines as Unicode, which every UTF-8 terminal (tmux too) shows.
  setenv("NCURSES_NO_UTF8_ACS", "1", 0);
  initscr();
  raw();
  noecho();
  nonl();
  set_escdelay(25);
  if (!has_colors()) return;
  start_color();
  for (const PairColours& p : pairs) init_pair(p.pair, p.foreground, p.background);
}

Session::~Session() {
  endwin();
  std::string said;
  for (const std::string& line : afterWindow) said += line + "\n";
  afterWindow.clear();
  keepWhole = nullptr;
  for (std::size_t at = 0; at < said.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, said.data() + at, said.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace lumora::config::term
