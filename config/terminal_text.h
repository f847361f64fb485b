// The text of the desktop tools' terminal screens, apart from the screen:
// wide text and its width in cells, and a message laid out in the lines of
// a box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::config::term {

// UTF-8 to wide characters and back; a broken sequence becomes U+FFFD.
std::wstring widen(std::string_view s);
std::string narrow(std::wstring_view w);
// Cells a character or a text takes (CJK characters two).
int charWidth(wchar_t c);
int textWidth(std::wstring_view s);

// The lines of a message in a box `maxWidth` cells wide: "\r" and "\n"
// break, and a line wraps at blanks and between Chinese characters, never
// inside a word, a path or the command that ends a line (commandIn), which
// starts the next line when it does not fit the rest of this one. One wider
// than a whole line is not broken at all: `note` stands in its place, and
// `whole` holds its line, to be printed whole where the note says.
struct MessageLayout {
  std::vector<std::wstring> lines;
  std::vector<std::string> whole;
};
MessageLayout messageLines(std::string_view message, int maxWidth, std::string_view note);
// The width of a box's lines on a terminal `columns` wide.
int boxLineWidth(int columns);
// What a box of DbLinkSetup says in place of what it cannot show whole.
inline constexpr std::string_view kShownAfterWindow = "（太宽，窗口中放不下：窗口结束后在终端上完整地打印）";

}  // namespace lumora::config::term
