// Text and keys of the terminal screens of the desktop tools: wide text and
// its width in cells, captions with access keys ("确定(&O)"), message lines
// and keys read with Alt. DbLinkSetup and QuellinBackUp draw with these.
#pragma once

#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <cwctype>
#include <vector>

namespace lumora::config::term {

// UTF-8 to wide characters and back; a broken sequence becomes U+FFFD.
std::wstring widen(std::string_view s);
std::string narrow(std::wstring_view w);
// Cells a character or a text takes (CJK characters two).
int charWidth(wchar_t c);
int textWidth(std::wstring_view s);
// Writes text at row, col; control characters are shown as "?".
void put(WINDOW* w, int row, int col, std::wstring_view s, attr_t attr);
void put(WINDOW* w, int row, int col, std::string_view s, attr_t attr);
// A caption with an access key: "确定(&O)" shows "确定(O)" with O underlined.
void putCaption(WINDOW* w, int row, int col, std::string_view caption, attr_t attr);
int captionWidth(std::string_view caption);
// Lines of a message: "\r" breaks, and a line wider than maxWidth wraps.
std::vector<std::wstring> messageLines(std::string_view message, int maxWidth);

struct Key {
  // End: the input has ended (end of file, a read error); every read
  // after it ends too.
  enum class Type { None, Char, Code, Alt, End };
  Type type = Type::None;
  wint_t value = 0;
  bool isChar(wint_t c) const { return type == Type::Char && value == c; }
  bool isCode(int c) const { return type == Type::Code && value == static_cast<wint_t>(c); }
  bool ended() const { return type == Type::End; }
  bool isEnter() const { return isChar(L'\n') || isChar(L'\r') || isCode(KEY_ENTER); }
  bool isAlt(wchar_t lower) const {
    return type == Type::Alt && (value == static_cast<wint_t>(lower) || value == static_cast<wint_t>(towupper(lower)));
  }
};

// One key; Esc followed at once by a character is that character with Alt.
// A window with a time limit (wtimeout) gets None when it passes; an
// input that has ended gives End, never a wait.
Key readKey(WINDOW* w);

// A window needs a terminal: why `program` cannot open its window when
// standard input or output is not one, in one line that names its
// command-line modes; nullopt on a terminal.
std::optional<std::string> windowRefusal(std::string_view program, std::string_view modes);

struct BoxColours {
  attr_t box, title, button;
};
// A message box in the middle of the screen, titled, with its buttons
// ("确定", "是(&Y)" ...); returns the index of the button pressed, or -1
// when the input ended before one was. Tab and
// the arrows move between the buttons, Enter or Space presses, Esc is the
// only button of a one-button box, Y and N the access keys of two.
// `redraw` paints what lies under it; `resized` follows a change of size.
int messageBox(std::string_view title, std::string_view text, const std::vector<std::string_view>& buttons,
               const BoxColours& colours, const std::function<void()>& redraw,
               const std::function<void()>& resized);

// A colour pair of a screen.
struct PairColours {
  short pair, foreground, background;
};

// The terminal in the tools' mode while this lives: raw keys, no echo, a
// short Esc delay, lines drawn as Unicode and the pairs set where the
// terminal has colours; put back however the window is left.
class Session {
 public:
  explicit Session(std::initializer_list<PairColours> pairs);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

}  // namespace lumora::config::term
