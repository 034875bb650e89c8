// The row the shell writes on after the program ends, at 80x25 in tmux: the program leaves the
// cursor on a row of its own, blank in the terminal's own colours, so the prompt starts a line
// of its own with no colour of the picture; the rows above keep the last picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

struct ExitCase {
  const char* name;
  const char* keys;        // tmux's names
  const char* model_keys;  // the same for the model; empty where the picture is not compared
  int status;
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kPrompt = "prompt$ ";

class ExitRowE2eTest : public ProgramInTmux, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitRowE2eTest, ThePromptStartsABlankRowOfItsOwn) {
  const ExitCase& c = GetParam();
  const std::filesystem::path script = dir_ / "run.sh";
  std::ofstream(script) << "trap : INT\n"
                        << "cd " << Quote(dir_.string()) << "\n"
                        << "env " << kEnvironment << " " << Quote(KESMIR_BIN) << "\n"
                        << "rc=$?\n"
                        << "printf '" << kPrompt << "'\n"
                        << "echo $rc > status.new && mv status.new status\n"
                        << "exec sleep 600\n";
  tmux_ = std::make_unique<Tmux>(dir_, 80, 25, "sh " + script.string());
  ASSERT_TRUE(tmux_->ok());
  ASSERT_TRUE(ShowsAfter(""));
  tmux_->SendKeys(c.keys);
  ASSERT_EQ(WaitForStatus(), c.status);

  const auto cells = tmux_->Cells();
  int row = 0;
  for (int r = 1; r <= static_cast<int>(cells.size()) && r <= kRows; ++r) {
    std::u32string text;
    for (const ShownCell& cell : cells[r - 1]) text += cell.glyph;
    const std::string prompt = kPrompt;
    if (text.find(std::u32string(prompt.begin(), prompt.end() - 1)) != std::u32string::npos)
      row = r;
  }
  ASSERT_NE(row, 0) << tmux_->CapturePlain();
  const std::string prompt = kPrompt;
  std::u32string start;
  for (std::size_t column = 0; column < prompt.size() && column < cells[row - 1].size(); ++column)
    start += cells[row - 1][column].glyph;
  EXPECT_EQ(start, std::u32string(prompt.begin(), prompt.end()))
      << "the prompt does not start row " << row << ":\n"
      << tmux_->CapturePlain();
  int coloured = 0;
  for (const ShownCell& cell : cells[row - 1]) coloured += cell.bg != -1 || cell.fg != -1;
  EXPECT_EQ(coloured, 0) << "cells of the prompt's row " << row << " in a colour of the picture";
  if (*c.model_keys != '\0') {
    const std::optional<Expected> last = ExpectedAfter(c.model_keys);
    ASSERT_TRUE(last);
    EXPECT_TRUE(SamePicture(cells, last->screen, 1, row - 1)) << "the rows above the prompt";
  }
}

INSTANTIATE_TEST_SUITE_P(Exits, ExitRowE2eTest,
                         ::testing::Values(ExitCase{"Q", "q", "q", 0},
                                           ExitCase{"EnterOnQuit", "Up Enter", "up enter", 0},
                                           ExitCase{"CtrlC", "C-c", "", 255}),
                         [](const ::testing::TestParamInfo<ExitCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace kesmir::e2e
