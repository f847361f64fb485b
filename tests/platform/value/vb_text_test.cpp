// UTF-8, GB2312 codes and the text functions that count characters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/value/vb.h"
#include "tests/support/vb_error.h"

namespace lumora::vb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testsupport::errorNumber;

// Pins down how single characters map to GB2312 codes and widths, how UTF-8 text becomes code
// points and back, and how the VB-style text functions behave at their edges. The GB2312 tests
// work on one char32_t at a time, while the later ones pass UTF-8 strings and count positions in
// code points from 1. No test leaves state for another, so they can run in any order.
TEST(Gb2312, CodesAreSignedSixteenBit) {
  EXPECT_EQ(gb2312Code(U'a'), 97);
  EXPECT_EQ(gb2312Code(U'\x15'), 21);
  // 0xD6D0 is 54992, and as a signed 16-bit number that is 54992 - 65536 = -10544. The casts to
  // short below make the same conversion.
  EXPECT_EQ(gb2312Code(U'中'), -10544);  // D6D0
  EXPECT_EQ(gb2312Code(U'文'), static_cast<short>(0xCEC4));
  EXPECT_EQ(gb2312Code(U'，'), static_cast<short>(0xA3AC));
  EXPECT_EQ(gb2312Code(U'😀'), 63);  // not in the code page
  EXPECT_EQ(gb2312Code(U'é'), static_cast<short>(0xA8A6));  // a pinyin letter
  EXPECT_EQ(gb2312Code(U'體'), 63);  // traditional form: not in the code page
}

TEST(Gb2312, WidthsFollowTheCodes) {
  EXPECT_EQ(charWidth(U'a'), 1);
  EXPECT_EQ(charWidth(U'中'), 2);
  EXPECT_EQ(charWidth(U'😀'), 1);  // taken as "?"
  int width = 0;
  // Four ASCII letters give 4 and two Chinese characters give 2 each, so the sum is 8 although the
  // text has six characters.
  for (char32_t c : decodeUtf8("ab中文cd")) width += charWidth(c);
  EXPECT_EQ(width, 8);
}

// The loop mixes a character that has a code with one that falls back to 63, so both outcomes are
// reached from eight threads at once.
TEST(Gb2312, ConvertsOnManyThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i)
        if (gb2312Code(U'中') != static_cast<short>(0xD6D0) || gb2312Code(U'體') != 63) ++wrong;
    });
  // The joins come before the counter is read, since a running thread could still add to it.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

TEST(Utf8, DecodesAndEncodes) {
  EXPECT_EQ(decodeUtf8("a中😀"), U"a中😀");
  EXPECT_EQ(encodeUtf8(U"a中😀"), "a中😀");
  // A lone surrogate and a number past U+10FFFF have no UTF-8 form, so both are written as the
  // three bytes of U+FFFD.
  EXPECT_EQ(encodeUtf8(U'\xD800'), "\xEF\xBF\xBD");
  EXPECT_EQ(encodeUtf8(static_cast<char32_t>(0x110000)), "\xEF\xBF\xBD");
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  // The literal is split because a hex escape takes every hex digit after it, and the "b" would
  // become part of the escape.
  EXPECT_EQ(decodeUtf8("a\xFF" "b"), U"a\uFFFDb");
  EXPECT_EQ(decodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong "/"
  EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
  EXPECT_EQ(decodeUtf8("\xE4\xB8"), U"\uFFFD\uFFFD");  // cut short
  EXPECT_TRUE(isValidUtf8("a中😀"));
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_FALSE(isValidUtf8("\xE4\xB8"));
  EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(Trim, SpacesOnly) {
  EXPECT_EQ(trim("  a b  "), "a b");
  EXPECT_EQ(trim("\ta\t"), "\ta\t");
  EXPECT_EQ(trim(" 　中文　 "), "　中文　");  // the full-width blank is no space
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(ltrim("  a  "), "a  ");
  EXPECT_EQ(rtrim("  a  "), "  a");
}

TEST(Split, AsVb) {
  EXPECT_THAT(split("a,,b", ","), ElementsAre("a", "", "b"));
  EXPECT_THAT(split("a||b||", "||"), ElementsAre("a", "b", ""));
  EXPECT_THAT(split("abc", ","), ElementsAre("abc"));
  EXPECT_THAT(split("abc", ""), ElementsAre("abc"));
  EXPECT_THAT(split("", ","), IsEmpty());
  EXPECT_EQ(join({"a", "", "b"}, ", "), "a, , b");
  EXPECT_EQ(join({}, ","), "");
}

TEST(Replace, LeftToRightWithoutOverlap) {
  EXPECT_EQ(replace("O'Neil's", "'", "''"), "O''Neil''s");
  // The first two letters are taken as one match and the search goes on after them, which leaves a
  // single "a" behind the "b".
  EXPECT_EQ(replace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replace("abc", "", "x"), "abc");
  EXPECT_EQ(replace("中文中", "中", "<b>"), "<b>文<b>");
}

TEST(CharacterFunctions, CountCodePoints) {
  const std::string s = "ab中文cd";
  EXPECT_EQ(len(s), 6);
  EXPECT_EQ(len(""), 0);
  EXPECT_EQ(len("a\xFF"), 2);
  EXPECT_EQ(mid(s, 3, 2), "中文");
  EXPECT_EQ(mid(s, 3), "中文cd");
  EXPECT_EQ(mid(s, 6, 10), "d");
  // A start one past the last character gives empty text and raises no error.
  EXPECT_EQ(mid(s, 7), "");
  EXPECT_EQ(mid(s, 2, 0), "");
  EXPECT_EQ(left(s, 3), "ab中");
  EXPECT_EQ(left(s, 10), s);
  EXPECT_EQ(right(s, 3), "文cd");
  EXPECT_EQ(right(s, 10), s);
  EXPECT_EQ(right(s, 0), "");
  EXPECT_EQ(instr(s, "文"), 4);
  EXPECT_EQ(instr(s, "c", 5), 5);
  EXPECT_EQ(instr(s, "a", 2), 0);
  EXPECT_EQ(instr(s, "x"), 0);
  // An empty search text is found at the start position itself, but in an empty text the answer is
  // 0.
  EXPECT_EQ(instr(s, "", 3), 3);
  EXPECT_EQ(instr("", ""), 0);
  EXPECT_EQ(instr(s, "b", 7), 0);
}

TEST(CharacterFunctions, RefuseNegativePositions) {
  // Positions count from 1, so 0 is refused here and in instr, while left and right refuse only a
  // count below zero.
  EXPECT_EQ(errorNumber([] { (void)mid("abc", 0); }), vberr::kInvalidCall);
  EXPECT_EQ(errorNumber([] { (void)left("abc", -1); }), vberr::kInvalidCall);
  EXPECT_EQ(errorNumber([] { (void)right("abc", -1); }), vberr::kInvalidCall);
  EXPECT_EQ(errorNumber([] { (void)instr("abc", "a", 0); }), vberr::kInvalidCall);
}

}  // namespace
}  // namespace lumora::vb
