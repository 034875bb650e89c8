// hello: a framed menu; "Say hello" reads a name in a window and greets it.
#include <kesmir/kesmir.h>

#include <cstdio>

using namespace kesmir;

// Repaints the whole screen on each pass of the loop, so the name window of the last pass is wiped
// before the menu runs again.
int main() {
  std::string why_not;
  std::unique_ptr<Terminal> terminal = OpenTerminal({.program_name = "hello"}, why_not);
  // The comma operator drops fprintf's result, so the exit status is 1.
  if (!terminal) return std::fprintf(stderr, "hello: %s\n", why_not.c_str()), 1;
  Console console(*terminal);
  const WindowStyle blue{.colours = {TextColour(kWhite), TextBackground(kBlue)}, .shadow = true};
  BarMenu menu({{"Say hello", 'S'}, {"Quit", 'Q'}});
  for (;;) {
    console.SetTextAttr(blue.colours);
    console.ClearScreen();
    DrawWindow(console, Grown(menu.Area(34, 10)), blue, "Hello");
    const std::optional<int> chosen = menu.Run(console, 34, 10);
    if (chosen != 0) return 0;  // Quit, q or Esc
    const Box inside = DrawWindow(console, {20, 15, 60, 17}, blue, "Your name");
    console.MoveCursor(inside.left, inside.top);
    if (const std::optional<Text> name = console.ReadText(30)) {
      // The greeting overwrites the typed name: at most 7 + 30 + 1 = 38 characters, within the 39
      // inner columns (21 to 59).
      console.WriteAt(inside.left, inside.top, "Hello, " + *name + "!", blue.colours);
      console.ReadKey();
    }
  }
}
