// The examples on a real terminal, in tmux: hello draws its framed menu
// (with the glyphs of a UTF-8 locale, though it never calls setlocale),
// reads a name back and hands the terminal back on q, Ctrl-C and SIGTERM;
// the address book shows what its screens show on the scripted backend,
// cell for cell, names itself in the notice of a terminal too small and
// writes its names out once the terminal is back; the key viewer takes
// Ctrl-C as a key and gives back the screen it found. KESMIR_EXAMPLES
// names a folder of examples built elsewhere (against an installed
// library, in CI) to run in place of the ones built here.
#include <signal.h>

#include <cstdlib>
#include <string>

#include "address_book.h"
#include "kesmir/console.h"
#include "kesmir/scripted_backend.h"
#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

std::string ExamplePath(const std::string& name) {
  const char* elsewhere = std::getenv("KESMIR_EXAMPLES");
  return std::string(elsewhere != nullptr ? elsewhere : KESMIR_EXAMPLES_DIR) + "/" + name;
}

// The terminal of the tmux tests, and where an installed library is found.
std::string Environment() {
  std::string environment = kEnvironment;
  if (const char* libraries = std::getenv("LD_LIBRARY_PATH")) {
    environment += " LD_LIBRARY_PATH=" + Quote(libraries);
  }
  return environment;
}

class ExampleInTmux : public ProgramInTmux {
 protected:
  void StartExample(const std::string& name, int columns = kColumns, int rows = kRows,
                    const std::string& before = "") {
    Start(columns, rows, Environment(), PaneRun{ExamplePath(name), before});
  }
  // Waits until the pane shows `text` (or, with `gone`, no longer does).
  bool ScreenHas(const std::string& text, bool gone = false) {
    return WaitUntil(
        [&] { return (tmux_->CapturePlain().find(text) == std::string::npos) == gone; }, 8000);
  }
};

struct WayOut {
  const char* name;
  const char* keys;  // sent to the pane; none: SIGTERM to the program
  int status;
};
void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class HelloWayOutTest : public ExampleInTmux, public ::testing::WithParamInterface<WayOut> {};

TEST_P(HelloWayOutTest, DrawsAFramedMenuReadsANameBackAndHandsTheTerminalBack) {
  StartExample("hello");
  ASSERT_TRUE(ScreenHas("Say hello")) << tmux_->CapturePlain();
  EXPECT_TRUE(ScreenHas("╔══ Hello ══╗")) << "the frame in the locale's own glyphs";
  tmux_->SendKeys("Enter");
  ASSERT_TRUE(ScreenHas("Your name")) << tmux_->CapturePlain();
  tmux_->SendKeys("Zoë", true);
  tmux_->SendKeys("Enter");
  EXPECT_TRUE(ScreenHas("Hello, Zoë!")) << tmux_->CapturePlain();
  tmux_->SendKeys("x");
  ASSERT_TRUE(ScreenHas("Your name", true)) << "back in the menu";
  const WayOut& way = GetParam();
  if (way.keys != nullptr) {
    tmux_->SendKeys(way.keys);
  } else {
    ASSERT_EQ(kill(ProgramPid(), SIGTERM), 0);
  }
  EXPECT_EQ(WaitForStatus(), way.status);
  ExpectModesRestored();
}

INSTANTIATE_TEST_SUITE_P(WaysOut, HelloWayOutTest,
                         ::testing::Values(WayOut{"Q", "q", 0}, WayOut{"CtrlC", "C-c", 255},
                                           WayOut{"Sigterm", nullptr, 128 + SIGTERM}),
                         [](const ::testing::TestParamInfo<WayOut>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(ExampleInTmux, TheAddressBookShowsItsScreensAsOnTheScriptedBackend) {
  ScriptedBackend model;
  model.Type("aBo").Char(keycode::kEnter).Type("l");
  Console console(model);
  try {
    address_book::Run(console, address_book::SampleNames());
  } catch (const ProgramEnded&) {
    // The script ran out where the list waits for a key.
  }
  StartExample("address-book");
  ASSERT_TRUE(ScreenHas("List the names")) << tmux_->CapturePlain();
  tmux_->SendKeys("a");
  ASSERT_TRUE(ScreenHas("New name"));
  tmux_->SendKeys("Bo", true);
  tmux_->SendKeys("Enter");
  tmux_->SendKeys("l");
  EXPECT_TRUE(Shows(model.last_screen()));
  tmux_->SendKeys("Space");
  tmux_->SendKeys("q");
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
  EXPECT_TRUE(ScreenHas("Zoë Ångström\nJürgen Müller\nBo\n")) << tmux_->CapturePlain();
}

TEST_F(ExampleInTmux, TheAddressBooksNoticeNamesIt) {
  StartExample("address-book", 60, 20);
  EXPECT_TRUE(ScreenHas("address-book needs 80x24")) << tmux_->CapturePlain();
  tmux_->Resize(80, 25);
  EXPECT_TRUE(ScreenHas("List the names"));
  tmux_->SendKeys("C-c");
  EXPECT_EQ(WaitForStatus(), 255);
  ExpectModesRestored();
}

TEST_F(ExampleInTmux, TheKeyViewerTakesCtrlCAsAKeyAndGivesTheScreenBack) {
  StartExample("key-viewer", kColumns, kRows, "echo on the screen before");
  ASSERT_TRUE(ScreenHas("Keys: code, scan, name")) << tmux_->CapturePlain();
  tmux_->SendKeys("C-c");
  EXPECT_TRUE(ScreenHas("0   0  Ctrl+Break")) << tmux_->CapturePlain();
  tmux_->SendKeys("Escape");
  ASSERT_TRUE(ScreenHas("27   0  Esc")) << tmux_->CapturePlain();
  tmux_->SendKeys("Escape");
  EXPECT_EQ(WaitForStatus(), 0);
  ExpectModesRestored();
  EXPECT_TRUE(ScreenHas("Keys: code", true)) << tmux_->CapturePlain();
  EXPECT_TRUE(ScreenHas("on the screen before"));
}

}  // namespace
}  // namespace kesmir::e2e
