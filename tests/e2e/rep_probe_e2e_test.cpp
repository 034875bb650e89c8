// The REP probe on a played terminal: before the first picture a glyph,
// REP and a cursor report request; what the terminal answers decides
// whether the updates repeat UTF-8 glyphs with REP. No answer (tmux ignores
// the request) means no, once the device attributes, asked after it, are
// back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pty_harness.h"
#include "rep_bytes.h"
#include "xterm_answers.h"

namespace kesmir::e2e {
namespace {

struct ProbeAnswer {
  const char* name;
  const char* answer;  // typed by the played terminal once the queries are out
  bool rep_after_utf8;
};
void PrintTo(const ProbeAnswer& c, std::ostream* out) { *out << c.name; }

constexpr ProbeAnswer kAnswers[] = {
    {"TheRepeatHappened", "\x1b[?1;3R\x1b[?62c", true},
    {"TheRepeatHappenedXtermsPageForm", "\x1b[?1;3;1R\x1b[?62c", true},
    {"TheRepeatWasDropped", "\x1b[?1;2R\x1b[?62c", false},
    {"OnlyTheAttributes", "\x1b[?62c", false},
};

class RepProbeE2eTest : public ::testing::TestWithParam<ProbeAnswer> {};

TEST_P(RepProbeE2eTest, TheAnswerDecidesTheUpdatesAfterIt) {
  PtyProgram program;
  PtySetup played;
  played.answer_attributes = false;
  ASSERT_TRUE(program.Start(played));
  ASSERT_TRUE(Asked(program, milliseconds(2000)));
  ASSERT_EQ(program.output().find("\x1b[?6n"), program.output().find("\x1b[b") + 3)
      << "the probe: a glyph, REP, then the report request";
  // The tab probe's reports come first: it is asked first.
  program.Type(testing::TabProbeReports() + GetParam().answer);
  ASSERT_TRUE(program.WaitForMenu());
  const std::size_t before = program.output().size();
  program.Type("\x1bOP");  // F1: the about screen, rows of double lines
  ASSERT_TRUE(program.ReadUntil(
      [&] { return program.output().size() > before + 1000 && program.WaitingForKey(); }));
  EXPECT_EQ(RepsAfterUtf8(program.output().substr(before)) > 0, GetParam().rep_after_utf8);
  ASSERT_EQ(kill(program.pid(), SIGTERM), 0);
  program.Wait();
  EXPECT_EQ(program.Modes(), program.modes_before());
}

INSTANTIATE_TEST_SUITE_P(Answers, RepProbeE2eTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kesmir::e2e
