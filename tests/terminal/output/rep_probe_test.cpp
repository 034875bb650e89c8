// The probes sent before the first picture write on the screen: libvterm
// repeats UTF-8 glyphs; the opening erases what its probes wrote, and the
// first picture is drawn exactly over what is left.
#include <gtest/gtest.h>

#include <string>

#include "conversation.h"
#include "emulator.h"
#include "renderer.h"
#include "screen_test.h"

namespace kesmir {
namespace {

TEST(RepProbeTest, TheOpeningErasesTheProbesAndTheFirstPictureIsExact) {
  KESMIR_SKIP_WITHOUT_LIBVTERM();
  TerminalRecord record;
  record.profile = TerminalProfile{ColorMode::k16, GlyphMode::kUnicode, true, true, false, true};
  Conversation conversation(record);
  testing::Emulator emulator(80, 25);
  emulator.Feed("\x1b[41mleft by the shell");
  emulator.Feed(RepProbe());
  EXPECT_EQ(emulator.CursorColumn(), 3);
  EXPECT_EQ(emulator.RowText(1).substr(0, 6), "══");
  for (const Utterance& said : conversation.Opening(80)) emulator.Feed(said.bytes);
  EXPECT_EQ(emulator.RowText(1).find("═"), std::string::npos) << "the REP probe";
  EXPECT_EQ(emulator.RowText(1).find("xx"), std::string::npos) << "the last-column probe";
  Renderer renderer(record);
  Screen screen = testing::BlankScreen(testing::Attr(1, 7));
  testing::Paint(screen, 1, 1, "\xCD\xCD menu", testing::Attr(7, 0));
  std::string out;
  renderer.Render(screen, CursorState{1, 1, false}, out);
  emulator.Feed(out);
  EXPECT_TRUE(testing::ShowsScreen(emulator, screen, record.profile));
}

}  // namespace
}  // namespace kesmir
