// The help screen: the about screen until Enter, then the help picture built
// step by step over the work screen, then the finale of double lines, two
// frames and a large "!?" that ends on the saved work screen, then one key.
//
// Both animations are fixed sequences of calls; their pace comes from the
// Delay calls alone and no key is read while they run: keys typed meanwhile
// stay queued in the console's backend, in order, for the final ReadKey and
// the menu after it. The time on a Delay is when the picture drawn so far
// appears, counted from the end of DrawWorkScreen.
#include "kesmir/colours.h"
#include "kesmir/glyphs.h"
#include "menu_program.h"

namespace kesmir {

// The calls are a table, aligned to read against the screen.
// clang-format off
void MenuProgram::ShowHelp() {
  ShowAbout();
  console_.ReadLine();
  DrawWorkScreen();

  // The help picture, 0.0 s to 8.7 s.
  console_.Delay(400);                                        // 0.0: the bare work screen
  toolkit_.RuleFrame(5, 5, 80, 16, 0);                        // a frame on columns 5-76, rows 5-20
  toolkit_.SetColors(kBlue, kBlue);
  console_.Delay(400);                                        // 0.4
  toolkit_.BlockFill(6, 5, 35, 14, glyph::kNoBreakSpace);     // its inside turns blue
  console_.Delay(400);                                        // 0.8
  toolkit_.SetColors(kLightGrey, kRed);
  toolkit_.BlockFill(9, 6, 32, 12, glyph::kLightHorizontal);  // a red-on-grey field of lines
  toolkit_.SetColors(kBlue, kLightGrey);
  console_.Delay(400);                                        // 1.2
  toolkit_.BlockFill(11, 7, 30, 1, glyph::kFullBlock);        // a solid grey bar on row 8
  console_.Delay(400);                                        // 1.6
  toolkit_.BlockFill(11, 7, 30, 1, glyph::kDarkShade);        // the bar turns shaded
  toolkit_.SetColors(kRed, kLightGrey);
  console_.Delay(400);                                        // 2.0
  toolkit_.BlockFill(11, 8, 30, 8, glyph::kDoubleVertical);   // rows 9-16 of double bars on red
  toolkit_.SetColors(kBlack, kBlue);
  console_.Delay(400);                                        // 2.4
  toolkit_.BlockFill(11, 16, 30, 1, glyph::kLightShade);      // row 17 light shade on black
  toolkit_.SetColors(kBlue, kLightGrey);
  console_.Delay(400);                                        // 2.8
  toolkit_.BlockFill(18, 8, 23, 8, glyph::kLowerHalfBlock);   // lower half blocks in the middle
  toolkit_.SetColors(kLightGrey, kBlue);
  console_.Delay(400);                                        // 3.2
  toolkit_.BlockFill(23, 10, 18, 4, glyph::kBlackSquare);     // a block of squares, rows 11-14
  console_.Delay(400);                                        // 3.6
  toolkit_.BlockFill(23, 11, 13, 2, glyph::kRightPointer);    // right pointers over rows 12-13
  toolkit_.SetColors(kBlack, kBlue);
  console_.Delay(400);                                        // 4.0
  toolkit_.BlockFill(34, 11, 11, 2, glyph::kNoBreakSpace);    // a black patch
  toolkit_.SetColors(kLightGrey, kBlue);
  console_.Delay(400);                                        // 4.4
  toolkit_.BlockFill(34, 11, 5, 2, glyph::kLeftHalfBlock);    // left half blocks
  console_.Delay(800);                                        // 4.8
  toolkit_.BlockFill(41, 11, 6, 2, glyph::kNoBreakSpace);     // a grey patch
  toolkit_.SetColors(kBlinkingMagenta, kBlinkingLightGreen);  // blinking light green on magenta
  console_.Delay(200);                                        // 5.6
  console_.MoveCursor(41, 12);
  console_.WriteText(Text{" KESMIR "});
  toolkit_.SetColors(kBlinkingLightGreen, kBlinkingMagenta);  // blinking magenta on green
  console_.Delay(400);                                        // 5.8
  toolkit_.BlockFill(41, 12, 6, 1, glyph::kNoBreakSpace);     // a green strip under the name
  console_.MoveCursor(41, 13);
  toolkit_.SetColors(kBlue, kBlue);
  console_.Delay(400);                                        // 6.2
  console_.WriteText(Text{"        "});                       // a blue strip under the name
  toolkit_.SetColors(kLightGrey, kBlue);
  console_.Delay(400);                                        // 6.6
  toolkit_.BlockFill(49, 11, 5, 2, glyph::kLeftPointer);      // left pointers over the green
  console_.MoveCursor(2, 2);
  toolkit_.SetColors(kLightGrey, kRed);
  TextBuffer = "This is an Help Message for ..";
  console_.Delay(400);                                        // 7.0
  console_.WriteText(CenterText(TextBuffer, 78));
  console_.MoveCursor(2, 23);
  TextBuffer = "Use <Enter> or <Esc> to return to Menu";
  console_.Delay(400);                                        // 7.4
  console_.WriteText(CenterText(TextBuffer, 78));
  console_.Delay(900);                                        // 7.8: the finished picture

  PlayHelpFinale();

  LastKey = console_.ReadKey();
}
// clang-format on

// The calls are a table, aligned to read against the screen.
// clang-format off
void MenuProgram::PlayHelpFinale() {
  // 8.7 s to 17.0 s.
  toolkit_.SetColors(kBlack, kBlue);
  console_.ClearScreen();
  console_.Delay(300);                                        // 8.7: a black screen
  toolkit_.DoubleFrame(1, 1, 80, 5, 0, 0);
  toolkit_.BlockFill(2, 1, 39, 2, glyph::kDoubleVertical);
  console_.Delay(300);                                        // 9.0
  toolkit_.SetColors(kBlue, kLightGrey);
  toolkit_.DoubleFrame(1, 6, 80, 11, 0, 0);
  toolkit_.BlockFill(2, 6, 39, 3, glyph::kBlackRectangle);
  console_.Delay(300);                                        // 9.3
  toolkit_.SetColors(kBlack, kBlue);
  toolkit_.DoubleFrame(1, 9, 80, 25, 0, 0);                   // drawn and replaced at once
  toolkit_.BlockFill(2, 9, 39, 15, glyph::kLightHorizontal);
  toolkit_.RestoreScreen();
  console_.Delay(600);                                        // 9.6: the bare work screen
  toolkit_.SetColors(kLightGrey, kBlue);
  toolkit_.DoubleFrame(1, 1, 80, 13, 0, 0);
  console_.Delay(600);                                        // 10.2
  toolkit_.SetColors(kBlack, kBlue);
  toolkit_.DoubleFrame(1, 8, 80, 5, 0, 0);                    // top edge on row 8, bottom edge on 4
  console_.Delay(600);                                        // 10.8
  toolkit_.SetColors(kLightGrey, kBlue);
  toolkit_.DoubleFrame(1, 5, 80, 5, 0, 0);                    // edges on rows 5 and 4
  console_.Delay(600);                                        // 11.4
  toolkit_.DoubleFrame(1, 5, 80, 25, 0, 0);
  console_.Delay(600);                                        // 12.0
  toolkit_.DoubleFrame(1, 10, 80, 10, 0, 0);                  // edges on rows 10 and 9
  console_.Delay(600);                                        // 12.6
  toolkit_.DoubleFrame(1, 18, 80, 7, 0, 0);                   // edges on rows 18 and 6
  toolkit_.SetColors(kBlack, kBlack);
  toolkit_.BlockFill(2, 1, 39, 2, glyph::kNul);
  toolkit_.BlockFill(2, 6, 39, 2, glyph::kNul);
  toolkit_.SetColors(kBlack, kBlue);
  toolkit_.BlockFill(2, 1, 39, 1, glyph::kNul);
  toolkit_.BlockFill(2, 10, 39, 1, glyph::kMediumShade);
  toolkit_.BlockFill(2, 18, 39, 5, glyph::kLightShade);
  console_.Delay(500);                                        // 13.2
  toolkit_.RuleFrame(17, 2, 56, 22, 0);                       // two frames side by side
  toolkit_.RuleFrame(41, 2, 104, 22, 0);
  toolkit_.SetColors(kBlack, kBlue);
  console_.Delay(900);                                        // 13.7
  toolkit_.BlockFill(18, 2, 11, 20, glyph::kNoBreakSpace);    // the left frame black inside
  toolkit_.SetColors(kBlack, kBlack);
  console_.Delay(1200);                                       // 14.6
  toolkit_.BlockFill(42, 2, 11, 20, glyph::kNoBreakSpace);    // the right frame black inside
  toolkit_.SetColors(kBlue, kLightGrey);
  console_.Delay(900);                                        // 15.8
  toolkit_.BlockFill(26, 5, 2, 7, glyph::kFullBlock);         // the stroke of the "!"
  toolkit_.BlockFill(49, 5, 4, 1, glyph::kUpperHalfBlock);    // the "?": its top,
  toolkit_.BlockFill(53, 5, 3, 4, glyph::kFullBlock);         // its right side,
  toolkit_.BlockFill(49, 9, 5, 1, glyph::kUpperHalfBlock);    // its middle bar
  toolkit_.BlockFill(49, 9, 2, 3, glyph::kFullBlock);         // and its stem
  console_.Delay(300);                                        // 16.7: the marks without their dots
  toolkit_.BlockFill(26, 13, 2, 1, glyph::kFullBlock);        // the two dots,
  toolkit_.BlockFill(49, 13, 2, 1, glyph::kFullBlock);
  toolkit_.RestoreScreen();                                   // replaced at once: 17.0
}
// clang-format on

}  // namespace kesmir
