// The calls a program built on the console needs beside the console's own:
// colours by type, a text at a position, a key awaited for a while only, a
// line read and given back, texts from UTF-8 and back.
#include <gtest/gtest.h>

#include <type_traits>

#include "console_fixture.h"
#include "kesmir/colours.h"
#include "kesmir/console.h"
#include "kesmir/cp437.h"
#include "kesmir/pc_keyboard.h"
#include "screen_test.h"

namespace kesmir {
namespace {

using testing::Attr;
using testing::BlankScreen;
using testing::ConsoleTest;
using testing::Paint;
using testing::SameCells;

// ---- Colours ----

// The two colours cannot change places, and no plain number stands for one.
static_assert(!std::is_constructible_v<Colours, TextBackground, TextColour>);
// These rule out implicit conversion only: an explicit TextColour(f) from a byte still compiles,
// and the loop below relies on it.
static_assert(!std::is_convertible_v<int, TextColour>);
static_assert(!std::is_convertible_v<int, TextBackground>);
static_assert(!std::is_convertible_v<TextColour, TextBackground>);

// Runs all 65,536 byte pairs with the console's setters as the measure, so values above the 16
// colours must be cut or turned into blinking the same way by both.
TEST_F(ConsoleTest, TypedColoursGiveTheAttributeTheSettersGive) {
  for (int background = 0; background < 256; ++background) {
    for (int foreground = 0; foreground < 256; ++foreground) {
      const auto b = static_cast<std::uint8_t>(background);
      const auto f = static_cast<std::uint8_t>(foreground);
      // Between them the two setters decide all eight bits, the background 4 to 6 and the
      // foreground 0 to 3 and 7, so nothing of the previous pair survives into the comparison.
      console.SetTextBackground(b);
      console.SetTextColor(f);
      const Colours colours{TextColour(f), TextBackground(b)};
      ASSERT_EQ(colours.Attr(), console.TextAttr()) << background << " " << foreground;
      // The attribute is right before this line; taking it apart into colours and setting it again
      // must lose no bit, blinking included.
      console.SetTextAttr(Colours::OfAttr(console.TextAttr()));
      ASSERT_EQ(console.TextAttr(), colours.Attr()) << background << " " << foreground;
    }
  }
  // Blinking is bit 7 alone. The parentheses round the braces keep their comma from splitting the
  // macro's arguments.
  EXPECT_EQ((Colours{TextColour::Blinking(kLightGreen), TextBackground(kBlue)}.Attr()),
            0x80 | Attr(kBlue, kLightGreen));
}

// ---- WriteAt ----

TEST_F(ConsoleTest, WriteAtStoresEveryCodeAndLeavesCursorAndColours) {
  // Cursor and colours start away from their defaults, (1, 1) and 7, so that a call that reset
  // them would be caught as well.
  console.MoveCursor(5, 6);
  console.SetTextAttr(Colours{TextColour(kYellow), TextBackground(kRed)});
  const Colours blue{TextColour(kWhite), TextBackground(kBlue)};
  // The length is given because the 0 inside would end a C string. All seven codes, controls too,
  // take a cell each: columns 10 to 16 of row 3.
  console.WriteAt(10, 3, Text("A\a\b\n\r\0Z", 7), blue);
  Screen want = BlankScreen();
  Paint(want, 10, 3, Text("A\a\b\n\r\0Z", 7), blue.Attr());
  EXPECT_TRUE(SameCells(console.screen(), want));
  EXPECT_EQ(console.CursorColumn(), 5);
  EXPECT_EQ(console.CursorRow(), 6);
  EXPECT_EQ(console.TextAttr(), Attr(kRed, kYellow));
  EXPECT_EQ(backend.bells(), 0);
}

// A text is cut cell by cell against the screen. Coordinates are taken as they are, not modulo 256
// as MoveCursor takes them.
TEST_F(ConsoleTest, WriteAtIsCutAtTheScreensEdgesAndNeverScrolls) {
  struct Case {
    int column, row;
    Text text;
    int first_shown;  // the first column written, 0 for none
    Text shown;
  };
  // From column 78, a, b and c fill 78 to 80 and the rest is dropped. From column -1, a and b fall
  // on -1 and 0, so c is the first seen, in column 1.
  const Case cases[] = {
      {78, 25, "abcdef", 78, "abc"},  // the last cell is written, nothing scrolls
      {-1, 1, "abcdef", 1, "cdef"},   // columns -1 and 0 are off the screen
      {81, 1, "abc", 0, ""},         {1, 0, "abc", 0, ""}, {1, 26, "abc", 0, ""},
  };
  const Colours colours{TextColour(kBlack), TextBackground(kCyan)};
  for (const Case& c : cases) {
    // A new console for each case keeps earlier cells out of the comparison; its backend is
    // declared first so as to outlive it.
    ScriptedBackend fresh;
    Console on(fresh);
    on.WriteAt(c.column, c.row, c.text, colours);
    Screen want = BlankScreen();
    if (c.first_shown != 0) Paint(want, c.first_shown, c.row, c.shown, colours.Attr());
    EXPECT_TRUE(SameCells(on.screen(), want)) << c.column << "," << c.row;
  }
}

// WriteAt waits for no key, yet it must notice a break already pressed, or a program that only
// draws could not be stopped.
TEST_F(ConsoleTest, WriteAtActsOnACtrlBreak) {
  backend.Break();
  EXPECT_EQ(RunToEnd([&] { console.WriteAt(1, 1, "x", Colours::OfAttr(7)); }), kExitBreak);
}

// ---- Keys awaited for a while ----

TEST_F(ConsoleTest, ReadKeyWithinGivesAKeyTypedInTime) {
  // The second argument is a moment on the scripted clock, not a pause after the key before: a at
  // 300 ms, F1 at 900 ms.
  backend.Char('a', 300).Extended(scan::kF1, 900);
  EXPECT_EQ(console.ReadKeyWithin(500), Key::Char('a'));
  EXPECT_EQ(backend.now_ms(), 300);
  EXPECT_EQ(console.ReadKeyWithin(500), std::nullopt) << "F1 comes at 900, past 800";
  EXPECT_EQ(backend.now_ms(), 800);
  // A wait of 0 looks once and leaves the clock at 800. The next wait ends at 800 + 100 = 900,
  // just when F1 comes, and a key on the deadline still counts.
  EXPECT_EQ(console.ReadKeyWithin(0), std::nullopt);
  EXPECT_EQ(console.ReadKeyWithin(100), pc::kF1.plain);
  EXPECT_EQ(backend.now_ms(), 900);
}

// ReadKey hands out an extended key in two parts. After its 0 the scan code is held back, and
// ReadKeyWithin gives it as a whole key without any wait.
TEST_F(ConsoleTest, ReadKeyWithinGivesAScanCodeLeftByReadKeyAtOnce) {
  backend.Extended(scan::kDown);
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadKeyWithin(0), Key::Extended(scan::kDown));
  EXPECT_EQ(backend.now_ms(), 0);
}

TEST_F(ConsoleTest, ReadKeyWithinActsOnBreakAndTheEndOfInput) {
  backend.Break(100);
  EXPECT_EQ(RunToEnd([&] { console.ReadKeyWithin(500); }), kExitBreak);
  EXPECT_EQ(console.screen().RowText(1, 1, 2), "^C");
  // A backend with no keys scripted is at the end of its input. That ends the program; it is not
  // taken for a wait that ran out.
  ScriptedBackend empty;
  Console over_nothing(empty);
  EXPECT_EQ(RunToEnd([&] { over_nothing.ReadKeyWithin(500); }), kExitInputClosed);
}

TEST_F(ConsoleTest, ReadWholeKeyJoinsCodeAndScanCode) {
  backend.Char('x').Extended(scan::kUp).Extended(scan::kF12);
  EXPECT_EQ(console.ReadWholeKey(), Key::Char('x'));
  EXPECT_EQ(console.ReadWholeKey(), Key::Extended(scan::kUp));
  // This takes only the 0 of F12, so the next call has to build the whole key from the waiting
  // scan code.
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadWholeKey(), Key::Extended(scan::kF12)) << "the scan code left waiting";
}

// ---- ReadText ----

TEST_F(ConsoleTest, ReadTextGivesTheLineAndWritesNoNewLine) {
  // Backspace takes the second e, code 130 (hex 82) follows, the Left arrow is ignored and "!"
  // closes the text: N, e, 82, "!".
  backend.Type("Nee").Char(keycode::kBackspace).Char(130).Extended(scan::kLeft).Type("!");
  backend.Char(keycode::kEnter);
  // On row 25 a closing line feed would scroll. Without one the cursor stays behind the four
  // characters, at 10 + 4 = 14.
  console.MoveCursor(10, 25);
  console.SetTextAttr(Colours{TextColour(kYellow), TextBackground(kBlack)});
  EXPECT_EQ(console.ReadText(20), Text("Ne\x82!"));
  Screen want = BlankScreen();
  Paint(want, 10, 25, "Ne\x82!", Attr(kBlack, kYellow));
  EXPECT_TRUE(SameCells(console.screen(), want)) << "row 25 never scrolled";
  EXPECT_EQ(console.CursorColumn(), 14);
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST_F(ConsoleTest, ReadTextKeepsToItsLengthAndLeftOfTheLastColumn) {
  struct Case {
    int column;
    std::size_t max_length;
    std::size_t kept;
  };
  // What is kept is the smaller of max_length and 80 - column, as the last column is left for the
  // cursor: from 70, 80 - 70 = 10 of the 20 allowed. From column 80 nothing fits, yet Enter gives
  // an empty text and not nullopt.
  for (const Case& c : {Case{1, 5, 5}, Case{70, 20, 10}, Case{79, 3, 1}, Case{80, 3, 0}}) {
    ScriptedBackend keys;
    keys.Type(std::string(30, 'x')).Char(keycode::kEnter);
    Console on(keys);
    on.MoveCursor(c.column, 3);
    const std::optional<Text> text = on.ReadText(c.max_length);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), c.kept) << "from column " << c.column;
    EXPECT_LE(on.CursorColumn(), kColumns) << "never wrapped";
    EXPECT_EQ(on.CursorRow(), 3);
  }
}

TEST_F(ConsoleTest, ReadTextGivesNothingOnEscOrACtrlBreakKey) {
  for (const Key cancel : {pc::kEsc.plain, pc::kCtrlBreak}) {
    ScriptedBackend keys;
    keys.Type("abc");
    // A key with code 0 is known by its scan code alone, so it is scripted as an extended key.
    if (cancel.code != 0) {
      keys.Char(cancel.code);
    } else {
      keys.Extended(cancel.scan);
    }
    keys.Type("def").Char(keycode::kEnter);
    Console on(keys);
    EXPECT_EQ(on.ReadText(10), std::nullopt) << KeyName(cancel);
    EXPECT_EQ(on.screen().RowText(1, 1, 3), "abc") << "the echo stays";
    // The four are d, e, f and Enter: reading stops at the cancelling key and takes nothing beyond
    // it.
    EXPECT_EQ(keys.keys_left(), 4u) << "the keys after it are the program's";
  }
}

TEST_F(ConsoleTest, ReadTextShowsTheCursorWhileItReads) {
  console.ShowCursor(false);
  backend.Type("ab").Char(keycode::kEnter);
  console.ReadText(10);
  // Without a single frame the loop below would pass with nothing checked.
  ASSERT_FALSE(backend.frames().empty());
  for (const ScriptedBackend::Frame& frame : backend.frames()) EXPECT_TRUE(frame.cursor.visible);
  EXPECT_FALSE(console.cursor().visible) << "hidden again, as it was";
}

// ---- UTF-8 and code page 437 ----

struct Utf8Case {
  // Also the test's name, so it must be unique and hold only letters, digits and underscores.
  const char* name;
  std::string utf8;
  Text codes;
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class TextFromUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(TextFromUtf8Test, GivesTheCodesOfTheGlyphs) {
  EXPECT_EQ(TextFromUtf8(GetParam().utf8), GetParam().codes);
}

// A valid character without a glyph gives one '?', but bytes that form no character give one each:
// the overlong C0 AF two, the surrogate ED A0 80 three, F4 90 80 80 (past U+10FFFF) four. Literals
// are split after \x82 because the hex escape would take the following e as a digit.
INSTANTIATE_TEST_SUITE_P(Texts, TextFromUtf8Test,
                         ::testing::Values(Utf8Case{"ascii", "Name: Bo", "Name: Bo"},
                                           Utf8Case{"controls_stay", "a\r\n\tb\a", "a\r\n\tb\a"},
                                           Utf8Case{"latin_letters", "née Zoë £",
                                                    "n\x82"
                                                    "e Zo\x89 \x9c"},
                                           Utf8Case{"pictures_and_lines", "☺►═╗█",
                                                    "\x01\x10\xcd\xbb\xdb"},
                                           Utf8Case{"no_break_space", "\u00a0", "\xff"},
                                           Utf8Case{"no_pc_glyph", "€ ✓", "? ?"},
                                           Utf8Case{"stray_continuation", "a\x80z", "a?z"},
                                           Utf8Case{"overlong", "\xc0\xaf", "??"},
                                           Utf8Case{"surrogate", "\xed\xa0\x80", "???"},
                                           Utf8Case{"cut_short", "ab\xe2\x95", "ab??"},
                                           Utf8Case{"past_unicode", "\xf4\x90\x80\x80", "????"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Two codes sharing one UTF-8 form would fail here, since only one could come back. Code 0 is left
// out: it is shown as a space, which reads back as 32.
TEST(TextUtf8Test, EveryCodeButZeroComesBack) {
  for (int code = 1; code < 256; ++code) {
    const Text one(1, static_cast<char>(code));
    EXPECT_EQ(TextFromUtf8(TextToUtf8(one)), one) << code;
  }
  EXPECT_EQ(TextToUtf8(Text(1, '\0')), " ");
  EXPECT_EQ(TextToUtf8("n\x82"
                       "e \x01"),
            "née ☺");
  // The second argument takes the place of '?' for what has no code.
  EXPECT_EQ(TextFromUtf8("€", '#'), "#");
}

}  // namespace
}  // namespace kesmir
