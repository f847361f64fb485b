// Text and keys of the terminal screens of the desktop tools (DbLinkSetup,
// QuellinBackUp): wide text, its width in cells, captions with access keys,
// message lines and keys with Alt.
#include "config/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <functional>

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

// Lines of a message: "\r" breaks, and a line wider than the box wraps.
std::vector<std::wstring> messageLines(std::string_view message, int maxWidth) {
  std::vector<std::wstring> lines(1);
  int width = 0;
  for (const wchar_t c : widen(message)) {
    if (c == L'\r' || c == L'\n') {
      lines.emplace_back();
      width = 0;
      continue;
    }
    if (width + charWidth(c) > maxWidth) {
      lines.emplace_back();
      width = 0;
    }
    lines.back() += c;
    width += charWidth(c);
  }
  return lines;
}



// One key; Esc followed at once by a character is that character with Alt.
Key readKey(WINDOW* w) {
  wint_t c = 0;
  errno = 0;
  int r = wget_wch(w, &c);
  if (r == ERR) {
    // A signal kept the read from a key: no key, and the input goes on.
    if (errno == EINTR) return {};
    const int delay = wgetdelay(w);
    // A read that waits came back without a key: the input has ended.
    if (delay < 0) return {Key::Type::End, 0};
    // Its time may have passed; an input at its end is readable at once,
    // and then a read that does not wait finds no key there either.
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, 0) <= 0) return {};
    nodelay(w, TRUE);
    errno = 0;
    r = wget_wch(w, &c);
    wtimeout(w, delay);
    if (r == ERR) return errno == EINTR ? Key{} : Key{Key::Type::End, 0};
  }
  if (r == KEY_CODE_YES) return {Key::Type::Code, c};
  if (c == 27) {
    // The window keeps its own time limit, if it has one.
    const int delay = wgetdelay(w);
    nodelay(w, TRUE);
    wint_t next = 0;
    const int r2 = wget_wch(w, &next);
    wtimeout(w, delay);
    if (r2 == OK) return {Key::Type::Alt, next};
  }
  return {Key::Type::Char, c};
}

std::optional<std::string> windowRefusal(std::string_view program, std::string_view modes) {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return std::nullopt;
  const std::string name(program);
  return name + ": 窗口需要终端，标准输入或标准输出不是终端，窗口没有打开；没有终端时请用命令行方式：" + std::string(modes) +
         "（见 " + name + " --help）。";
}

int messageBox(std::string_view title, std::string_view text, const std::vector<std::string_view>& buttons,
               const BoxColours& colours, const std::function<void()>& redraw,
               const std::function<void()>& resized) {
  int chosen = 0;
  for (;;) {
    const int maxText = std::max(20, std::min(COLS - 6, 60));
    const std::vector<std::wstring> lines = messageLines(text, maxText);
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
    if (redraw) redraw();
    wnoutrefresh(b);
    doupdate();
    const Key k = readKey(b);
    delwin(b);
    if (k.ended()) return -1;
    if (k.isCode(KEY_RESIZE)) {
      if (resized) resized();
      continue;
    }
    if (k.isEnter() || k.isChar(L' ')) return chosen;
    if (buttons.size() == 1 && k.isChar(27)) return 0;
    if (k.isChar(L'\t') || k.isCode(KEY_BTAB) || k.isCode(KEY_LEFT) || k.isCode(KEY_RIGHT))
      chosen = (chosen + 1) % static_cast<int>(buttons.size());
    // The access keys of Yes and No, with or without Alt.
    if (buttons.size() == 2) {
      const wint_t c = k.value;
      if ((k.type == Key::Type::Char || k.type == Key::Type::Alt) && (c == L'y' || c == L'Y')) return 0;
      if ((k.type == Key::Type::Char || k.type == Key::Type::Alt) && (c == L'n' || c == L'N')) return 1;
    }
  }
}

Session::Session(std::initializer_list<PairColours> pairs) {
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

Session::~Session() { endwin(); }

}  // namespace lumora::config::term
