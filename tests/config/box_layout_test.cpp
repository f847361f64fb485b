// A message laid out in a box's lines, at the widths the boxes have on
// terminals 80 and 120 columns wide: text wraps at blanks and between
// Chinese characters, a word or path is never broken, and the command
// that ends a line is either whole on a line of its own words' line or,
// wider than a line, not shown at all: the note says where it is printed
// whole, and its line is handed on for that.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace lumora::config::term
