// The text of the message box drawn over a window, read from a screen shot
// of its pane.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace lumora::testsupport {

// The box's lines joined without their blanks (the box breaks lines at
// them): on each line, what lies between the columns of the box's side
// borders, found on the line of its title ("系统提示"). Columns, not bytes:
// the window behind the box shows other text on each line.
inline std::string boxTextOf(const std::string& screen) {
  struct Cell {
    int column;
    std::string text;
  };
  const auto cells = [](const std::string& line) {
    std::vector<Cell> out;
    int column = 0;
    for (std::size_t i = 0; i < line.size();) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      unsigned cp = n == 1 ? c : c & (0xFF >> (n + 1));
      for (std::size_t k = 1; k < n && i + k < line.size(); ++k) cp = (cp << 6) | (line[i + k] & 0x3F);
      out.push_back({column, line.substr(i, n)});
      // Chinese and full-width signs take two columns; the box's lines one.
      column += cp >= 0x1100 && !(cp >= 0x2000 && cp <= 0x27FF) ? 2 : 1;
      i += n;
    }
    return out;
  };
  std::vector<std::vector<Cell>> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(cells(line));
  int left = -1, right = -1;
  for (const auto& line : lines)
    for (std::size_t i = 0; i + 2 < line.size() && left < 0; ++i)
      if (line[i].text == "│" && line[i + 1].text == " " && line[i + 2].text == "系") {
        left = line[i].column;
        for (std::size_t k = i + 1; k < line.size(); ++k)
          if (line[k].text == "│") {
            right = line[k].column;
            break;
          }
      }
  std::string out;
  for (const auto& line : lines) {
    const auto at = [&](int column) {
      for (const Cell& c : line)
        if (c.column == column) return c.text;
      return std::string();
    };
    if (left < 0 || at(left) != "│" || at(right) != "│") continue;
    std::string part;
    for (const Cell& c : line)
      if (c.column > left && c.column < right) part += c.text;
    for (const char ch : part)
      if (ch != ' ') out += ch;
  }
  return out;
}

}  // namespace lumora::testsupport
