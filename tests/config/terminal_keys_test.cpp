// The keys the windows read from what terminals send after an Esc: each
// form of a key the windows use reads as that key, a sequence they do not
// use is swallowed whole, and nothing of a sequence is typed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/terminal.h"

namespace lumora::config::term {
namespace {

Key code(int c) { return {Key::Type::Code, static_cast<wint_t>(c)}; }
Key typed(wchar_t c) { return {Key::Type::Char, static_cast<wint_t>(c)}; }
Key alt(wchar_t c) { return {Key::Type::Alt, static_cast<wint_t>(c)}; }
const Key kNothing{};

struct Sequence {
  std::string sent;  // after the Esc; nothing more comes within the wait
  Key key;
  bool cut = false;  // the wait ends it: a key after it would be read into it
};

// What follows the sequence is a key of its own, never eaten by it.
constexpr wchar_t kAfter = L'z';

Key read(const std::vector<Input>& inputs, std::size_t& taken) {
  taken = 0;
  return keyAfterEscape([&]() -> std::optional<Input> {
    if (taken >= inputs.size()) return std::nullopt;
    return inputs[taken++];
  });
}

std::vector<Input> charsOf(const std::string& s) {
  std::vector<Input> out;
  for (const char c : s) out.push_back({static_cast<wint_t>(static_cast<unsigned char>(c)), false});
  return out;
}

TEST(KeyAfterEscape, EachFormReadsAsItsKeyAndNothingOfItIsTyped) {
  const std::vector<Sequence> table = {
      // The cursor keys in both forms, and modified (xterm, rxvt, older xterm).
      {"[A", code(KEY_UP)}, {"OA", code(KEY_UP)}, {"[1;2A", code(KEY_UP)}, {"[a", code(KEY_UP)},
      {"[B", code(KEY_DOWN)}, {"OB", code(KEY_DOWN)}, {"[1;5B", code(KEY_DOWN)}, {"Ob", code(KEY_DOWN)},
      {"[C", code(KEY_RIGHT)}, {"OC", code(KEY_RIGHT)}, {"[1;5C", code(KEY_RIGHT)}, {"O5C", code(KEY_RIGHT)},
      {"[c", code(KEY_RIGHT)}, {"Oc", code(KEY_RIGHT)},
      {"[D", code(KEY_LEFT)}, {"OD", code(KEY_LEFT)}, {"[1;3D", code(KEY_LEFT)}, {"[1;8D", code(KEY_LEFT)},
      // Home, End and Delete: letters, numbers, modifiers, rxvt's ends.
      {"[H", code(KEY_HOME)}, {"OH", code(KEY_HOME)}, {"[1~", code(KEY_HOME)}, {"[7~", code(KEY_HOME)},
      {"[1;5H", code(KEY_HOME)}, {"[7$", code(KEY_HOME)}, {"[7^", code(KEY_HOME)},
      {"[F", code(KEY_END)}, {"OF", code(KEY_END)}, {"[4~", code(KEY_END)}, {"[8~", code(KEY_END)},
      {"[1;2F", code(KEY_END)}, {"[8@", code(KEY_END)},
      {"[3~", code(KEY_DC)}, {"[3;5~", code(KEY_DC)}, {"[3$", code(KEY_DC)},
      {"[Z", code(KEY_BTAB)},
      // F1 and F2 (the backup window's tabs): xterm, vt220, the Linux console.
      {"OP", code(KEY_F(1))}, {"[11~", code(KEY_F(1))}, {"[[A", code(KEY_F(1))}, {"[1;1P", code(KEY_F(1))},
      {"OQ", code(KEY_F(2))}, {"[12~", code(KEY_F(2))}, {"[[B", code(KEY_F(2))},
      {"[24~", code(KEY_F(12))},
      // A modified function key is another key (curses' F13 and up), which
      // no window uses.
      {"[1;2P", kNothing}, {"[1;5Q", kNothing}, {"[12;2~", kNothing}, {"O2P", kNothing}, {"[15;5~", kNothing},
      // The keypad in its application mode types what its keys show.
      {"OM", typed(L'\r')}, {"Op", typed(L'0')}, {"Oy", typed(L'9')}, {"On", typed(L'.')}, {"Om", typed(L'-')},
      // Keys no window uses come as codes the windows pass over.
      {"[2~", code(KEY_IC)}, {"[5~", code(KEY_PPAGE)}, {"[6;5~", code(KEY_NPAGE)}, {"[15~", code(KEY_F(5))},
      {"[E", code(KEY_B2)}, {"OE", code(KEY_B2)},
      // Sequences that are no key at all are swallowed whole.
      {"[200~", kNothing}, {"[I", kNothing}, {"[O", kNothing}, {"[<0;12;5M", kNothing}, {"[?1;2c", kNothing},
      {"[97;5u", kNothing}, {"[99~", kNothing}, {"[[Z", kNothing}, {"OZ", kNothing}, {"[\x7f", kNothing},
      {"[1234567~", kNothing},
      // Cut off by the wait: what came is swallowed.
      {"[1;5", kNothing, true}, {"[[", kNothing, true}, {"O5", kNothing, true},
      // An Esc alone, or with one character that starts no sequence: Alt.
      {"", typed(27), true}, {"o", alt(L'o')}, {"O", alt(L'O'), true}, {"c", alt(L'c')}, {"[", alt(L'['), true},
      {"1", alt(L'1')},
      // Esc twice: a second Esc alone, or Alt with a key.
      {"\x1b", typed(27), true}, {"\x1b[C", code(KEY_RIGHT)}, {"\x1bOD", code(KEY_LEFT)}, {"\x1bo", alt(L'o')},
  };
  for (const Sequence& s : table) {
    SCOPED_TRACE("ESC " + s.sent);
    std::vector<Input> inputs = charsOf(s.sent);
    // A sequence cut off by the wait takes nothing more: the key after it
    // comes later. One whole takes only itself.
    std::size_t taken = 0;
    const Key alone = read(inputs, taken);
    EXPECT_EQ(alone.type, s.key.type);
    EXPECT_EQ(alone.value, s.key.value);
    EXPECT_EQ(taken, inputs.size());
    if (s.cut) continue;
    inputs.push_back({kAfter, false});
    const Key followed = read(inputs, taken);
    EXPECT_EQ(followed.type, s.key.type);
    EXPECT_EQ(followed.value, s.key.value);
    EXPECT_EQ(taken, inputs.size() - 1) << "the key after the sequence was taken into it";
  }
}

// A key curses recognised after the Esc (Alt with a cursor key) is the key.
TEST(KeyAfterEscape, AKeyCursesRecognisedIsThatKey) {
  std::size_t taken = 0;
  const std::vector<std::pair<std::vector<Input>, Key>> table = {
      {{{KEY_RIGHT, true}}, code(KEY_RIGHT)},
      {{{KEY_SLEFT, true}}, code(KEY_LEFT)},
      {{{L'[', false}, {L'1', false}, {KEY_RESIZE, true}}, code(KEY_RESIZE)},
      {{{L'O', false}, {KEY_UP, true}}, code(KEY_UP)},
  };
  for (const auto& [inputs, want] : table) {
    const Key k = read(inputs, taken);
    EXPECT_EQ(k.type, want.type);
    EXPECT_EQ(k.value, want.value);
    EXPECT_EQ(taken, inputs.size());
  }
}

TEST(PlainKey, TheModifiedFormsOfTheWindowsKeysAreTheKeys) {
  const std::vector<std::pair<Key, Key>> table = {
      {code(KEY_SLEFT), code(KEY_LEFT)}, {code(KEY_SRIGHT), code(KEY_RIGHT)}, {code(KEY_SR), code(KEY_UP)},
      {code(KEY_SF), code(KEY_DOWN)},     {code(KEY_SHOME), code(KEY_HOME)},   {code(KEY_SEND), code(KEY_END)},
      {code(KEY_SDC), code(KEY_DC)},      {code(KEY_F(5)), code(KEY_F(5))},    {code(KEY_BTAB), code(KEY_BTAB)},
      {typed(L'C'), typed(L'C')},         {alt(L'o'), alt(L'o')},
  };
  for (const auto& [given, want] : table) {
    const Key k = plainKey(given);
    EXPECT_EQ(k.type, want.type) << given.value;
    EXPECT_EQ(k.value, want.value) << given.value;
  }
}

}  // namespace
}  // namespace lumora::config::term
