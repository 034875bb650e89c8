// The REP probe answered by tmux itself: tmux drops a repeat (REP) after a
// UTF-8 glyph and leaves the probe's own cursor report unanswered, so the
// program repeats no UTF-8 glyph there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "rep_probe_script.h"
#include "tmux_harness.h"

namespace kesmir::e2e {
namespace {

class RepProbeInTmuxE2eTest : public ProgramInTmux {};

TEST_F(RepProbeInTmuxE2eTest, TmuxDropsRepAfterAUtf8Glyph) {
  const std::filesystem::path script = WriteProbeScript(dir_);
  tmux_ = std::make_unique<Tmux>(dir_, 80, 25, script.string() + "; sleep 2");
  ASSERT_TRUE(tmux_->ok());
  const ProbeAnswers answers = WaitForProbeAnswers(dir_, 15000);
  ASSERT_TRUE(answers.finished) << "the probe script did not finish in tmux";
  // tmux 3.3a leaves CSI ? 6 n unanswered: no answer, no REP after UTF-8.
  if (answers.probe) {
    EXPECT_FALSE(RepProbeWorked(*answers.probe));
  }
  ASSERT_TRUE(answers.plain.has_value()) << "tmux sent no cursor report";
  EXPECT_EQ(answers.plain->column, 2) << "the repeat was dropped";
}

}  // namespace
}  // namespace kesmir::e2e
