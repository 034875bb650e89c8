// The program in a real xterm in ISO-8859-1: a typed é is read as the PC's é and echoed as
// itself, and the about screen shows its letters as themselves and its full blocks solid in
// their colour, cell by cell. The cells are read back from xterm's own print of its screen
// (the print() action, with colours), fed to libvterm.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "charset_terminal.h"
#include "emulator.h"
#include "tmux_harness.h"
#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

constexpr const char* kLocale = "en_US.ISO-8859-1";

// xterm in ISO-8859-1 as TERM=xterm-color, whose terminfo has no bce: the program then writes
// every cell, which xterm's print gives back (it leaves out the erased cells at a row's end).
// The Print key prints the screen into the scratch directory, beside the script.
std::vector<std::string> Latin1XtermArguments(const std::string& title,
                                              const std::string& command) {
  const std::string dir = fs::path(command).parent_path().string();
  const std::string print_to =
      "cat > " + dir + "/printed.new && mv " + dir + "/printed.new " + dir + "/printed";
  return {"-T",        title,
          "-tn",       "xterm-color",
          "-geometry", "80x25",
          "-fa",       "DejaVu Sans Mono",
          "-fs",       "12",
          "-xrm",      "XTerm*printerCommand: " + print_to,
          "-xrm",      "XTerm*printAttributes: 2",
          "-xrm",      "XTerm*VT100.translations: #override <Key>Print: print()",
          "-e",        "sh",
          command};
}

const Emulator kLatin1Xterm = {"xterm in ISO-8859-1", "xterm", Latin1XtermArguments,
                               "LANG=en_US.ISO-8859-1 LC_ALL=en_US.ISO-8859-1"};

// What the program must have chosen there: 16 colours (xterm's family), the line-drawing set,
// the locale's own characters, no erase.
TerminalProfile Latin1Profile() {
  TerminalProfile profile{ColorMode::k16, GlyphMode::kDecGraphics, false, false, false, false};
  profile.charset = "ISO-8859-1";
  return profile;
}

class SingleByteLocaleE2eTest : public ProgramInEmulator {
 protected:
  // xterm's print of its screen, shown by libvterm: UTF-8, colours as SGR, the line-drawing
  // cells between SO and SI (G1 is that set, as on a VT100's printer).
  bool ShownInto(testing::Emulator& shown) {
    const fs::path printed = dir_ / "printed";
    fs::remove(printed);
    if (RunCommand(Xdotool("windowfocus --sync " + window_ + " key Print")).status != 0)
      return false;
    if (!WaitUntil([&] { return fs::exists(printed); }, 5000)) return false;
    shown.Feed("\x1b)0" + ReadFile(printed));
    return true;
  }

  std::string Xdotool(const std::string& arguments) const {
    return "DISPLAY=" + display_ + " xdotool " + arguments;
  }
};

TEST_F(SingleByteLocaleE2eTest, TypedLettersAndTheAboutScreenShowAsThemselves) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  if (RunCommand("locale -a | grep -qix 'en_US.iso88591'").status != 0)
    GTEST_SKIP() << "no " << kLocale << " locale: sudo localedef -i en_US -f ISO-8859-1 " << kLocale
                 << " (bash tools/setup-packages.sh makes it)";
  ASSERT_NO_FATAL_FAILURE(Start(kLatin1Xterm));
  if (IsSkipped()) return;  // xterm is not installed
  const TerminalProfile profile = Latin1Profile();
  // Command C's screen, é typed on it: xterm sends the locale's byte 0xE9.
  ASSERT_NO_FATAL_FAILURE(Type("Down Down Return"));
  ASSERT_NO_FATAL_FAILURE(Type("eacute"));
  // Code page 437's é (0x82), as the model is typed it.
  const std::optional<Expected> echoed = ExpectedAfter("down down enter " + Quote("\x82"));
  ASSERT_TRUE(echoed.has_value());
  testing::Emulator command(kColumns, kRows + 1);  // the print ends with a new line
  ASSERT_TRUE(ShownInto(command)) << "xterm printed nothing";
  EXPECT_TRUE(testing::ShowsScreenInCharset(command, echoed->screen, profile));
  // The echo (it starts in the last cell, so the screen has scrolled under it).
  int echoes = 0;
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      if (echoed->screen.at(column, row).code == 0x82) {
        ++echoes;
        EXPECT_EQ(command.GlyphAt(column, row), U'\u00E9') << "row " << command.RowText(row);
      }
  EXPECT_EQ(echoes, 1);

  ASSERT_NO_FATAL_FAILURE(Type("Return"));
  const std::optional<Expected> about =
      ExpectedAfter("down down enter " + Quote("\x82") + " enter");
  ASSERT_TRUE(about.has_value());
  testing::Emulator shown(kColumns, kRows + 1);
  ASSERT_TRUE(ShownInto(shown)) << "xterm printed nothing";
  EXPECT_TRUE(testing::ShowsScreenInCharset(shown, about->screen, profile));
}

}  // namespace
}  // namespace kesmir::e2e::x11
