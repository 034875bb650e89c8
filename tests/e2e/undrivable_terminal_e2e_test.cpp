// Terminals the renderer cannot drive are refused before anything is sent: one line naming
// the reason, status 1, the terminal's modes untouched. The renderer places the cursor by the
// ECMA-48 CSI row ; column H, so an entry without cup (tty33, dumb), a hardcopy one (hc), or
// one whose cup is another form (VT52's ESC Y, a count from 0, HVP's f) cannot be driven.
// Entries whose cup is that form with padding, leading zeros or the 8-bit CSI can.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "pty_harness.h"
#include "scratch_dir.h"

namespace kesmir::e2e {
namespace {

// Entries of our own, so that every form is tried whatever this machine's database holds.
constexpr const char* kEntries =
    "kesmir-esc-y|cup by ESC Y as a VT52,\n"
    "\tcols#80, lines#24, clear=\\EH\\EJ, cup=\\EY%p1%' '%+%c%p2%' '%+%c,\n"
    "kesmir-from-zero|cup counted from 0,\n"
    "\tcols#80, lines#25, clear=\\E[H\\E[J, cup=\\E[%p1%d;%p2%dH,\n"
    "kesmir-hvp|cup by HVP,\n"
    "\tcols#80, lines#25, clear=\\E[H\\E[J, cup=\\E[%i%p1%d;%p2%df,\n"
    "kesmir-no-cup|no cursor addressing,\n"
    "\tcols#80, lines#25, bel=^G, cr=\\r,\n"
    "kesmir-hardcopy|a printing terminal,\n"
    "\thc, cols#72, bel=^G, cr=\\r,\n"
    "kesmir-padded|cup with padding,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH$<5>, use=xterm-256color,\n"
    "kesmir-zeros|cup with leading zeros,\n"
    "\tcup=\\E[%i%p1%02d;%p2%02dH, use=xterm-256color,\n"
    "kesmir-8bit|cup by the 8-bit CSI,\n"
    "\tcup=\\233%i%p1%d;%p2%dH, use=xterm-256color,\n";

struct TermCase {
  const char* name;
  const char* term;
  const char* reason;  // words of the one line, or nothing where it is driven
  bool ours = true;    // one of kEntries, else this machine's
};
void PrintTo(const TermCase& c, std::ostream* out) { *out << c.name; }

class UndrivableTerminalTest : public ::testing::TestWithParam<TermCase> {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v tic >/dev/null 2>&1") != 0) return;
    scratch_ = new testing::ScratchDir("terminfo");
    const std::filesystem::path source = scratch_->path() / "entries.src";
    std::ofstream(source) << kEntries;
    const std::string tic = "tic -x -o " + scratch_->path().string() + " " + source.string() +
                            " >" + (scratch_->path() / "tic.log").string() + " 2>&1";
    compiled_ = std::system(tic.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  static testing::ScratchDir* scratch_;
  static bool compiled_;
};
testing::ScratchDir* UndrivableTerminalTest::scratch_ = nullptr;
bool UndrivableTerminalTest::compiled_ = false;

TEST_P(UndrivableTerminalTest, IsRefusedInOneLineOrDriven) {
  const TermCase& c = GetParam();
  PtySetup setup;
  setup.environment = {std::string("TERM=") + c.term};
  if (c.ours) {
    if (!compiled_) GTEST_SKIP() << "tic not found, or it refused the entries";
    setup.environment.push_back("TERMINFO=" + scratch_->path().string());
  } else if (RunCommand(std::string("infocmp ") + c.term + " >/dev/null 2>&1").status != 0) {
    GTEST_SKIP() << "no terminfo entry for " << c.term << " here (ncurses-term)";
  }
  PtyProgram program;
  ASSERT_TRUE(program.Start(setup));
  if (*c.reason == '\0') {
    ASSERT_TRUE(program.WaitForMenu()) << "refused: " << program.output();
    program.Type("q");
    EXPECT_TRUE(ExitsWith(program, 0));
    return;
  }
  EXPECT_TRUE(ExitsWith(program, 1));
  program.ReadUntil({}, milliseconds(100));
  const std::string& said = program.output();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_TRUE(said.starts_with(std::string("kesmir: this terminal (TERM=") + c.term + ")")) << said;
  EXPECT_NE(said.find(c.reason), std::string::npos) << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << "something sent to the terminal";
  EXPECT_EQ(program.Modes(), program.modes_before()) << "the terminal touched";
}

const TermCase kTermCases[] = {
    {"Vt52", "vt52", "otherwise than by CSI row ; column H", false},
    {"Tty33", "tty33", "prints on paper", false},
    {"Dumb", "dumb", "cannot place the cursor", false},
    {"EscY", "kesmir-esc-y", "cup=\\EY%p1%' '%+%c%p2%' '%+%c"},
    {"CountedFromZero", "kesmir-from-zero", "otherwise than by CSI row ; column H"},
    {"Hvp", "kesmir-hvp", "otherwise than by CSI row ; column H"},
    {"NoCup", "kesmir-no-cup", "cannot place the cursor"},
    {"Hardcopy", "kesmir-hardcopy", "prints on paper"},
    {"Padded", "kesmir-padded", ""},
    {"LeadingZeros", "kesmir-zeros", ""},
    {"EightBitCsi", "kesmir-8bit", ""},
};

INSTANTIATE_TEST_SUITE_P(Terminals, UndrivableTerminalTest, ::testing::ValuesIn(kTermCases),
                         [](const ::testing::TestParamInfo<TermCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir::e2e
