// Text and keys of the terminal screens of the desktop tools: wide text and
// its width in cells and message lines (terminal_text.h), captions with
// access keys ("确定(&O)") and keys read with Alt. DbLinkSetup and QuellinBackUp draw with these.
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

#include "config/terminal_text.h"

namespace lumora::config::term {

// Writes text at row, col; control characters are shown as "?".
void put(WINDOW* w, int row, int col, std::wstring_view s, attr_t attr);
void put(WINDOW* w, int row, int col, std::string_view s, attr_t attr);
// A caption with an access key: "确定(&O)" shows "确定(O)" with O underlined.
void putCaption(WINDOW* w, int row, int col, std::string_view caption, attr_t attr);
int captionWidth(std::string_view caption);

struct Key {
  // End: the input has ended (end of file, a read error) or Ctrl-C ended
  // the window; every read after it ends too.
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

// One key. The escape sequences terminals send for a key (both forms of
// the cursor keys, ESC [ x and ESC O x, Home, End, Delete, F1-F12, with or
// without modifiers) read as that key whatever the terminfo entry knows;
// one no window uses is swallowed whole, never typed. Esc followed within
// a short wait by a character that starts no sequence is that character
// with Alt; an Esc alone is the character 27. Ctrl-C ends the input: it and
// every read after it give End. A window with a time limit (wtimeout) gets
// None when it passes; an input that has ended gives End, never a wait.
Key readKey(WINDOW* w);

// What curses reads: a character, or a key code it recognised.
struct Input {
  wint_t value = 0;
  bool code = false;
};
// The key that the input after an Esc makes: `next` gives what follows, or
// nullopt when nothing came within the short wait.
Key keyAfterEscape(const std::function<std::optional<Input>()>& next);
// A key code with the modifiers (Shift, Ctrl, Alt) of the keys the windows
// use left out: the shifted arrows, Home, End and Delete, and curses' codes
// of their modified forms, are the keys themselves.
Key plainKey(Key k);

// A line typed on the terminal without its echo, after `prompt` on
// standard error; the terminal is put back however the read ends. nullopt
// when standard input or error is no terminal, or the input ended.
std::optional<std::string> askSecret(std::string_view prompt);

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
// the arrows move between the buttons, Enter or Space presses, Esc presses
// the last button (the only one, or 取消 and 否 of two), Y and N are the
// access keys of two.
// `redraw` paints what lies under it; `resized` follows a change of size.
int messageBox(std::string_view title, std::string_view text, const std::vector<std::string_view>& buttons,
               const BoxColours& colours, const std::function<void()>& redraw,
               const std::function<void()>& resized);

// A colour pair of a screen.
struct PairColours {
  short pair, foreground, background;
};

// A line the terminal shows once the window has ended, whatever key ended
// it: what a box could not show whole, what the window saved.
void printAfterWindow(std::string line);
// Takes back what a box of `text` was to print after the window: a box
// whose words were withdrawn (a switch not confirmed).
void withdrawAfterWindow(std::string_view text);

// The terminal in the tools' mode while this lives: raw keys, no echo, a
// short Esc delay, lines drawn as Unicode and the pairs set where the
// terminal has colours; put back however the window is left, and then the
// lines of printAfterWindow printed on standard output. A box puts `note`
// in place of what it cannot show whole, and hands its line to `keep` (a
// log) as well.
class Session {
 public:
  explicit Session(std::initializer_list<PairColours> pairs, std::string note = std::string(kShownAfterWindow),
                   std::function<void(const std::string&)> keep = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

}  // namespace lumora::config::term
