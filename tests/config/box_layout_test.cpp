// A message laid out in a box's lines, at the widths the boxes have on
// terminals 80 and 120 columns wide: text wraps at blanks and between
// Chinese characters, a word or path is never broken, and the command
// that ends a line is either whole on a line of its own words' line or,
// wider than a line, not shown at all: the note says where it is printed
// whole, and its line is handed on for that. A box that closes leaves
// nothing of itself on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "config/terminal.h"
#include "config/terminal_text.h"
#include "config/tool_command.h"

namespace lumora::config::term {
namespace {

constexpr std::string_view kNote = "（太宽：见终端）";

class BoxLayout : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  int width() const { return boxLineWidth(GetParam()); }
  static std::vector<std::string> lines(const MessageLayout& laid) {
    std::vector<std::string> out;
    for (const std::wstring& l : laid.lines) out.push_back(narrow(l));
    return out;
  }
  void expectWithin(const MessageLayout& laid) const {
    for (const std::wstring& l : laid.lines) EXPECT_LE(textWidth(l), width()) << narrow(l);
  }
};

// A command of the given width in cells, on a store whose folder's name
// holds blanks and quotes, padded to the width.
std::string commandOfWidth(int cells) {
  const std::string head = "cd '/srv/m7 空格 '\\''q", tail = "' && /opt/QuellinBackUp --auto";
  const int bare = textWidth(widen(head + tail));
  return head + std::string(static_cast<std::size_t>(std::max(0, cells - bare)), 'x') + tail;
}

// Around each width: a command one cell narrower, as wide, one cell wider.
TEST_P(BoxLayout, ACommandIsWholeOnALineOrPrintedWholeElsewhere) {
  const std::string words = "本安装的自动备份服务现在没有运行，到期时不会备份。要启动它，请运行";
  for (const int cells : {width() - 1, width(), width() + 1}) {
    const std::string command = commandOfWidth(cells);
    const int w = textWidth(widen(command));
    ASSERT_EQ(w, cells) << command;
    SCOPED_TRACE(std::to_string(w) + " cells: " + command);
    const std::string line = commandStep(words, command);
    const MessageLayout laid = messageLines(line, width(), kNote);
    expectWithin(laid);
    const std::vector<std::string> shown = lines(laid);
    if (w <= width()) {
      // On a line of its own, the last: copied from there it is the command.
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back(), command);
      EXPECT_TRUE(laid.whole.empty());
    } else {
      EXPECT_EQ(laid.whole, std::vector<std::string>{line});
      std::string all;
      for (const std::string& l : shown) all += l;
      EXPECT_EQ(all.find("QuellinBackUp"), std::string::npos) << all;
      EXPECT_NE(all.find(std::string(kNote)), std::string::npos) << all;
    }
  }
}

// A command that fits the rest of its words' line stays on it.
TEST_P(BoxLayout, AShortCommandStaysOnItsWordsLine) {
  const MessageLayout laid = messageLines(commandStep("请以 root 运行", "chown -R u /x"), width(), kNote);
  EXPECT_EQ(lines(laid), std::vector<std::string>{"请以 root 运行：chown -R u /x"});
}

// Words and paths whole; Chinese text broken between its characters; a
// closing mark kept with what it closes; a line break kept, and an empty
// line too.
TEST_P(BoxLayout, TextWrapsBetweenWordsAndChineseCharacters) {
  std::string text;
  for (int i = 0; i < 6; ++i)
    text += "备份文件 /srv/lumora/数据/archive-" + std::to_string(i) + ".tar.zst 所在的文件夹不存在，本程序 QuellinBackUp 不会写它。";
  const MessageLayout laid = messageLines(text + "\r\r第二段", width(), kNote);
  expectWithin(laid);
  const std::vector<std::string> shown = lines(laid);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[shown.size() - 2], "");
  EXPECT_EQ(shown.back(), "第二段");
  std::string joined;
  for (std::size_t i = 0; i + 2 < shown.size(); ++i) {
    EXPECT_FALSE(shown[i].starts_with("，") || shown[i].starts_with("。")) << shown[i];
    joined += shown[i] + "\n";
  }
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(joined.find("/srv/lumora/数据/archive-" + std::to_string(i) + ".tar.zst"), std::string::npos) << joined;
  EXPECT_EQ(joined.find("QuellinBack\n"), std::string::npos) << joined;
  EXPECT_TRUE(laid.whole.empty());
}

// A path wider than a whole line is printed whole elsewhere too.
TEST_P(BoxLayout, APathWiderThanALineIsPrintedWholeElsewhere) {
  const std::string path = "/srv/" + std::string(static_cast<std::size_t>(width()), 'p') + "/archive.tar.zst";
  const std::string line = "备份文件 " + path + " 不存在。";
  const MessageLayout laid = messageLines(line + "\r下一行", width(), kNote);
  expectWithin(laid);
  EXPECT_EQ(laid.whole, std::vector<std::string>{line});
  const std::vector<std::string> shown = lines(laid);
  EXPECT_EQ(shown.back(), "下一行");
}

// A line another process printed (the service's, in the state the window
// reads) is known by its command's form: the store's reach or a full path
// first, shell words of ASCII outside their quotes.
TEST(CommandIn, FindsACommandOfAnotherProcessByItsForm) {
  const struct {
    std::string tail;
    bool command;
  } cases[] = {
      {"cd '/other/m7 空格 '\\''q' && /opt/lumora/bin/QuellinBackUp --auto", true},
      {"LUMORA_REGISTRY_ROOT='/etc/lumora two/registry' /opt/lumora/bin/DbLinkSetup --embedded --folder .", true},
      {"/opt/lumora/bin/Resetweb.sh", true},
      {"cd '/other/x' && /opt/QuellinBackUp --auto '/a/空 '\\''b.tar.zst'", true},
      {"Permission denied", false},
      {"cd 文件夹 && /opt/QuellinBackUp", false},
      {"cd '/other/x && /opt/QuellinBackUp", false},
      {"/srv/lumora/data 中的文件", false},
  };
  for (const auto& c : cases) {
    const std::string line = "本安装的自动备份服务现在没有运行。要启动它，请运行：" + c.tail;
    const auto at = commandIn(line);
    EXPECT_EQ(at.has_value(), c.command) << c.tail;
    if (at) EXPECT_EQ(line.substr(*at), c.tail);
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, BoxLayout, ::testing::Values(80, 120),
                         [](const auto& info) { return std::to_string(info.param) + "Columns"; });

// The boxes drawn by curses on a screen of its own, 24 rows and the
// parameter's columns: keys from a pipe, written before a box reads them,
// the screen as curses last sent it (curscr) read back. Under each box the
// tools' window, 57 cells wide, full of "M".
class BoxScreen : public ::testing::TestWithParam<int> {
 protected:
  static constexpr int kMainWidth = 57, kMainHeight = 24;
  // Each box's cells carry an attribute of its own, to be told apart.
  static constexpr attr_t kFirst = A_BLINK, kNext = A_UNDERLINE;

  void SetUp() override {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    in_ = ::fdopen(fds[0], "r");
    keys_ = fds[1];
    out_ = std::fopen("/dev/null", "w");
    screen_ = newterm("xterm-256color", out_, in_);
    ASSERT_NE(screen_, nullptr);
    set_term(screen_);
    resizeterm(kMainHeight, GetParam());
    raw();
    noecho();
    main_ = newwin(kMainHeight, kMainWidth, 0, left());
  }
  void TearDown() override {
    if (main_) delwin(main_);
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (keys_ >= 0) ::close(keys_);
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
  }
  int left() const { return (COLS - kMainWidth) / 2; }
  void send(std::string_view bytes) { ASSERT_EQ(::write(keys_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void endInput() {
    ::close(keys_);
    keys_ = -1;
  }
  void drawMain() {
    for (int r = 0; r < kMainHeight; ++r) put(main_, r, 0, std::wstring(kMainWidth, L'M'), A_NORMAL);
    wnoutrefresh(main_);
  }
  int box(std::string_view text, const std::vector<std::string_view>& buttons, attr_t mark,
          const std::function<void()>& under) {
    return messageBox("系统提示", text, buttons, {mark, mark, mark}, under, [] {});
  }
  // What lies outside the main window and is not blank, by the attribute
  // it carries (kFirst, kNext, or 0 for anything else).
  std::vector<attr_t> outsideMain() const {
    std::vector<attr_t> out;
    for (int r = 0; r < LINES; ++r)
      for (int c = 0; c < COLS; ++c) {
        if (r < kMainHeight && c >= left() && c < left() + kMainWidth) continue;
        cchar_t cell;
        wchar_t wch[CCHARW_MAX + 1] = {};
        attr_t attrs = 0;
        short pair = 0;
        if (mvwin_wch(curscr, r, c, &cell) == ERR) continue;
        getcchar(&cell, wch, &attrs, &pair, nullptr);
        if (wch[0] == L' ' && (attrs & (kFirst | kNext)) == 0) continue;
        out.push_back(attrs & kFirst ? kFirst : attrs & kNext ? kNext : 0);
      }
    return out;
  }
  static std::string wideWarning() {
    std::string text;
    for (int i = 0; i < 4; ++i)
      text += "即将改用另一个数据库：嵌入式数据库 /srv/lumora/outside/LumoraOA.db。它不是现在的数据库，现在数据库中的数据留在原处。";
    return text + "\r\r" +
           commandStep("要回到现在的数据库并重新启动Web服务，请运行",
                       "cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT /opt/lumora/bin/DbLinkSetup --embedded --folder . "
                       "--sample --restart yes");
  }

  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int keys_ = -1;
  SCREEN* screen_ = nullptr;
  WINDOW* main_ = nullptr;
};

// A wide box closed by each of its answers, the input's end too: the
// screen holds the main window alone.
TEST_P(BoxScreen, AClosedBoxLeavesNothingOfItself) {
  const struct {
    const char* name;
    std::vector<std::string_view> buttons;
    std::string keys;  // empty: the input ends
    int answer;
  } rows[] = {
      {"Enter", {"确定", "取消"}, "\r", 0},
      {"Space", {"确定"}, " ", 0},
      {"TabEnter", {"确定", "取消"}, "\t\r", 1},
      {"Yes", {"是(&Y)", "否(&N)"}, "y", 0},
      {"No", {"是(&Y)", "否(&N)"}, "n", 1},
      {"InputEnded", {"确定", "取消"}, "", -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.keys.empty())
      endInput();
    else
      send(row.keys);
    bool shown = false;
    const int answer = box(wideWarning(), row.buttons, kFirst, [&] {
      drawMain();
      shown = true;
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(outsideMain(), std::vector<attr_t>{});
  }
}

// While the next box is open, nothing of the one before is beside the
// main window: only the open box's cells; once it closes, none.
TEST_P(BoxScreen, TheNextBoxShowsOnlyItselfBesideTheMainWindow) {
  send("\r");
  box(wideWarning(), {"确定", "取消"}, kFirst, [&] { drawMain(); });
  // A key the box does not use, then Enter: the second painting under it
  // comes once the box has been shown.
  send("x\r");
  int paintings = 0;
  std::vector<attr_t> whileOpen;
  // Wider than the main window too, and not as tall as the one before.
  box("无法在嵌入式数据库的文件夹 /srv/lumora/outside 中记下本安装（Permission denied），没有保存任何设置："
      "请让本程序的账户可以写入它。",
      {"确定"}, kNext, [&] {
    if (++paintings == 2) whileOpen = outsideMain();
    drawMain();
  });
  ASSERT_EQ(paintings, 3);  // shown, shown again after "x", closed
  EXPECT_FALSE(whileOpen.empty());
  EXPECT_EQ(std::count(whileOpen.begin(), whileOpen.end(), kNext), std::ptrdiff_t(whileOpen.size()));
  EXPECT_EQ(outsideMain(), std::vector<attr_t>{});
}

INSTANTIATE_TEST_SUITE_P(Columns, BoxScreen, ::testing::Values(80, 120),
                         [](const auto& info) { return std::to_string(info.param) + "Columns"; });

}  // namespace
}  // namespace lumora::config::term
