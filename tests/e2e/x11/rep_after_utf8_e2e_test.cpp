// REP after a UTF-8 glyph, in a real xterm: the probe sent with the first picture is answered
// with a cursor report (xterm's private form, with the page after the column), and the updates
// after it repeat runs of line glyphs with REP instead of sending each glyph again.
#include <gtest/gtest.h>

#include <string>

#include "rep_bytes.h"
#include "x11_harness.h"

namespace kesmir::e2e::x11 {
namespace {

class RepAfterUtf8E2eTest : public ProgramInEmulator {};

TEST_F(RepAfterUtf8E2eTest, XtermsAnswerTurnsItOnForTheUpdatesAfterTheFirstPicture) {
  ASSERT_NO_FATAL_FAILURE(Start(*FindEmulator("xterm")));
  if (IsSkipped()) return;  // the emulator is not installed
  const std::size_t first = Output().size();
  ASSERT_NO_FATAL_FAILURE(Type("F1"));  // the about screen: rows of double lines
  EXPECT_GT(RepsAfterUtf8(Output().substr(first)), 0)
      << "the about screen's lines were sent glyph by glyph: the probe's answer was not taken";
}

}  // namespace
}  // namespace kesmir::e2e::x11
